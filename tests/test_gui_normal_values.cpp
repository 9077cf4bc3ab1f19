/*
 * Checks the normal values page, whose search is a database query run at once on each text change.
 * Case folding, sorting and wildcards therefore follow the database, and the expected lists come
 * in two versions where SQLite and PostgreSQL disagree. The fixture records pass through the
 * session into the table, and the tests read them back as first-column texts. Since row numbers
 * depend on the dialect, tests locate a record by its analyte. Later tests remove a record or the
 * whole table under a finished page to see what it does on an empty or failed lookup.
 */
#include "support/detail_dialog_probe.h"
#include "support/test_support.h"

#include "ui/normal_values_page.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <optional>

using caliora::db::Dialect;
using caliora::ui::NormalValuesPage;
namespace db = caliora::db;

namespace {

using caliora::test::column_texts;

// Goes through fromValues() with just the named fields, so a field left out of the braces is
// absent from the map rather than an empty string. The fixture needs this for its missing
// categories and analytes.
db::MedicalNormalRange range(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    QVariantMap values;
    for (const auto &[name, value] : fields)
        values.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return db::MedicalNormalRange::fromValues(values);
}

// Aimed at the search and order rules: the four searched columns against the others,
// letter case in categories, missing categories and analytes, "%", "_" and a non-ASCII
// capital.
void add_fixture(db::Session &session)
{
    // Eight records, of which seven can be listed. The small letter in the category of "hCG" and
    // the records without a category are there to make the sort order visible.
    const QList<db::MedicalNormalRange> ranges = {
        range({{"analyte", "Hemoglobin"}, {"category", "Hematology"}, {"specimen", "Blood"},
               {"value_range", "13.5-17.5 g/dL"}, {"sex_or_group", "Male"}, {"age_or_phase", "Adult"}}),
        range({{"analyte", "Glucose"}, {"category", "Chemistry"}, {"specimen", "Serum"},
               {"value_range", "70-99 mg/dL"}, {"medical_condition", "Fasting 8h (100%)"},
               {"notes", "Venous plasma"}}),
        range({{"analyte", "Albumin"}, {"category", "Chemistry"}, {"specimen", "Serum"},
               {"value_range", "['3.5', '5.0']"}, {"alt_range", "35-50 g/L"}, {"age_or_phase", "Pregnancy"}}),
        range({{"analyte", "hCG"}, {"category", "chemistry"}, {"sex_or_group", "Female_adult"}}),
        range({{"analyte", "Ferritin"}, {"sex_or_group", "Ältere"}, {"specimen", "Serum"}}),
        range({{"analyte", "Lactate"}}),
        range({{"category", "Urinalysis"}, {"specimen", "Urine"}}),
        // None of the four searched columns: never listed.
        range({{"specimen", "Urine"}, {"value_range", "negative"}, {"age_or_phase", "Adult"},
               {"notes", "never listed"}}),
    };
    // Works on copies, so add() gets a record of its own and the const list is left alone.
    for (auto record : ranges)
        session.add(record);
    session.commit();
}

// SQLite compares bytes and puts missing categories first; the test cluster's C.UTF-8
// collation compares code points and puts them last.
QStringList all_rows(Dialect dialect)
{
    // Sorted by category, then analyte: Chemistry twice, Hematology, Urinalysis, then "chemistry",
    // because small letters come after capitals by code. The empty text is the Urinalysis record,
    // which has no analyte.
    const QStringList present{"Albumin", "Glucose", "Hemoglobin", "", "hCG"};
    // With no category to sort by, these two are ordered by analyte alone, as a block before or
    // after the others.
    const QStringList missing_category{"Ferritin", "Lactate"};
    return dialect == Dialect::SQLite ? missing_category + present : present + missing_category;
}

// Gives the first match, or -1 when the analyte is not shown. An empty text finds the Urinalysis
// record, the only listed one without an analyte.
int find_row(const QTableWidget *table, const QString &analyte)
{
    return int(column_texts(table).indexOf(analyte));
}

struct Fixture : caliora::test::PageFixture<NormalValuesPage>
{
    explicit Fixture(Dialect dialect)
        : PageFixture(dialect, add_fixture)
    {
    }
};

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestGuiNormalValues : public caliora::test::DialectTest
{
    Q_OBJECT

private slots:
    void construction()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        NormalValuesPage &page = *f.page;

        const auto title = page.findChildren<QLabel *>().first();
        QCOMPARE(title->text(), QStringLiteral("Medical Normal Values Reference"));
        QCOMPARE(title->styleSheet(), QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));
        QCOMPARE(page.search_input->placeholderText(), QStringLiteral("Search tests, categories, groups..."));
        QCOMPARE(page.search_btn->text(), QStringLiteral("Search"));
        QCOMPARE(page.search_btn->objectName(), QStringLiteral("primary"));

