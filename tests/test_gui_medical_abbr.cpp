/*
 * Tests the page that lists medical abbreviations beside their full terms. A run stores five known
 * rows, builds the page on them and reads the table back through the text helpers. The page loads
 * its rows while it is constructed and from then on filters in memory, once a single-shot timer of
 * 300 ms has run out after a change of the search text. The tests therefore either cut that timer
 * short or call the filter directly. Only the tests that depend on the construction query run on
 * both databases.
 */
#include "support/test_support.h"

#include "ui/medical_abbr_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

using caliora::db::Dialect;
using caliora::ui::MedicalAbbrView;
namespace db = caliora::db;

namespace {

using caliora::test::cell_text;
using caliora::test::column_texts;
using caliora::test::row_count;

// Insertion order is the order the page shows before any filter.
const QList<std::pair<const char *, const char *>> fixture_rows = {
    {"BP", "Blood pressure"},
    {"ÄBD", "Ärztlicher Bereitschaftsdienst"},
    {"SpO2", "Oxygen saturation in %"},
    {"pH_a", "Arterial pH"},
    {"BPM", "Beats per minute"},
};

// Expected first column of the unfiltered table. Decoding the literals as UTF-8 keeps "ÄBD" three
// characters long.
QStringList all_abbreviations()
{
    QStringList list;
    for (const auto &row : fixture_rows)
        list << QString::fromUtf8(row.first);
    return list;
}

// Adds the records in list order and commits them once. The tests compare whole columns, so a
// change to the rows or their order in fixture_rows changes what they expect as well.
void add_fixture(db::Session &session)
{
    for (const auto &[abbreviation, term] : fixture_rows) {
        db::MedicalAbbreviation record;
        record.abbreviation = QString::fromUtf8(abbreviation);
        record.term = QString::fromUtf8(term);
        session.add(record);
    }
    session.commit();
}

// Hands add_fixture to the base class, so that the rows are stored by the time the page's
// constructor reads them.
struct Fixture : caliora::test::PageFixture<MedicalAbbrView>
{
    explicit Fixture(Dialect dialect)
        : PageFixture(dialect, add_fixture)
    {
    }
};

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestGuiMedicalAbbr : public caliora::test::DialectTest
{
    Q_OBJECT

private slots:
    void construction()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        MedicalAbbrView &page = *f.page;

        // Takes the first label found below the page, so a label added ahead of the title would
        // break this check.
        const auto title = page.findChildren<QLabel *>().first();
        QCOMPARE(title->text(), QStringLiteral("Medical Terms & Abbreviations"));
        QCOMPARE(title->styleSheet(), QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));
        QCOMPARE(page.search_input->placeholderText(), QStringLiteral("Search abbreviations or terms..."));
        // Equal minimum and maximum fix the field at 300 pixels, whatever the width of the page.
        QCOMPARE(page.search_input->minimumWidth(), 300);
        QCOMPARE(page.search_input->maximumWidth(), 300);
        QVERIFY(page.findChildren<QPushButton *>().isEmpty());

