// The in-memory LIKE of the reference store against SQLite's own: thousands of random
// texts and needles over an alphabet aimed at the rules (letter case inside and outside
// ASCII, characters beyond the BMP, "%", "_", a backslash, blanks), each needle's matching
// rows compared with the rows SQLite finds for `text LIKE '%' || needle || '%'`; and patterns
// tied to the text's ends, one text at a time.

#include "stores/like_match.h"
#include "support/test_support.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <random>
#include <set>

using namespace caliora;

namespace {

const QStringList alphabet{"a", "A", "n", "N", "e", "ä", "Ä", "ß", "%", "_", "\\", " ", "😀", "é", "z", "Z", "[", "'"};

QString random_text(std::mt19937 &random, int max_length)
{
    std::uniform_int_distribution<int> length(0, max_length);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString text;
    for (int i = length(random); i > 0; --i)
        text += alphabet[pick(random)];
    return text;
}

} // namespace

class TestDbLikeMatch : public QObject
{
    Q_OBJECT

private slots:
    void same_rows_as_sqlite()
    {
        test::TestDatabase database(db::Dialect::SQLite);
        database.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
        std::mt19937 random(14);
        QStringList texts;
        stores::FoldedTexts folded;
        for (int i = 0; i < 1500; ++i) {
            // One in twenty is missing; one in five is long enough to be searched eight
            // characters at a time.
            const QString text = i % 20 == 7 ? QString() : random_text(random, i % 5 == 3 ? 60 : 10);
            texts << text;
            folded.append(text);
            database.exec(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"),
                          {i, text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text)});
        }
        QCOMPARE(folded.size(), texts.size());

        QStringList needles;
        for (int i = 0; i < 400; ++i)
            needles << random_text(random, i % 2 ? 3 : 5);
        // Needles cut from the texts, so that longer ones match too.
        std::uniform_int_distribution<int> pick(0, int(texts.size()) - 1);
        for (int i = 0; i < 200; ++i) {
            const QString text = texts[pick(random)];
            needles << text.mid(text.size() / 3, 1 + i % 4);
        }

