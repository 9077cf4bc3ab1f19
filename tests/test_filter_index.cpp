// The in-memory filter of the abbreviations and German dictionary pages, without widgets:
// Unicode lower-casing (not folding), a plain substring test, the order of the list kept.

#include "utils/filter_index.h"

#include <QTest>

using caliora::FilterIndex;

namespace {

// A row with two text columns. FilterIndex::of() is given pointers to these members and so knows
// which texts to take from a row.
struct Entry
{
    QString term, definition;
};

// The expected results below are positions in this list, counted from 0, so new entries belong at
// the end. Row 3 has an empty definition and row 4 a null one, to cover both kinds of missing
// text.
const QList<Entry> &entries()
{
    static const QList<Entry> list = {
        {QStringLiteral("BP"), QStringLiteral("Blood pressure")},
        {QString::fromUtf8("ÄBD"), QString::fromUtf8("Ärztlicher Dienst")},
        {QStringLiteral("SpO2"), QString::fromUtf8("Sättigung in %")},
        {QStringLiteral("pH_a"), QStringLiteral("")},
        {QString::fromUtf8("Straße"), QString()},
        {QString::fromUtf8("Café \u2615"), QString::fromUtf8("\U0001F600 \u00a9 1")},
    };
    return list;
}

// Indexes both columns, term first, so each row contributes two texts.
FilterIndex index()
{
    return FilterIndex::of(entries(), {&Entry::term, &Entry::definition});
}

} // namespace

