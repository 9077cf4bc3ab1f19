/*
 * Checks the dictionary page from construction through delayed filtering to the detail dialog. The
 * list in fixture_terms() feeds both the database and the expected column texts, so its order
 * decides what the comparisons accept. Except for the last test, which needs a page that cannot be
 * built, each test creates its own Fixture and works on that page, session and database. Dropping
 * the table under a finished page separates what it answers from memory, the filter, from what it
 * looks up again, the details.
 */
#include "support/detail_dialog_probe.h"
#include "support/test_support.h"

#include "ui/medical_german_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <algorithm>

using caliora::db::Dialect;
using caliora::ui::MedicalGermanView;
namespace db = caliora::db;

namespace {

using caliora::test::cell_text;
using caliora::test::column_texts;
using caliora::test::row_count;

// A nullptr argument becomes a null QString and "" an empty one, so the fixture can hold both a
// missing value and a present but empty one. The page has to show the two alike.
db::MedicalGerman term(const char *german, const char *english, const char *german_definition,
                       const char *english_definition)
{
    auto text = [](const char *value) { return value ? QString::fromUtf8(value) : QString(); };
    db::MedicalGerman record;
    record.german_term = text(german);
    record.english_term = text(english);
    record.german_definition = text(german_definition);
    record.english_definition = text(english_definition);
    return record;
}

// Insertion order is the order the page shows before any filter.
const QList<db::MedicalGerman> &fixture_terms()
{
    // Built on the first call and shared afterwards. Returning the same list each time is what
    // lets filter() take begin() and end() from separate calls and still compare the iterators.
    static const QList<db::MedicalGerman> terms = {
        term("Herzinfarkt", "Myocardial infarction", "Absterben von Herzmuskelgewebe",
             "Death of heart muscle tissue"),
        term("Gefäßverschluss", "Vascular occlusion", nullptr, nullptr),
        term("Übelkeit", nullptr, "Gefühl, sich übergeben zu müssen", "Nausea; urge to vomit"),
        term("Sauerstoffsättigung", "Oxygen saturation", "Anteil in %", ""),
        term("Fieber", "Fever", nullptr, "Body temperature above 38 °C"),
    };
    return terms;
}

// Derived from the fixture rather than written out, so a term added there also enters the
// expectation for the unfiltered page.
QStringList all_terms()
{
    QStringList list;
    for (const auto &record : fixture_terms())
        list << record.german_term;
    return list;
}

void add_fixture(db::Session &session)
{
    // Each record is copied, because the shared list is const and must still hold the plain
    // fixture values when later tests compare against it.
    for (auto record : fixture_terms())
        session.add(record);
    session.commit();
}

struct Fixture : caliora::test::PageFixture<MedicalGermanView>
{
    explicit Fixture(Dialect dialect)
        : PageFixture(dialect, add_fixture)
    {
    }
};

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestGuiMedicalGerman : public caliora::test::DialectTest
{
    Q_OBJECT

private slots:
    void construction()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        MedicalGermanView &page = *f.page;

        // Relies on the title being the first label found among the page's children; a label
        // created ahead of it would be compared instead.
        const auto title = page.findChildren<QLabel *>().first();
        QCOMPARE(title->text(), QStringLiteral("Medical German Dictionary"));
        QCOMPARE(title->styleSheet(), QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));
        QCOMPARE(page.search_input->placeholderText(), QStringLiteral("Search terms or definitions..."));
        QCOMPARE(page.search_input->minimumWidth(), 300);
        QCOMPARE(page.search_input->maximumWidth(), 300);
        // With no button on the page, typing is what starts a search.
        QVERIFY(page.findChildren<QPushButton *>().isEmpty());