        const QStringList headers{"Test", "Category", "Specimen", "Range", "Group", "Conditions/Notes"};
        // Indexed together with headers, so a new column needs an entry in both lists. The range
        // and the conditions, likely the longest texts, share the spare width.
        const QHeaderView::ResizeMode modes[] = {QHeaderView::ResizeToContents, QHeaderView::ResizeToContents,
                                                 QHeaderView::ResizeToContents, QHeaderView::Stretch,
                                                 QHeaderView::ResizeToContents, QHeaderView::Stretch};
        QCOMPARE(page.table->columnCount(), int(headers.size()));
        for (int c = 0; c < headers.size(); ++c) {
            QCOMPARE(page.table->horizontalHeaderItem(c)->text(), headers[c]);
            QCOMPARE(page.table->horizontalHeader()->sectionResizeMode(c), modes[c]);
        }
        // An untouched QTableWidget supplies the expected values, so the check is that the page
        // leaves Qt's own defaults for editing and selection in place.
        const QTableWidget defaults;
        QCOMPARE(page.table->editTriggers(), defaults.editTriggers());
        QCOMPARE(page.table->selectionBehavior(), defaults.selectionBehavior());

        // Rows from the start, ordered by category, then analyte.
        QCOMPARE(column_texts(page.table), all_rows(dialect));
        // Looked up because the row differs: 2 on SQLite, where two records without a category
        // come first, and 0 on PostgreSQL.
        const int albumin = find_row(page.table, QStringLiteral("Albumin"));
        QCOMPARE(page.table->item(albumin, 3)->text(), QStringLiteral("['3.5', '5.0']")); // as stored
        const auto stored = f.session->search<db::MedicalNormalRange>({QStringLiteral("analyte")},
                                                                       QStringLiteral("Albumin"));
        // The id sits under Qt::UserRole in the first column; deleted_record_opens_nothing() takes
        // it from there to delete the record behind a row.
        QCOMPARE(page.table->item(albumin, 0)->data(Qt::UserRole).toLongLong(), stored.first().id.value());

