/*
 * Exercises the stored favourites and recent lists by changing them through one PersonalItems
 * object, then checking both the file on disk and what a second object reads from it. Each change
 * returns an empty optional on success and an error text on failure, which is why successful calls
 * are checked with a leading "!". The helpers read the JSON, the raw bytes and the permission bits
 * on their own, so a mistake in saving cannot be hidden by the same mistake in loading. The tests
 * share one temporary directory, whose items folder is removed before each of them.
 */
#include "support/test_support.h"

#include "utils/personal_items.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using caliora::ItemKind;
using caliora::ItemRef;
using caliora::PersonalItems;

namespace {

ItemRef calculator(const QString &title)
{
    return {ItemKind::Calculator, title};
}

// Keys are text for every kind, so a numeric id is stored in decimal: disease(42) has the key
// "42".
ItemRef disease(qint64 id)
{
    return {ItemKind::Disease, QString::number(id)};
}

// A file that cannot be opened gives the same empty result as an empty file, so check existence
// separately where the difference matters.
QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A failed check here returns from this helper only; the calling test is marked as failed but goes
// on. The file is closed on return, so the caller can read the bytes back at once.
void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The permission bits, as the system keeps them.
int mode_of(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600. The -1 returned
    // above on failure cannot equal any masked mode.
    return int(status.st_mode & 07777);
}

// The file as the program reads it back: "<kind>:<key>" per entry of each list.
QStringList entries_in_file(const QString &path, const QString &list)
{
    QStringList entries;
    // A missing file, broken JSON or an absent list all end as an empty array here, so none of
    // them can be told apart from an empty list.
    const QJsonArray array = QJsonDocument::fromJson(read_bytes(path)).object().value(list).toArray();
    for (const QJsonValue &entry : array)
        entries << entry[u"kind"].toString() + u':' + entry[u"key"].toString();
    return entries;
}

} // namespace

class TestPersonalItems : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The items folder does not exist after init(), so a test that saves without creating it also
    // checks that saving makes the missing folder.
    QString path() const { return m_dir.filePath(QStringLiteral("items/caliora-items.json")); }