        const QStringList headers{"German Term", "English Term", "German Definition", "English Definition"};
        // Read with the same index as headers, so both need one entry per column, in the same
        // order. The two term columns fit their text and the two definition columns share the
        // remaining width.
        const QHeaderView::ResizeMode modes[] = {QHeaderView::ResizeToContents, QHeaderView::ResizeToContents,
                                                 QHeaderView::Stretch, QHeaderView::Stretch};
        // The cast is there because QCOMPARE wants both sides of one type, and a list's size is
        // wider than int in Qt 6.
        QCOMPARE(page.table->model()->columnCount(), int(headers.size()));
        for (int c = 0; c < headers.size(); ++c) {
            QCOMPARE(page.table->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
            QCOMPARE(page.table->horizontalHeader()->sectionResizeMode(c), modes[c]);
        }
        QVERIFY(!page.table->alternatingRowColors());
        QCOMPARE(page.table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(page.table->selectionBehavior(), QAbstractItemView::SelectRows);

        // Every record at once, in the order read, missing values as empty cells.
        QCOMPARE(column_texts(page.table), all_terms());
        // The parentheses around the list keep the preprocessor from splitting the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(column_texts(page.table, 1),
                 (QStringList{"Myocardial infarction", "Vascular occlusion", "", "Oxygen saturation", "Fever"}));
        // Both kinds of gap appear here: row 1 was given nullptr and row 3 an empty string, and
        // each must show as an empty cell.
        QCOMPARE(column_texts(page.table, 3),
                 (QStringList{"Death of heart muscle tissue", "", "Nausea; urge to vomit", "",
                              "Body temperature above 38 °C"}));
        // The first column carries the record's id under Qt::UserRole, which ties a row to its
        // database record. The comparison by position holds only while all() returns the records
        // in the order the page read them.
        const auto stored = f.session->all<db::MedicalGerman>();
        for (int row = 0; row < row_count(page.table); ++row)
            QCOMPARE(page.table->model()->index(row, 0).data(Qt::UserRole).toLongLong(), stored[row].id.value());
    }

    // Typing only starts the timer; the table changes at its timeout. The test looks at the table
    // before and after each timeout, first for a word and then for blanks.
    void debounce()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the page filters in memory, whatever the database");
        Fixture f(Dialect::SQLite);
        MedicalGermanView &page = *f.page;
        // Counts timeouts from before the first key, so a filter run that came too early would
        // show up in the count below.
        QSignalSpy fired(page.search_timer, &QTimer::timeout);

        QTest::keyClicks(page.search_input, QStringLiteral("fever"));
        QVERIFY(page.search_timer->isActive());
        QVERIFY(page.search_timer->isSingleShot());
        // Has to be checked before start(0), which also replaces the timer's interval with 0.
        QCOMPARE(page.search_timer->interval(), 300);
        QCOMPARE(column_texts(page.table), all_terms()); // nothing yet

        // Let the pending timeout come now rather than after a real 300 ms.
        page.search_timer->start(0);
        // The waiting comparison runs the event loop, without which the timer could not fire. A
        // count of 1 after five keystrokes shows that they shared one timeout.
        QTRY_COMPARE(fired.count(), 1);
        QVERIFY(!page.search_timer->isActive());
        QCOMPARE(column_texts(page.table), QStringList{"Fieber"});