        QCOMPARE(page.table->model()->columnCount(), 2);
        QCOMPARE(page.table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Abbreviation"));
        QCOMPARE(page.table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Full Term"));
        QCOMPARE(page.table->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QCOMPARE(page.table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QVERIFY(!page.table->alternatingRowColors());
        QCOMPARE(page.table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(page.table->selectionBehavior(), QAbstractItemView::SelectRows);

        // Every record at once, in the order read.
        QCOMPARE(column_texts(page.table), all_abbreviations());
        // Row 1 is the second fixture row; its umlaut shows that non-ASCII text survives the way
        // through the database.
        QCOMPARE(cell_text(page.table, 1, 1), QStringLiteral("Ärztlicher Bereitschaftsdienst"));
        QCOMPARE(page.all_data.size(), fixture_rows.size());
    }

    void debounce()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the page filters in memory, whatever the database");
        Fixture f(Dialect::SQLite);
        MedicalAbbrView &page = *f.page;
        // The spy has to exist before the first key press, or an early timeout would go uncounted.
        QSignalSpy fired(page.search_timer, &QTimer::timeout);

        // Five letters are five text changes, yet they end in one timeout, as the count of 1 below
        // shows.
        QTest::keyClicks(page.search_input, QStringLiteral("blood"));
        QVERIFY(page.search_timer->isActive());
        QVERIFY(page.search_timer->isSingleShot());
        QCOMPARE(page.search_timer->interval(), 300);
        QCOMPARE(fired.count(), 0);
        QCOMPARE(column_texts(page.table), all_abbreviations()); // nothing yet

        // Let the pending timeout come now rather than after a real 300 ms.
        page.search_timer->start(0);
        QTRY_COMPARE(fired.count(), 1);
        QVERIFY(!page.search_timer->isActive());
        QCOMPARE(column_texts(page.table), QStringList{"BP"});

        // Clearing shows everything again, after the same delay.
        page.search_input->clear();
        QVERIFY(page.search_timer->isActive());
        // start(0) above left the interval at 0, so finding 300 again shows that the page sets the
        // delay anew when the text changes.
        QCOMPARE(page.search_timer->interval(), 300);
        QCOMPARE(column_texts(page.table), QStringList{"BP"});
        page.search_timer->start(0);
        QTRY_COMPARE(fired.count(), 2);
        QCOMPARE(column_texts(page.table), all_abbreviations());
    }

    // Rows for filter() below: the search text and the abbreviations that must remain, in table
    // order.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("abbreviation, any case") << "bp" << QStringList{"BP", "BPM"};
        QTest::newRow("term") << "PRESSURE" << QStringList{"BP"};
        QTest::newRow("minute") << "Minute" << QStringList{"BPM"};
        QTest::newRow("non-ASCII capital found by its small letter") << "ä" << QStringList{"ÄBD"};
        QTest::newRow("non-ASCII word") << "ärztlicher" << QStringList{"ÄBD"};
        // In an SQL LIKE pattern a bare % would match all five rows; here it finds only the term
        // that contains the sign.
        QTest::newRow("percent is a plain character") << "%" << QStringList{"SpO2"};
        QTest::newRow("underscore is a plain character") << "_" << QStringList{"pH_a"};
        QTest::newRow("outer blanks ignored") << "  blood pressure\t" << QStringList{"BP"};
        // The stored term has one blank between its words, the search text two, so nothing
        // matches.
        QTest::newRow("inner blanks take part") << "blood  pressure" << QStringList{};
        QTest::newRow("empty shows all") << "" << all_abbreviations();
        QTest::newRow("blanks show all") << "   " << all_abbreviations();
    }

    void filter()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the page filters in memory, whatever the database");
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Fixture f(Dialect::SQLite);

        // The filter reads nothing from the database.
        f.database.exec(QStringLiteral("DROP TABLE medical_abbreviations"));
        caliora::test::CapturedOutput output;
        // "x" narrows the table to SpO2, by way of "Oxygen". The rows that expect other records
        // then prove that each filter starts from the full data and not from the rows still shown.
        f.page->search_input->setText(QStringLiteral("x"));
        // Called directly, the filter runs at once and the test need not wait for the timer.
        f.page->filter_data();
        f.page->search_input->setText(text);
        f.page->filter_data();
        QCOMPARE(column_texts(f.page->table), expected);
        // Each row shows its own record's term beside its abbreviation.
        QStringList terms;
        // Looks the terms up by abbreviation, which works because no abbreviation occurs twice in
        // the fixture.
        for (const QString &abbreviation : expected) {
            for (const auto &[a, term] : fixture_rows) {
                if (QString::fromUtf8(a) == abbreviation)
                    terms << QString::fromUtf8(term);
            }
        }
        QCOMPARE(column_texts(f.page->table, 1), terms);
        QCOMPARE(output.err(), QString());
    }

    void click_selects_row_and_double_click_edits_nothing()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the table as the user handles it");
        Fixture f(Dialect::SQLite);
        MedicalAbbrView &page = *f.page;
        page.show();
        // The click position is taken from the laid-out table, so the window must be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // Column 1 of the SpO2 row: a click on the term must select the abbreviation beside it
        // too.
        const QPoint cell = page.table->visualRect(page.table->model()->index(2, 1)).center();
        QTest::mouseClick(page.table->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(page.table->selectionModel()->isRowSelected(2, {}));
        QTest::mouseDClick(page.table->viewport(), Qt::LeftButton, {}, cell);
        // Typing on a selected cell is another way to open an editor, so it is tried after the
        // double click.
        QTest::keyClicks(page.table, QStringLiteral("zz"));
        // An open text editor would be a line edit inside the viewport.
        QVERIFY(page.table->viewport()->findChildren<QLineEdit *>().isEmpty());
        QCOMPARE(cell_text(page.table, 2, 1), QStringLiteral("Oxygen saturation in %"));
    }

    // Builds the database by hand, because Fixture would construct the page while the table still
    // exists. With the table dropped, the page's query fails and the DatabaseError must leave the
    // constructor.
    void construction_query_is_not_guarded()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        caliora::test::TestDatabase database(dialect);
        database.create_tables();
        database.exec(QStringLiteral("DROP TABLE medical_abbreviations"));
        db::Session session(database.engine());
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, MedicalAbbrView page(session));
    }
};

// The test class is declared in this .cpp, so the moc output has to be included after it.
CALIORA_TEST_MAIN(TestGuiMedicalAbbr)
#include "test_gui_medical_abbr.moc"