class TestFilterIndex : public QObject
{
    Q_OBJECT

private slots:
    // needle_of() strips white space at both ends, tabs and line ends included, and lower-cases
    // the rest. Text of blanks alone becomes the empty needle, which keeps every row in
    // matching_rows().
    void needle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("needle");
        QTest::newRow("capitals, non-ASCII too") << QString::fromUtf8("ÜBEL") << QString::fromUtf8("übel");
        QTest::newRow("outer blanks go, inner ones stay") << " \tBlood  Pressure\n" << "blood  pressure";
        QTest::newRow("sharp s stays one letter") << QString::fromUtf8("STRAßE") << QString::fromUtf8("straße");
        QTest::newRow("wildcard characters stay") << "%_" << "%_";
        QTest::newRow("blanks alone") << "   " << "";
    }

    void needle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, needle);
        QCOMPARE(FilterIndex::needle_of(typed), needle);
    }

    // The ASCII shortcut gives what QString::toLower() gives, for every character alone,
    // after ASCII text and before it.
    void lower_cased_is_to_lower()
    {
        // These add what the loop over single characters cannot reach: a null and an empty text,
        // whole words, and U+1D400, which takes two char16_t units.
        for (const QString &text :
             {QString(), QStringLiteral(""), QStringLiteral("already lower 1%_"), QStringLiteral("BP Check 120/80"),
              QString::fromUtf8("ÄBD Ärztlicher"), QString::fromUtf8("Straße STRASSE"), QString::fromUtf8("İstanbul"),
              QString::fromUtf8("ΣΊΣΥΦΟΣ"), QString::fromUtf8("Mixed ǅ and \U0001D400")})
            QCOMPARE(FilterIndex::lower_cased(text), text.toLower());
        for (char32_t code = 1; code < 0x10000; ++code) {
            // The values from 0xD800 to 0xDFFF are halves of surrogate pairs and not characters by
            // themselves.
            if (code >= 0xd800 && code < 0xe000)
                continue;
            const QString c{QChar(char16_t(code))};
            // The character stands alone, after "Ab", before "Ab" and after "ab". In the last form
            // nothing before it needs changing, so a shortcut that stops looking too early would
            // show here.
            for (const QString &text : {c, QStringLiteral("Ab") + c, c + QStringLiteral("Ab"), QStringLiteral("ab") + c})
                QVERIFY2(FilterIndex::lower_cased(text) == text.toLower(), qPrintable(QString::number(code, 16)));
        }
        // The text given is left as it was: a null text stays null (an exported note tells a
        // missing content from an empty one).
        const QString null;
        QVERIFY(FilterIndex::lower_cased(null).isNull());
        QVERIFY(null.isNull());
    }

    // The needles are given in the form needle_of() returns, already in lower case. Expected rows
    // are in ascending order, and a row that matches in both columns is listed once.
    void matching_rows_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<qsizetype>>("rows");
        QTest::newRow("first column") << "bp" << QList<qsizetype>{0};
        QTest::newRow("second column, listed once") << "pressure" << QList<qsizetype>{0};
        QTest::newRow("in both columns of one row") << "b" << QList<qsizetype>{0, 1};
        QTest::newRow("several rows, in list order") << "i" << QList<qsizetype>{1, 2};
        QTest::newRow("non-ASCII capital found by its small letter") << QString::fromUtf8("ä") << QList<qsizetype>{1, 2};
        QTest::newRow("percent is a plain character") << "%" << QList<qsizetype>{2};
        QTest::newRow("underscore is a plain character") << "_" << QList<qsizetype>{3};
        QTest::newRow("sharp s is not ss") << "strasse" << QList<qsizetype>{};
        QTest::newRow("sharp s itself") << QString::fromUtf8("straße") << QList<qsizetype>{4};
        // The entry has one blank between the words and the needle two, so inner blanks are not
        // evened out.
        QTest::newRow("inner blanks must match") << "blood  pressure" << QList<qsizetype>{};
        QTest::newRow("empty needle keeps every row") << "" << QList<qsizetype>{0, 1, 2, 3, 4, 5};
        QTest::newRow("a whole text outside ASCII") << QString::fromUtf8("café \u2615") << QList<qsizetype>{5};
        QTest::newRow("a character outside the BMP") << QString::fromUtf8("\U0001F600 ") << QList<qsizetype>{5};
        // Characters whose encodings share bytes: é ends as © does, and ☕ begins as ⌚.
        QTest::newRow("not the tail of another character") << QString::fromUtf8("\u00e9 1") << QList<qsizetype>{};
        QTest::newRow("not the head of another character") << QString::fromUtf8("\u231a") << QList<qsizetype>{};
        // 0xD83D is the first half of the pair for U+1F600, which row 5 contains, and still it
        // must not match.
        QTest::newRow("half a surrogate pair is no character")
            << QString(QChar(0xD83D)) << QList<qsizetype>{};
        // The texts sit end to end inside the index: no match runs from one into the next.
        QTest::newRow("not across two texts of a row") << "bpblood" << QList<qsizetype>{};
        QTest::newRow("not across two rows") << QString::fromUtf8("pressureäbd") << QList<qsizetype>{};
        QTest::newRow("a NUL matches no text's end")
            << QStringLiteral("bp") + QChar(u'\0') + QStringLiteral("blood") << QList<qsizetype>{};
        // Row 3 ends with its empty definition; the term before it must still be found up to its
        // last character.
        QTest::newRow("an empty text at a row's end") << "ph_a" << QList<qsizetype>{3};
    }

    void matching_rows()
    {
        QFETCH(QString, needle);
        QFETCH(QList<qsizetype>, rows);
        const FilterIndex filter = index();
        // Checks that every entry became a row, so that the row numbers returned are positions in
        // entries().
        QCOMPARE(filter.size(), entries().size());
        QCOMPARE(filter.matching_rows(needle), rows);
    }

    void empty_index_matches_nothing()
    {
        const FilterIndex none = FilterIndex::of(QList<Entry>{}, {&Entry::term});
        QCOMPARE(none.size(), 0);
        QCOMPARE(none.matching_rows(QStringLiteral("a")), QList<qsizetype>{});
        // The empty needle keeps every row, but an index built by the default constructor has
        // none, so the result is empty here too.
        QCOMPARE(FilterIndex().matching_rows(QString()), QList<qsizetype>{});
    }

    // The index holds copies: changing the list afterwards does not change what matches.
    void index_is_a_snapshot()
    {
        // A copy, since entries() returns a constant list that the other tests share.
        QList<Entry> list = entries();
        const FilterIndex filter = FilterIndex::of(list, {&Entry::term});
        list[0].term = QStringLiteral("XYZ");
        // The old term is still found and the new one is not, so a caller that changes its list
        // has to build a new index.
        QCOMPARE(filter.matching_rows(QStringLiteral("bp")), QList<qsizetype>{0});
        QCOMPARE(filter.matching_rows(QStringLiteral("xyz")), QList<qsizetype>{});
    }
};

QTEST_GUILESS_MAIN(TestFilterIndex)
#include "test_filter_index.moc"