        // The button is decoration.
        {
            // Changes the text without the signal that would start a search. The blocker's scope
            // ends before the click, so the click is the only thing that could still run one.
            const QSignalBlocker blocker(page.search_input);
            page.search_input->setText(QStringLiteral("hemo"));
        }
        page.search_btn->click();
        // A search for "hemo" would leave a single row; all seven must still be there.
        QCOMPARE(page.table->rowCount(), all_rows(dialect).size());
    }

    // Each row carries the expectation for both databases, and search() picks the one for the
    // dialect it runs on.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");           // analytes, in the order shown
        QTest::addColumn<QStringList>("expectedOnPostgres"); // where the server's rules differ

        // Leaving out the last argument means both databases agree. An empty list is not the same
        // as leaving it out: it would say that PostgreSQL finds nothing.
        const auto row = [](const char *name, const QString &text, const QStringList &expected,
                            const std::optional<QStringList> &onPostgres = {}) {
            QTest::newRow(name) << text << expected << onPostgres.value_or(expected);
        };
        const QStringList all = all_rows(Dialect::SQLite);
        const QStringList allOnPostgres = all_rows(Dialect::PostgreSQL);
        row("blanks alone list like the empty text", "   ", all, allOnPostgres);
        // The sign acts as a wildcard; taken literally it would find only Glucose with its
        // "(100%)". Even so the eighth record stays out, because a LIKE on a NULL column is not
        // true.
        row("percent alone lists like the empty text", "%", all, allOnPostgres);
        row("analyte", "HEMO", {"Hemoglobin"});
        // The capital and the small spelling of the category both match, but they still sort
        // apart, which puts "hCG" last.
        row("category, both letter cases", "chemistry", {"Albumin", "Glucose", "hCG"});
        // "Female_adult" contains "male" as well, so a search for the one group also brings up the
        // other.
        row("group", "male", {"Hemoglobin", "hCG"});
        // The blanks around the word must be stripped, since the stored condition starts with
        // "Fasting" and has no blank before it.
        row("condition", " fasting ", {"Glucose"});
        row("specimen is not searched", "serum", {});
        row("range is not searched", "70-99", {});
        row("age is not searched", "pregnancy", {});
        row("notes are not searched", "never", {});
        // The underscore stands for the "e" in "Female". Read literally, "f_male" occurs nowhere
        // in the fixture.
        row("underscore matches one character", "f_male", {"hCG"});
        // The test cluster's C.UTF-8 locale folds Ä; SQLite's lower() does not.
        row("non-ASCII capital", "ältere", {}, QStringList{"Ferritin"});
        // PostgreSQL's default escape character makes the percent sign literal.
        row("backslash", "0\\%)", {}, QStringList{"Glucose"});
    }

    void search()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedOnPostgres);
        // Swaps in the other expectation, so the comparison below is the same for both databases.
        if (dialect == Dialect::PostgreSQL)
            expected = expectedOnPostgres;
        Fixture f(dialect);

        caliora::test::CapturedOutput output;
        f.page->search_input->setText(QStringLiteral("lactate")); // something else first
        QCOMPARE(column_texts(f.page->table), QStringList{"Lactate"});
        // The table is compared straight after setText, without running the event loop, so the
        // query has to be finished by the time the call returns.
        f.page->search_input->setText(text);
        QCOMPARE(column_texts(f.page->table), expected);
        QCOMPARE(output.err(), QString());
    }

    // Covers how two cells are joined from four fields. The group cell is the group, then " / "
    // and the age if there is one; the conditions cell is "Condition: " with the condition, then
    // the notes, separated by "; " when both exist.
    void group_and_conditions_cells_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("group_cell");
        QTest::addColumn<QString>("conditions_cell");

        // A null string stands for a missing field. The row with "" checks that an empty one is
        // treated the same way.
        const QString missing;
        QTest::newRow("all four") << "Male" << "Adult" << "Pregnancy" << "Fasting" << "Male / Adult"
                                  << "Condition: Pregnancy; Fasting";
        // The separator belongs to the age, so it stays in front even when there is no group
        // before it.
        QTest::newRow("age without group, condition only")
            << missing << "Adult" << "Pregnancy" << missing << " / Adult" << "Condition: Pregnancy";
        QTest::newRow("group without age, notes only")
            << "Female" << missing << missing << "Fasting" << "Female" << "Fasting";
        QTest::newRow("empty age and condition count as missing")
            << "Female" << "" << "" << "Fasting" << "Female" << "Fasting";
        QTest::newRow("none") << missing << missing << missing << missing << "" << "";
    }

    void group_and_conditions_cells()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the cells of records given to the page");
        QFETCH(QString, group);
        QFETCH(QString, age);
        QFETCH(QString, condition);
        QFETCH(QString, notes);
        QFETCH(QString, group_cell);
        QFETCH(QString, conditions_cell);

        // Uses an empty database instead of the Fixture, so the page starts with no rows and the
        // one row seen later must come from update_table().
        caliora::test::TestDatabase database(Dialect::SQLite);
        database.create_tables();
        db::Session session(database.engine());
        NormalValuesPage page(session);
        QCOMPARE(page.table->rowCount(), 0);

        db::MedicalNormalRange record;
        // The record is never stored, so the id is set by hand. The last check expects the same 7
        // back from the first cell.
        record.id = 7;
        record.analyte = QStringLiteral("Test");
        record.sex_or_group = group;
        record.age_or_phase = age;
        record.medical_condition = condition;
        record.notes = notes;
        page.update_table({record});
        QCOMPARE(page.table->rowCount(), 1);
        QCOMPARE(page.table->item(0, 4)->text(), group_cell);
        QCOMPARE(page.table->item(0, 5)->text(), conditions_cell);
        QCOMPARE(page.table->item(0, 0)->data(Qt::UserRole).toLongLong(), 7);
    }

    // The clicked column changes from row to row, since a double-click on any of them must lead to
    // the same record. The analyte is not among the expected lines because it forms the dialog's
    // header.
    void detail_dialog_data()
    {
        QTest::addColumn<QString>("analyte");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("group and age")
            << "Hemoglobin" << 0
            << QStringList{"Category:|Hematology", "Specimen:|Blood", "Normal Range:|13.5-17.5 g/dL",
                           "Sex / Group:|Male", "Age / Phase:|Adult"};
        QTest::newRow("list literal as stored, alt range")
            << "Albumin" << 3
            << QStringList{"Category:|Chemistry", "Specimen:|Serum", "Normal Range:|['3.5', '5.0']",
                           "Alt Range:|35-50 g/L", "Age / Phase:|Pregnancy"};
        QTest::newRow("condition and notes")
            << "Glucose" << 5
            << QStringList{"Category:|Chemistry", "Specimen:|Serum", "Normal Range:|70-99 mg/dL",
                           "Condition:|Fasting 8h (100%)", "Notes:|Venous plasma"};
        // Every other field is missing, so the dialog still opens but lists nothing below the
        // header.
        QTest::newRow("analyte only: header and no rows") << "Lactate" << 2 << QStringList{};
        QTest::newRow("missing analyte: empty header")
            << "" << 1 << QStringList{"Category:|Urinalysis", "Specimen:|Urine"};
    }

    void detail_dialog()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, analyte);
        QFETCH(int, column);
        QFETCH(QStringList, rows);
        Fixture f(dialect);

        const int row = find_row(f.page->table, analyte);
        // Stops the test when the analyte is not listed, before -1 is used as a row number.
        QVERIFY(row >= 0);
        QTableWidgetItem *item = f.page->table->item(row, column);
        // Cells without a value need an item too: the "Lactate" case clicks the specimen column,
        // which is empty for that record.
        QVERIFY(item);
        caliora::test::CapturedOutput output;
        // The signal is emitted directly, so the page need not be shown and no mouse position has
        // to be worked out.
        const auto shown = caliora::test::capture_detail_dialog([&] { emit f.page->table->itemDoubleClicked(item); });
        QVERIFY(shown);
        QCOMPARE(shown->opened, 1);
        QCOMPARE(shown->title, QStringLiteral("Normal Value Details"));
        QCOMPARE(shown->size, QSize(500, 600));
        QCOMPARE(shown->header, analyte);
        QCOMPARE(shown->header_style,
                 QStringLiteral("font-size: 16px; font-weight: bold; color: #00a8ff; margin-bottom: 10px;"));
        QVERIFY(shown->top_level);
        QCOMPARE(shown->rows, rows);
        QCOMPARE(shown->result, int(QDialog::Accepted));
        QCOMPARE(output.err(), QString());
    }

    void deleted_record_opens_nothing()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);

        const int row = find_row(f.page->table, QStringLiteral("Glucose"));
        // The item stays usable after the deletion because nothing here makes the page fill its
        // table again.
        QTableWidgetItem *item = f.page->table->item(row, 2);
        f.session->delete_row(db::MedicalNormalRange::table(),
                              f.page->table->item(row, 0)->data(Qt::UserRole).toLongLong());
        f.session->commit();

        caliora::test::CapturedOutput output;
        // The row is still on screen, but the lookup finds no record. That counts as a normal
        // outcome: no dialog and no message.
        QVERIFY(!caliora::test::capture_detail_dialog([&] { emit f.page->table->itemDoubleClicked(item); }));
        QCOMPARE(output.err(), QString());
    }

    // Follows one page through a failed search, a failed detail lookup and a recovery, to show
    // that an error costs neither the rows on screen nor the session.
    void failures()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        NormalValuesPage &page = *f.page;

        // Matches three records by category. None of them lacks one, so the order is the same on
        // both databases.
        page.search_input->setText(QStringLiteral("chem"));
        const QStringList before = column_texts(page.table);
        QCOMPARE(before, (QStringList{"Albumin", "Glucose", "hCG"}));
        // Taken before the failures and used after the first one. That works only because a failed
        // search leaves the old rows and their items in place.
        QTableWidgetItem *item = page.table->item(0, 1);

        f.database.exec(QStringLiteral("DROP TABLE medical_normal_ranges"));
        {
            caliora::test::CapturedOutput output;
            // The text has to differ from "chem", since QLineEdit signals a change only when its
            // text really changes.
            page.search_input->setText(QStringLiteral("che"));
            QVERIFY2(output.err().contains(QStringLiteral("medical_normal_ranges")), qPrintable(output.err()));
            QCOMPARE(column_texts(page.table), before);
            QVERIFY(!caliora::test::capture_detail_dialog([&] { emit page.table->itemDoubleClicked(item); }));
            // One line for the failed search and one for the failed detail lookup; a second
            // message for either would raise the count.
            QCOMPARE(output.err().count(QLatin1Char('\n')), 2);
        }

        // Nothing of the failure stays in the session, on PostgreSQL either: the next
        // keystroke finds the rows once the table is back.
        f.database.create_tables();
        // The table comes back empty, so a fresh record is needed. Finding it, and it alone,
        // proves that the query really ran again instead of the old rows being kept.
        auto creatinine = range({{"analyte", "Creatinine"}, {"category", "Chemistry"}});
        f.session->add(creatinine);
        f.session->commit();
        caliora::test::CapturedOutput output;
        // Once more a new text, so that the change signal fires and the search runs on the same
        // session that saw the errors.
        page.search_input->setText(QStringLiteral("ch"));
        QCOMPARE(output.err(), QString());
        QCOMPARE(column_texts(page.table), QStringList{"Creatinine"});
    }

    // The list is first read while the page is being built, and an error there must leave the
    // constructor as an exception. Only later searches and lookups turn errors into messages.
    void construction_query_is_not_guarded()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        caliora::test::TestDatabase database(dialect);
        // Creating everything and then dropping one table leaves its absence as the only reason
        // for the query to fail.
        database.create_tables();
        database.exec(QStringLiteral("DROP TABLE medical_normal_ranges"));
        db::Session session(database.engine());
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, NormalValuesPage page(session));
    }
};

CALIORA_TEST_MAIN(TestGuiNormalValues)
#include "test_gui_normal_values.moc"