        QSqlQuery query(database.engine().connection());
        int matched = 0;
        for (const QString &needle : std::as_const(needles)) {
            const auto pattern = stores::LikePattern::contains(needle);
            if (!pattern) {
                // Only a needle cut through a surrogate pair is left to SQLite itself.
                QVERIFY2(!QStringView(needle).isValidUtf16(), qPrintable(needle));
                continue;
            }
            QVERIFY(query.prepare(QStringLiteral("SELECT id FROM t WHERE v LIKE ? ORDER BY id")));
            query.addBindValue(QLatin1Char('%') + needle + QLatin1Char('%'));
            QVERIFY(query.exec());
            std::set<int> expected;
            while (query.next())
                expected.insert(query.value(0).toInt());

            std::vector<char> marks(std::size_t(texts.size()), 0);
            pattern->mark(folded, marks);
            std::set<int> got;
            for (std::size_t i = 0; i < marks.size(); ++i) {
                if (marks[i])
                    got.insert(int(i));
            }
            if (got != expected) {
                QStringList differ;
                for (int i = 0; i < texts.size(); ++i) {
                    if (got.count(i) != expected.count(i))
                        differ << QStringLiteral("\"%1\" (%2)").arg(texts[i], expected.count(i) ? "SQLite only" : "ours only");
                }
                QFAIL(qPrintable(QStringLiteral("needle \"%1\": %2").arg(needle, differ.join(QStringLiteral(", ")))));
            }
            // Looking at some rows only marks exactly those of them that match.
            QList<qsizetype> odd_rows;
            for (qsizetype i = 1; i < texts.size(); i += 2)
                odd_rows << i;
            std::vector<char> odd_marks(std::size_t(texts.size()), 0);
            pattern->mark_rows(folded, odd_rows, odd_marks);
            for (int i = 0; i < texts.size(); ++i)
                QVERIFY2(bool(odd_marks[std::size_t(i)]) == (i % 2 == 1 && expected.count(i)),
                         qPrintable(QStringLiteral("needle \"%1\", text \"%2\"").arg(needle, texts[i])));
            matched += int(expected.size());
        }
        QVERIFY(matched > 10000); // the texts and needles are dense enough to match often
    }

    // A row's text replaced in place reads, and matches, as if the texts had been appended
    // in their new form: longer, shorter, missing, back from missing, cut at a NUL, at the
    // first and the last row.
    void replaced_rows_as_if_appended()
    {
        std::mt19937 random(23);
        QStringList texts;
        stores::FoldedTexts folded;
        for (int i = 0; i < 300; ++i) {
            texts << (i % 11 == 4 ? QString() : random_text(random, 12));
            folded.append(texts.last());
        }
        const QString with_nul = QStringLiteral("An") + QChar(u'\0') + QStringLiteral("emia");
        const QList<std::pair<qsizetype, QString>> replacements{
            {0, QStringLiteral("A much longer first text, anemia")}, {1, QStringLiteral("")},
            {4, QStringLiteral("was missing")}, {5, QString()}, {150, QStringLiteral("x")},
            {151, with_nul}, {15, random_text(random, 40)}, {299, QStringLiteral("LAST ANEMIA")},
            {0, QStringLiteral("a")}};
        for (const auto &[row, text] : replacements) {
            texts[row] = text;
            folded.replace(row, text);
        }
        stores::FoldedTexts appended;
        for (const QString &text : std::as_const(texts))
            appended.append(text);
        QCOMPARE(folded.size(), appended.size());
        QCOMPARE(folded.characters(), appended.characters());
        for (qsizetype row = 0; row < texts.size(); ++row) {
            QCOMPARE(folded.present(row), appended.present(row));
            QCOMPARE(folded.text(row).toString(), appended.text(row).toString());
        }
        for (const char *needle : {"a", "an", "emia", "x", "ä", "%", "_"}) {
            const auto pattern = stores::LikePattern::contains(QString::fromUtf8(needle));
            QVERIFY(pattern);
            std::vector<char> got(std::size_t(texts.size()), 0), expected(got);
            pattern->mark(folded, got);
            pattern->mark(appended, expected);
            QVERIFY2(got == expected, needle);
        }
    }

    // Patterns tied to the text's beginning, end or both (the quick search's ranking: equal,
    // beginning with), one text at a time, against SQLite's `v LIKE pattern`.
    void whole_patterns_as_sqlite()
    {
        test::TestDatabase database(db::Dialect::SQLite);
        database.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
        std::mt19937 random(27);
        QStringList texts;
        stores::FoldedTexts folded;
        for (int i = 0; i < 400; ++i) {
            const QString text = i % 20 == 7 ? QString() : random_text(random, i % 4 == 1 ? 1 : 6);
            texts << text;
            folded.append(text);
            database.exec(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"),
                          {i, text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text)});
        }
        QStringList patterns{QString(), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("%%")};
        std::uniform_int_distribution<int> pick(0, int(texts.size()) - 1);
        for (int i = 0; i < 150; ++i) {
            // Needles cut from the texts' beginnings and ends, and random ones.
            const QString text = texts[pick(random)];
            const QString needle = i % 3 == 0   ? random_text(random, 3)
                                   : i % 3 == 1 ? text.left(1 + i % 4)
                                                : text.right(1 + i % 4);
            patterns << needle << needle + QLatin1Char('%') << QLatin1Char('%') + needle;
        }

        QSqlQuery query(database.engine().connection());
        int matched = 0;
        for (const QString &text : std::as_const(patterns)) {
            const auto pattern = stores::LikePattern::whole(text);
            if (!pattern) {
                QVERIFY2(!QStringView(text).isValidUtf16(), qPrintable(text));
                continue;
            }
            QVERIFY(query.prepare(QStringLiteral("SELECT id FROM t WHERE v LIKE ? ORDER BY id")));
            query.addBindValue(text);
            QVERIFY(query.exec());
            std::set<int> expected;
            while (query.next())
                expected.insert(query.value(0).toInt());
            for (int i = 0; i < texts.size(); ++i) {
                const bool ours = folded.present(i) && pattern->matches(folded.text(i));
                QVERIFY2(ours == (expected.count(i) != 0),
                         qPrintable(QStringLiteral("pattern \"%1\", text \"%2\"").arg(text, texts[i])));
            }
            matched += int(expected.size());
        }
        QVERIFY(matched > 1000);
    }

    void pattern_length_limit_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("bytes"); // of the pattern in UTF-8, "%" at both ends included
        const QString a(QStringLiteral("a")), umlauts(24999, QChar(u'ä'));
        const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80").repeated(12499);
        QTest::newRow("two-byte characters, at the limit") << umlauts << 50000;
        QTest::newRow("two-byte characters, one byte over") << umlauts + a << 50001;
        QTest::newRow("two-byte characters, two bytes over") << umlauts + QChar(u'ä') << 50002;
        QTest::newRow("ASCII, at the limit") << a.repeated(49998) << 50000;
        QTest::newRow("ASCII, one byte over") << a.repeated(49999) << 50001;
        QTest::newRow("beyond the BMP, at the limit") << emoji + a + a << 50000;
        QTest::newRow("beyond the BMP, one byte over") << emoji + a + a + a << 50001;
    }

    // On either side of SQLite's limit on the pattern's length the pattern is ours exactly
    // where SQLite runs the query, and then finds the rows SQLite finds.
    void pattern_length_limit()
    {
        QFETCH(QString, needle);
        QFETCH(int, bytes);
        const QString like = QLatin1Char('%') + needle + QLatin1Char('%');
        QCOMPARE(like.toUtf8().size(), bytes);

        test::TestDatabase database(db::Dialect::SQLite);
        database.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
        // The needle is found as it is and inside a longer text, not from its beginning
        // alone (short, as SQLite takes quadratic time over a near miss); in upper case only
        // where its letters are ASCII.
        const QStringList texts{needle, QLatin1Char('<') + needle + QLatin1Char('>'), needle.left(100),
                                needle.toUpper()};
        stores::FoldedTexts folded;
        for (int i = 0; i < texts.size(); ++i) {
            folded.append(texts[i]);
            database.exec(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"), {i, texts[i]});
        }

        QSqlQuery query(database.engine().connection());
        QVERIFY(query.prepare(QStringLiteral("SELECT id FROM t WHERE v LIKE ? ORDER BY id")));
        query.addBindValue(like);
        const bool sqliteRuns = query.exec();
        // The rows sit on both sides of SQLite's default limit, 50,000 bytes.
        QCOMPARE(sqliteRuns, bytes <= 50000);
        if (!sqliteRuns)
            QVERIFY2(query.lastError().text().contains(QLatin1String("pattern too complex")),
                     qPrintable(query.lastError().text()));

        const auto pattern = stores::LikePattern::contains(needle);
        QCOMPARE(pattern.has_value(), sqliteRuns);
        if (!pattern)
            return;
        QList<int> expected;
        while (query.next())
            expected << query.value(0).toInt();
        QVERIFY(expected.contains(0) && expected.contains(1) && !expected.contains(2));
        std::vector<char> marks(std::size_t(texts.size()), 0);
        pattern->mark(folded, marks);
        QList<int> got;
        for (int i = 0; i < texts.size(); ++i) {
            if (marks[std::size_t(i)])
                got << i;
        }
        QCOMPARE(got, expected);
    }

    // Needles that SQLite must see for itself: a NUL ends its pattern, a lone surrogate is
    // not text, and it refuses patterns beyond its length limit.
    void left_to_sqlite()
    {
        QVERIFY(!stores::LikePattern::contains(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")));
        QVERIFY(!stores::LikePattern::contains(QString(QChar(0xD83D))));
        QVERIFY(!stores::LikePattern::contains(QString(25000, QChar(u'ä'))));
        QVERIFY(stores::LikePattern::contains(QString(16000, QChar(u'ä'))));
        QVERIFY(stores::LikePattern::contains(QString()));
    }
};

QTEST_GUILESS_MAIN(TestDbLikeMatch)
#include "test_db_like_match.moc"
