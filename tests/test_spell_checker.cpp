#include "support/spelling_dictionaries.h"
#include "support/test_support.h"
#include "utils/spell_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using caliora::CheckedWord;
using caliora::SpellChecker;

namespace {

QString system_folder()
{
    return QString::fromLatin1(SpellChecker::kDefaultFolder);
}

QStringList texts_of(QStringView text, const QList<CheckedWord> &words)
{
    QStringList result;
    for (const CheckedWord &word : words)
        result.append(text.mid(word.start, word.length).toString());
    return result;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSpellChecker : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    std::unique_ptr<SpellChecker> m_shared;

    QString word_file(const QString &name) const { return m_dir.filePath(name); }
    // One checker on the system's dictionaries for the tests that add no word: loading
    // them takes a moment.
    SpellChecker &shared_checker()
    {
        if (!m_shared)
            m_shared = std::make_unique<SpellChecker>(system_folder(), word_file(QStringLiteral("shared.txt")));
        return *m_shared;
    }

private slots:
    void wordsToCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain words") << "The patient slept." << QStringList{"The", "patient", "slept"};
        QTest::newRow("apostrophes inside words, not around them")
            << QStringLiteral("the patient's 'dose' and the nurse\u2019s")
            << QStringList{"the", "patient's", "dose", "and", "the", QStringLiteral("nurse\u2019s")};
        QTest::newRow("hyphenated words whole") << "post-operative X-ray" << QStringList{"post-operative", "X-ray"};
        QTest::newRow("abbreviations in capitals left out")
            << "COPD and EKG, HIV-positive" << QStringList{"and", "HIV-positive"};
        QTest::newRow("numbers and words with digits left out") << "5 mg q8h, 120/80 mmHg" << QStringList{"mg", "mmHg"};
        QTest::newRow("single letters left out") << "a b c vitamin D" << QStringList{"vitamin"};
        QTest::newRow("addresses left out")
            << "see https://example.org/page www.Exmple.de mail a.b@klinik.de or /tmp/notes.txt"
            << QStringList{"see", "mail", "or"};
        QTest::newRow("German letters") << QStringLiteral("Übelkeit größer") << QStringList{QStringLiteral("Übelkeit"), QStringLiteral("größer")};
    }