        // Blanks count as no search text, so the next timeout must bring all records back. Until
        // then "Fieber" stays, since no events are processed between setText and the check.
        page.search_input->setText(QStringLiteral("  "));
        QVERIFY(page.search_timer->isActive());
        QCOMPARE(column_texts(page.table), QStringList{"Fieber"});
        page.search_timer->start(0);
        QTRY_COMPARE(fired.count(), 2);
        QCOMPARE(column_texts(page.table), all_terms());
    }

    // Each row gives the typed text and the German terms expected, in fixture order. The filter
    // looks in all four fields and ignores letter case.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("german term, any case") << "HERZ" << QStringList{"Herzinfarkt"};
        QTest::newRow("english term") << "fever" << QStringList{"Fieber"};
        QTest::newRow("german definition") << "absterben" << QStringList{"Herzinfarkt"};
        QTest::newRow("english definition") << "Muscle" << QStringList{"Herzinfarkt"};
        QTest::newRow("no english term: found by its definition") << "nausea" << QStringList{"Übelkeit"};
        QTest::newRow("non-ASCII capital found by its small letter") << "übel" << QStringList{"Übelkeit"};
        QTest::newRow("non-ASCII capital typed") << "ÜBEL" << QStringList{"Übelkeit"};
        // A comparison that folded ß to ss would find "Gefäßverschluss" here.
        QTest::newRow("sharp s is not ss") << "gefäss" << QStringList{};
        QTest::newRow("sharp s itself") << "gefäß" << QStringList{"Gefäßverschluss"};
        // Only "Anteil in %" contains the sign. Treated as an SQL wildcard it would match every
        // record instead of one.
        QTest::newRow("percent is a plain character") << "%" << QStringList{"Sauerstoffsättigung"};
        QTest::newRow("underscore is a plain character") << "_" << QStringList{};
        QTest::newRow("outer blanks ignored") << " fieber\t" << QStringList{"Fieber"};
        // The stored text has one blank between the words and the search has two, so nothing
        // matches: only the ends are trimmed.
        QTest::newRow("inner blanks take part") << "body  temperature" << QStringList{};
        // The matches come from "Herzmuskelgewebe", "Gefäßverschluss", "Gefühl" and "Oxygen", that
        // is from both terms and a definition. No field of "Fieber" contains "ge".
        QTest::newRow("different columns of several records, in order")
            << "ge" << QStringList{"Herzinfarkt", "Gefäßverschluss", "Übelkeit", "Sauerstoffsättigung"};
        QTest::newRow("empty shows all") << "" << all_terms();
    }

    void filter()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the page filters in memory, whatever the database");
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Fixture f(Dialect::SQLite);

        // The filter reads nothing from the database.
        f.database.exec(QStringLiteral("DROP TABLE medical_german"));
        caliora::test::CapturedOutput output;
        // Narrows the table to the "Oxygen" record first. The second filter must then start from
        // the full list, not from the rows still shown. Calling filter_data() directly avoids
        // waiting for the timer.
        f.page->search_input->setText(QStringLiteral("x"));
        f.page->filter_data();
        f.page->search_input->setText(text);
        f.page->filter_data();
        QCOMPARE(column_texts(f.page->table), expected);
        // Every cell of a row shows its own record's field as stored (a missing one empty).
        for (int row = 0; row < expected.size(); ++row) {
            const auto record = std::find_if(fixture_terms().begin(), fixture_terms().end(),
                                             [&](const db::MedicalGerman &r) { return r.german_term == expected[row]; });
            QVERIFY(record != fixture_terms().end());
            // Null and empty QStrings compare equal, so a missing field matches the empty text of
            // its cell.
            const QStringList fields{record->german_term, record->english_term, record->german_definition,
                                     record->english_definition};
            for (int column = 0; column < fields.size(); ++column)
                QCOMPARE(cell_text(f.page->table, row, column), fields[column]);
        }
        QCOMPARE(output.err(), QString());
    }

    // The row number is the record's position in the fixture. Each expected line is the label and
    // the value joined by "|"; a missing or empty field must give no line at all.
    void detail_dialog_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("all four fields")
            << 0
            << QStringList{"German Term:|Herzinfarkt", "English Term:|Myocardial infarction",
                           "German Definition:|Absterben von Herzmuskelgewebe",
                           "English Definition:|Death of heart muscle tissue"};
        QTest::newRow("no english term")
            << 2
            << QStringList{"German Term:|Übelkeit", "German Definition:|Gefühl, sich übergeben zu müssen",
                           "English Definition:|Nausea; urge to vomit"};
        QTest::newRow("empty definition omitted")
            << 3
            << QStringList{"German Term:|Sauerstoffsättigung", "English Term:|Oxygen saturation",
                           "German Definition:|Anteil in %"};
    }

    void detail_dialog()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(int, row);
        QFETCH(QStringList, rows);
        Fixture f(dialect);
        MedicalGermanView &page = *f.page;
        // The window has to be exposed before the cell's rectangle is taken, because the mouse
        // events below are aimed at real coordinates in the viewport.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // A real double-click on the last cell of the row; no cell editor follows.
        const QPoint cell = page.table->visualRect(page.table->model()->index(row, 3)).center();
        caliora::test::CapturedOutput output;
        const auto shown = caliora::test::capture_detail_dialog(
            [&] {
                // The widget form of mouseDClick sends the double-click event alone; a view
                // acts on it only after a press on the same cell, as a real mouse gives.
                QTest::mouseClick(page.table->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(page.table->viewport(), Qt::LeftButton, {}, cell);
            });
        QVERIFY(shown);
        // The press and the double-click together must open one dialog, not one each.
        QCOMPARE(shown->opened, 1);
        QCOMPARE(shown->title, QStringLiteral("Medical German Term Details"));
        QCOMPARE(shown->size, QSize(500, 400));
        QCOMPARE(shown->header, cell_text(page.table, row, 0));
        QCOMPARE(shown->header_style,
                 QStringLiteral("font-size: 18px; font-weight: bold; color: #00a8ff; margin-bottom: 10px;"));
        QVERIFY(shown->top_level);
        QCOMPARE(shown->rows, rows);
        QCOMPARE(shown->result, int(QDialog::Accepted));
        QCOMPARE(output.err(), QString());
        QVERIFY(page.table->selectionModel()->isRowSelected(row, {}));
        // An open text editor would be a QLineEdit inside the viewport, so finding none shows the
        // double-click did not start editing.
        QVERIFY(page.table->viewport()->findChildren<QLineEdit *>().isEmpty());
    }

    // Covers the two ways a lookup can come back without a record: the row is gone, which is
    // silent, or the query fails, which is written to the error output.
    void failing_detail_requests()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        MedicalGermanView &page = *f.page;

        // A record deleted after the page read its records opens nothing, quietly.
        f.session->delete_row(db::MedicalGerman::table(), page.table->model()->index(4, 0).data(Qt::UserRole).toLongLong());
        f.session->commit();
        caliora::test::CapturedOutput quiet;
        // Row 4 is "Fieber", just deleted. The page has not read its records again, so the index
        // still points to a row on screen.
        const QModelIndex deleted = page.table->model()->index(4, 2);
        QVERIFY(!caliora::test::capture_detail_dialog([&] { emit page.table->doubleClicked(deleted); }));
        QCOMPARE(quiet.err(), QString());

        // A lookup that fails is reported; the page stays usable.
        f.database.exec(QStringLiteral("DROP TABLE medical_german"));
        caliora::test::CapturedOutput output;
        const QModelIndex item = page.table->model()->index(0, 1);
        QVERIFY(!caliora::test::capture_detail_dialog([&] { emit page.table->doubleClicked(item); }));
        QVERIFY2(output.err().contains(QStringLiteral("medical_german")), qPrintable(output.err()));
        // Filtering still works with the table dropped, because it uses the records already read.
        page.search_input->setText(QStringLiteral("herz"));
        page.filter_data();
        QCOMPARE(column_texts(page.table), QStringList{"Herzinfarkt"});
    }

    // The first read happens in the constructor, and its error must reach the caller as an
    // exception. A failed detail lookup, by contrast, is reported and leaves the page standing.
    void construction_query_is_not_guarded()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        caliora::test::TestDatabase database(dialect);
        // All tables are created and a single one dropped, so the exception can only come from the
        // missing dictionary table.
        database.create_tables();
        database.exec(QStringLiteral("DROP TABLE medical_german"));
        db::Session session(database.engine());
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, MedicalGermanView page(session));
    }
};

CALIORA_TEST_MAIN(TestGuiMedicalGerman)
#include "test_gui_medical_german.moc"