private slots:
    // Qt Test runs this before each test function and each data row. If the check fails, that test
    // is not run.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.filePath(QStringLiteral("items"))).removeRecursively();
    }

    void favourites_and_recent_survive_a_restart()
    {
        {
            PersonalItems items(path());
            QSignalSpy changed(&items, &PersonalItems::changed);
            QVERIFY(!items.set_favourite(calculator(QStringLiteral("Body Mass Index (BMI)")), true));
            QVERIFY(!items.set_favourite(disease(42), true));
            QVERIFY(!items.set_favourite({ItemKind::GermanTerm, QStringLiteral("7")}, true));
            QVERIFY(!items.set_favourite(disease(42), false));
            QVERIFY(!items.record_opened({ItemKind::NormalValue, QStringLiteral("3")}));
            QVERIFY(!items.record_opened(calculator(QStringLiteral("Wells' Criteria for DVT"))));
            // Four favourite changes and two openings, with one signal for each.
            QCOMPARE(changed.count(), 6);
        }
        QCOMPARE(mode_of(path()), 0600);
        // Favourites keep the order in which they were added; disease 42 was added and removed
        // again, so it leaves no trace.
        QCOMPARE(entries_in_file(path(), QStringLiteral("favourites")),
                 QStringList({QStringLiteral("calculator:Body Mass Index (BMI)"), QStringLiteral("german_term:7")}));

        PersonalItems again(path());
        QCOMPARE(again.favourites(),
                 QList<ItemRef>({calculator(QStringLiteral("Body Mass Index (BMI)")), {ItemKind::GermanTerm, QStringLiteral("7")}}));
        QVERIFY(again.is_favourite({ItemKind::GermanTerm, QStringLiteral("7")}));
        QVERIFY(!again.is_favourite(disease(42)));
        QCOMPARE(again.recent(), QList<ItemRef>({calculator(QStringLiteral("Wells' Criteria for DVT")),
                                                 {ItemKind::NormalValue, QStringLiteral("3")}}));

        // Forgetting a deleted record takes it out of both lists, on file too.
        QVERIFY(!again.set_favourite({ItemKind::NormalValue, QStringLiteral("3")}, true));
        QVERIFY(!again.forget({ItemKind::NormalValue, QStringLiteral("3")}));
        // The object named again is still alive here, so this passes only if each change is saved
        // at once and not on destruction.
        PersonalItems third(path());
        QVERIFY(!third.is_favourite({ItemKind::NormalValue, QStringLiteral("3")}));
        QCOMPARE(third.recent(), QList<ItemRef>({calculator(QStringLiteral("Wells' Criteria for DVT"))}));
    }

    void recent_is_last_opened_first_once_each_at_most_twenty()
    {
        PersonalItems items(path());
        for (int id = 1; id <= 25; ++id)
            QVERIFY(!items.record_opened(disease(id)));
        QCOMPARE(items.recent().size(), PersonalItems::kRecentLimit);
        QCOMPARE(items.recent().first(), disease(25));
        // Opening 1 to 25 leaves 25 down to 6, which is twenty entries; 1 to 5 have dropped off
        // the end.
        QCOMPARE(items.recent().last(), disease(6));

        // Opened again: moved to the front, not listed twice.
        QVERIFY(!items.record_opened(disease(10)));
        QCOMPARE(items.recent().size(), PersonalItems::kRecentLimit);
        QCOMPARE(items.recent().first(), disease(10));
        QCOMPARE(items.recent().count(disease(10)), 1);
        QCOMPARE(items.recent().at(1), disease(25));
        QCOMPARE(items.recent().last(), disease(6));
        // The same id of another kind is another item.
        QVERIFY(!items.record_opened({ItemKind::Drug, QStringLiteral("25")}));
        QCOMPARE(items.recent().first(), ItemRef({ItemKind::Drug, QStringLiteral("25")}));
        QCOMPARE(items.recent().at(2), disease(25));
        // The list is now drug 25, disease 10, disease 25, disease 24 and so on. The new entry
        // pushed disease 6 off the end, so 7 is last.
        QCOMPARE(items.recent().last(), disease(7));

        PersonalItems again(path());
        QCOMPARE(again.recent(), items.recent());
    }

    void unknown_kinds_and_malformed_entries_are_skipped()
    {
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        // Only the first and last favourites have a known kind and a text key. The others fail one
        // by one: unknown kind, no key, a number as key, a plain string instead of an object. The
        // recent list is an object instead of an array, which empties that list without harming
        // the favourites.
        write_bytes(path(), R"({
            "favourites": [
                {"kind": "calculator", "key": "HAS-BLED"},
                {"kind": "hologram", "key": "1"},
                {"kind": "drug"},
                {"kind": "drug", "key": 5},
                "antidote:3",
                {"kind": "antidote", "key": "3"}
            ],
            "recent": {"kind": "drug", "key": "1"},
            "unknown": true
        })");
        PersonalItems items(path());
        QCOMPARE(items.favourites(),
                 QList<ItemRef>({calculator(QStringLiteral("HAS-BLED")), {ItemKind::Antidote, QStringLiteral("3")}}));
        QVERIFY(items.recent().isEmpty());
    }

    // Qt Test pairs this with the test below by its name plus "_data", so the two must be renamed
    // together.
    void unusable_file_starts_empty_and_is_kept_until_a_change_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("{\"favourites\": [ {\"kind\": \"drug\", ") << false
                                  << QStringLiteral("not JSON");
        QTest::newRow("not an object") << QByteArray(R"([{"kind": "drug", "key": "1"}])") << false
                                       << QStringLiteral("not a JSON object");
        QTest::newRow("unreadable: a folder") << QByteArray() << true << QString();
    }
    void unusable_file_starts_empty_and_is_kept_until_a_change()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        if (folder)
            QVERIFY(QDir().mkpath(path()));
        else
            write_bytes(path(), content);

        // Capturing has to start before the object is built, because the file is read and the
        // message printed in the constructor.
        caliora::test::CapturedOutput output;
        // Held in an optional so that it can be destroyed partway through the test, to show that
        // destruction does not write the file either.
        std::optional<PersonalItems> items(std::in_place, path());
        QVERIFY(items->favourites().isEmpty());
        QVERIFY(items->recent().isEmpty());
        // Skipping empty parts drops the piece after the final line break, so one message counts
        // as one line.
        const QStringList said = output.err().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(path()), qPrintable(said.first()));
        QVERIFY2(said.first().contains(QStringLiteral("starting empty")), qPrintable(said.first()));
        QVERIFY2(said.first().contains(reason), qPrintable(said.first()));

        // Reading again changes nothing on disk.
        QCOMPARE(items->is_favourite(disease(1)), false);
        items.reset();
        if (folder) {
            QVERIFY(QFileInfo(path()).isDir());
            // A folder cannot be replaced by the file: the change stays in memory and the
            // error says why.
            PersonalItems again(path());
            // The optional holds the error text, and the favourite is still set in memory although
            // saving failed.
            const auto error = again.set_favourite(disease(1), true);
            QVERIFY(error);
            QVERIFY(!error->isEmpty());
            QVERIFY(again.is_favourite(disease(1)));
            QVERIFY(QFileInfo(path()).isDir());
            return;
        }
        QCOMPARE(read_bytes(path()), content);

        // The first change writes a good file in its place.
        PersonalItems again(path());
        QCOMPARE(read_bytes(path()), content);
        QVERIFY(!again.set_favourite(disease(1), true));
        QCOMPARE(entries_in_file(path(), QStringLiteral("favourites")), QStringList({QStringLiteral("disease:1")}));
        QCOMPARE(PersonalItems(path()).favourites(), QList<ItemRef>({disease(1)}));
    }

    void missing_file_is_empty_silently_and_not_written()
    {
        caliora::test::CapturedOutput output;
        PersonalItems items(path());
        QVERIFY(items.favourites().isEmpty());
        QVERIFY(items.recent().isEmpty());
        QCOMPARE(output.err(), QString());
        QVERIFY(!QFileInfo::exists(path()));
        // A change that changes nothing writes nothing either.
        QVERIFY(!items.set_favourite(disease(3), false));
        QVERIFY(!items.forget(disease(3)));
        QVERIFY(!QFileInfo::exists(path()));
    }

    void the_program_instance_lives_in_the_configuration_folder()
    {
        QTemporaryDir config;
        // Must come before the first call to personal_items() in this process, since later calls
        // return that same object with the path it already has. The other tests build their own
        // objects and leave it alone.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QCOMPARE(caliora::personal_items().file().path(),
                 config.filePath(QStringLiteral("Solvantra/caliora-items.json")));
        QCOMPARE(&caliora::personal_items(), &caliora::personal_items());
        // The first save creates the program's own folder inside the configuration folder; the
        // checks below expect both folder and file to be open to the owner only.
        QVERIFY(!caliora::personal_items().record_opened(disease(8)));
        QVERIFY(QFileInfo::exists(config.filePath(QStringLiteral("Solvantra/caliora-items.json"))));
        QCOMPARE(mode_of(config.filePath(QStringLiteral("Solvantra"))), 0700);
        QCOMPARE(mode_of(config.filePath(QStringLiteral("Solvantra/caliora-items.json"))), 0600);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPersonalItems)
#include "test_personal_items.moc"