    void wordsToCheck()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(texts_of(text, caliora::words_to_check(text)), words);
    }

    void spelling_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("correct");
        QTest::newRow("English") << "receive" << true;
        QTest::newRow("English misspelt") << "recieve" << false;
        QTest::newRow("English at a sentence's start") << "Receive" << true;
        QTest::newRow("English possessive") << "patient's" << true;
        QTest::newRow("typographic apostrophe") << QStringLiteral("patient\u2019s") << true;
        QTest::newRow("English medical") << "hepatomegaly" << true;
        QTest::newRow("German") << "Untersuchung" << true;
        QTest::newRow("German with umlauts") << QStringLiteral("Übelkeit") << true;
        QTest::newRow("German misspelt") << "Untersuchnug" << false;
        QTest::newRow("German medical") << "Hepatomegalie" << true;
        // The German medical list is in ISO-8859-1 beside UTF-8 affixes.
        QTest::newRow("German medical with umlauts") << QStringLiteral("Abdominalgravidität") << true;
        QTest::newRow("neither language") << "xqzzyx" << false;
    }

    void spelling()
    {
        QFETCH(QString, word);
        QFETCH(bool, correct);
        SpellChecker &checker = shared_checker();
        CALIORA_REQUIRE_DICTIONARIES(checker);
        QCOMPARE(checker.is_correct(word), correct);
    }

    // The medical words come from the medical lists, not from the languages' own.
    void medicalListsAreRead()
    {
        SpellChecker &full = shared_checker();
        CALIORA_REQUIRE_DICTIONARIES(full);
        QTemporaryDir folder;
        for (const char *name : {"en_US.aff", "en_US.dic", "de_DE.aff", "de_DE.dic"})
            QVERIFY(QFile::link(QDir(system_folder()).filePath(QLatin1String(name)), folder.filePath(QLatin1String(name))));
        for (const char *name : {"en_med_glut.dic", "de_med.dic"})
            QVERIFY(write_file(folder.filePath(QLatin1String(name)), "1\nzzyzx\n"));
        SpellChecker plain(folder.path(), word_file(QStringLiteral("medical.txt")));
        QVERIFY(plain.is_available());
        for (const QString &word : {QStringLiteral("hepatomegaly"), QStringLiteral("Hepatomegalie"),
                                    QStringLiteral("Abdominalgravidität")}) {
            QVERIFY2(!plain.is_correct(word), qPrintable(word));
            QVERIFY2(full.is_correct(word), qPrintable(word));
        }
        QVERIFY(plain.is_correct(QStringLiteral("zzyzx")));
    }

    void misspeltWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("misspelt");
        QTest::newRow("one wrong word") << "The patient will recieve fluids." << QStringList{"recieve"};
        QTest::newRow("English and German mixed")
            << QStringLiteral("Hepatomegaly, Lungenembolie ausgeschlossen; Übelkeit seit gestern") << QStringList{};
        QTest::newRow("only the wrong part of a hyphenated word") << "post-opertive care" << QStringList{"opertive"};
        QTest::newRow("hyphenated word known whole") << "a well-known X-ray finding" << QStringList{};
        QTest::newRow("abbreviations and doses are not checked") << "COPD, 5mg q8h, NSTEMI" << QStringList{};
        QTest::newRow("several wrong words") << "Pateint has tachycardai" << QStringList{"Pateint", "tachycardai"};
    }

    void misspeltWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, misspelt);
        SpellChecker &checker = shared_checker();
        CALIORA_REQUIRE_DICTIONARIES(checker);
        QCOMPARE(texts_of(text, checker.misspelt_words(text)), misspelt);
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << "recieve" << "receive";
        QTest::newRow("English medical") << "tachycardai" << "tachycardia";
        QTest::newRow("German") << "Untersuchnug" << "Untersuchung";
    }

    void suggestions()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        SpellChecker &checker = shared_checker();
        CALIORA_REQUIRE_DICTIONARIES(checker);
        const QStringList suggested = checker.suggestions(word);
        QVERIFY2(suggested.contains(expected), qPrintable(suggested.join(QLatin1Char(','))));
        QVERIFY(suggested.size() <= SpellChecker::kSuggestionLimit);
        QCOMPARE(QSet<QString>(suggested.begin(), suggested.end()).size(), suggested.size());
    }

    // Without the dictionaries every word is right and nothing is suggested.
    void missingDictionaries_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no folder") << QStringList() << "en_US.aff";
        QTest::newRow("no German medical list")
            << QStringList{"en_US.aff", "en_US.dic", "en_med_glut.dic", "de_DE.aff", "de_DE.dic"} << "de_med.dic";
    }

    void missingDictionaries()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, missing);
        QTemporaryDir dir;
        const QString folder = present.isEmpty() ? dir.filePath(QStringLiteral("none")) : dir.path();
        for (const QString &name : present)
            QVERIFY(QFile::link(QDir(system_folder()).filePath(name), dir.filePath(name)));
        SpellChecker checker(folder, word_file(QStringLiteral("missing.txt")));
        QVERIFY(!checker.is_available());
        QVERIFY2(checker.unavailable_reason().contains(missing), qPrintable(checker.unavailable_reason()));
        QVERIFY(checker.is_correct(QStringLiteral("recieve")));
        QCOMPARE(checker.misspelt_words(u"The patient will recieve fluids"), QList<CheckedWord>());
        QCOMPARE(checker.suggestions(QStringLiteral("recieve")), QStringList());
    }

    // The word list does not depend on the dictionaries: a word added without them goes
    // after the ones already there.
    void wordListWithoutDictionaries()
    {
        const QString path = word_file(QStringLiteral("without-dictionaries.txt"));
        QVERIFY(write_file(path, "Xqzorin\n"));
        QTemporaryDir empty;
        SpellChecker checker(empty.path(), path);
        QVERIFY(!checker.is_available());
        QCOMPARE(checker.personal_words(), QStringList{"Xqzorin"});
        QCOMPARE(checker.add_personal_word(QStringLiteral("Yqzorin")), std::nullopt);
        QCOMPARE(contents(path), QByteArray("Xqzorin\nYqzorin\n"));
    }

    // Added words are right from then on, written one a line for the owner alone, and read
    // back by the next checker of the same file.
    void personalWordsAreKept()
    {
        const QString path = word_file(QStringLiteral("kept/words.txt"));
        {
            SpellChecker checker(system_folder(), path);
            CALIORA_REQUIRE_DICTIONARIES(checker);
            QVERIFY(!checker.is_correct(QStringLiteral("Xqzorin")));
            QCOMPARE(checker.misspelt_words(u"Xqzorin und Glöbulin-Test"), (QList<CheckedWord>{{0, 7}, {12, 8}}));
            QCOMPARE(checker.add_personal_word(QStringLiteral("Xqzorin")), std::nullopt);
            QCOMPARE(checker.add_personal_word(QStringLiteral(" Glöbulin ")), std::nullopt);
            QCOMPARE(checker.add_personal_word(QStringLiteral("Xqzorin")), std::nullopt);
            QVERIFY(checker.is_correct(QStringLiteral("Xqzorin")));
            QCOMPARE(checker.misspelt_words(u"Xqzorin und Glöbulin-Test"), QList<CheckedWord>());
        }
        QCOMPARE(contents(path), QStringLiteral("Xqzorin\nGlöbulin\n").toUtf8());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(path).permissions() & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                 QFile::ReadOwner | QFile::WriteOwner);
        SpellChecker again(system_folder(), path);
        QCOMPARE(again.personal_words(), (QStringList{"Xqzorin", QStringLiteral("Glöbulin")}));
        QVERIFY(again.is_correct(QStringLiteral("Xqzorin")));
        QVERIFY(again.is_correct(QStringLiteral("Glöbulin")));
    }

    void addingAWordIsSignalled()
    {
        SpellChecker checker(system_folder(), word_file(QStringLiteral("signalled.txt")));
        int signalled = 0;
        connect(&checker, &SpellChecker::personal_words_changed, this, [&] { ++signalled; });
        QCOMPARE(checker.add_personal_word(QStringLiteral("Xqzorin")), std::nullopt);
        QCOMPARE(signalled, 1);
        QCOMPARE(checker.add_personal_word(QStringLiteral("Xqzorin")), std::nullopt);
        QCOMPARE(signalled, 1);
    }

    // A word list that cannot be read (here a folder in its place: the tests run as root,
    // which reads any file) starts empty, says so once and is left as it is; a word added
    // then is right for the run even though the list cannot be written.
    void unreadableWordFile()
    {
        const QString path = word_file(QStringLiteral("folder-words.txt"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(write_file(path + QStringLiteral("/inside"), "kept"));
        caliora::test::CapturedOutput output;
        SpellChecker checker(system_folder(), path);
        QCOMPARE(checker.personal_words(), QStringList());
        QCOMPARE(checker.personal_words(), QStringList());
        checker.is_correct(QStringLiteral("recieve"));
        QCOMPARE(output.err().count(QStringLiteral("Could not read '") + path), 1);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(contents(path + QStringLiteral("/inside")), QByteArray("kept"));

        const auto error = checker.add_personal_word(QStringLiteral("Xqzorin"));
        QVERIFY(error.has_value());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(checker.personal_words(), QStringList{"Xqzorin"});
        if (checker.is_available())
            QVERIFY(checker.is_correct(QStringLiteral("Xqzorin")));
    }

    // A file of the list that only holds blank lines, or the same word twice, reads as it
    // means; nothing is written back while nothing is added.
    void wordFileIsReadAsWritten()
    {
        const QString path = word_file(QStringLiteral("handmade.txt"));
        const QByteArray bytes = "Xqzorin\r\n\n  Yqzorin  \nXqzorin";
        QVERIFY(write_file(path, bytes));
        SpellChecker checker(system_folder(), path);
        QCOMPARE(checker.personal_words(), (QStringList{"Xqzorin", "Yqzorin"}));
        checker.is_correct(QStringLiteral("recieve"));
        QCOMPARE(contents(path), bytes);
    }
};

QTEST_GUILESS_MAIN(TestSpellChecker)
#include "test_spell_checker.moc"
