/*
 * Checks the health reference page and its detail dialog by driving the real widgets against a
 * real database. Text set in the search field passes through the page's query for each of the five
 * domains into five tables, which the tests read back cell by cell; a double click on a row is
 * emitted by hand and the dialog it opens is captured. The order diseases, ICD-10, drugs,
 * antidotes, normal values is shared by the tab list, the expected results and the loops, so a
 * position means the same domain everywhere. Tests that provoke a failure also check what the
 * earlier search left on screen.
 */
#include "support/detail_dialog_probe.h"
#include "support/test_support.h"

#include "ui/health_tools_view.h"
#include "utils/ui_utils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using caliora::db::Dialect;
using caliora::ui::HealthToolsPage;
namespace db = caliora::db;

namespace {

using caliora::test::cell_text;
using caliora::test::column_texts;
using caliora::test::row_count;

// A small reference set aimed at the search rules: which columns match, list literals,
// missing and empty values, "%", "_", a backslash and a non-ASCII capital.
void add_fixture(db::Session &session)
{
    // Reached by name for "flu" and by symptoms for "fever". Symptoms and treatment are list
    // literals, so the same record also serves the formatting checks: joined with commas in a
    // table cell, as bullets in the dialog.
    db::Disease influenza;
    influenza.name = QStringLiteral("Influenza");
    influenza.symptoms = QStringLiteral("['Fever', 'Cough']");
    influenza.treatment = QStringLiteral("['Rest', 'Fluids']");
    influenza.icd_code = QStringLiteral("J11");
    influenza.causes = QStringLiteral("Influenza virus");
    influenza.description = QStringLiteral("Seasonal respiratory infection"); // never shown
    session.add(influenza);

    // The literal percent sign is what the backslash case aims at: on PostgreSQL "50\%" means the
    // characters 50%, while SQLite looks for a real backslash and finds none. The treatment "[]"
    // is a stored value that formats to an empty text.
    db::Disease migraine;
    migraine.name = QStringLiteral("Migraine");
    migraine.symptoms = QStringLiteral("Headache in 50% of attacks");
    migraine.treatment = QStringLiteral("[]");
    session.add(migraine);

    // Symptoms and treatment stay unset, so a match can come from the name alone. Looking for it
    // as "ärger" needs the capital Ä folded, which separates the two databases.
    db::Disease anger;
    anger.name = QStringLiteral("Ärger-Syndrom");
    session.add(anger);

    // Shares the prefix J11 with the next record, so "j11" finds both while "j11_1" finds this
    // one: the underscore takes the dot, and the shorter code has nothing left to match.
    db::ICD10Code billable;
    billable.code = QStringLiteral("J11.1");
    billable.description = QStringLiteral("Influenza with fever");
    billable.short_description = QStringLiteral("Flu, fever");
    billable.is_billable = true;
    billable.level = 3;
    session.add(billable);

    // Level 0 and a false billable flag are set values that display as nothing: no level row in
    // the dialog and an empty cell in the Billable column.
    db::ICD10Code header;
    header.code = QStringLiteral("J11");
    header.description = QStringLiteral("Influenza, virus not identified");
    header.is_billable = false;
    header.level = 0;
    session.add(header);

    // The word "Antiplatelet" occurs in the classification alone, so a search for it that finds
    // nothing shows that this column is not searched. The indications are a list literal, which
    // lets "['pain'" match on the raw stored text.
    db::Drug aspirin;
    aspirin.name = QStringLiteral("Aspirin");
    aspirin.classification = QStringLiteral("Antiplatelet");
    aspirin.indications = QStringLiteral("['Pain', 'Fever']");
    session.add(aspirin);

    // "Type 2 diabetes" has a single blank on either side of the digit: "type 2" matches and "type
    // 2", with two blanks, does not.
    db::Drug metformin;
    metformin.name = QStringLiteral("Metformin");
    metformin.generic_name = QStringLiteral("Metformin hydrochloride");
    metformin.classification = QStringLiteral("Biguanide");
    metformin.indications = QStringLiteral("Type 2 diabetes");
    session.add(metformin);

    // Both the antidote list and the details hold words that other cases search for
    // ("acetylcysteine", "fever"). Neither may bring up this row, since matching them would mean
    // an unsearched column had been used.
    db::Antidote paracetamol;
    paracetamol.poison = QStringLiteral("Paracetamol");
    paracetamol.antidotes = QStringLiteral("['Acetylcysteine']");
    paracetamol.details = QStringLiteral("Give within 8 hours; watch for fever");
    session.add(paracetamol);

    // With the poison as its one field, this record gives a dialog of a single row.
    db::Antidote digoxin;
    digoxin.poison = QStringLiteral("Digoxin");
    session.add(digoxin);

    // Category, specimen and group each hold a distinct word, so searches for "hematology",
    // "blood" and "female" can tell the searched column from the two that are not.
    db::MedicalNormalRange hemoglobin;
    hemoglobin.analyte = QStringLiteral("Hemoglobin");
    hemoglobin.category = QStringLiteral("Hematology");
    hemoglobin.specimen = QStringLiteral("Blood");
    hemoglobin.value_range = QStringLiteral("13.5-17.5 g/dL");
    hemoglobin.sex_or_group = QStringLiteral("Male");
    session.add(hemoglobin);

    // Searched columns: analyte empty, category missing.
    db::MedicalNormalRange empty_analyte;
    // An empty string is still a present value: "%" matches it, but "_" does not because it needs
    // one character. That is why this row appears in one of those two cases and is absent from the
    // other.
    empty_analyte.analyte = QStringLiteral("");
    empty_analyte.specimen = QStringLiteral("Urine");
    empty_analyte.alt_range = QStringLiteral("none");
    session.add(empty_analyte);

    // Both searched columns missing: no search finds it.
    db::MedicalNormalRange unsearchable;
    unsearchable.specimen = QStringLiteral("Serum");
    unsearchable.sex_or_group = QStringLiteral("Female");
    session.add(unsearchable);

    // The commit makes the rows visible to other connections as well, which the tests that change
    // data from a second engine depend on.
    session.commit();
}

// Pairs a tab's title with a pointer to the page member that holds its table, so a loop can reach
// the same table on whichever page object a test has built.
struct Tab
{
    const char *title;
    QTableView *HealthToolsPage::*table;
};

// The index here is also the tab index on the page and the position in the expected lists,
// headers, fields and domains of the tests below. Reordering one of them without the others
// compares the wrong domains.
const Tab tabs[] = {
    {"Diseases", &HealthToolsPage::disease_table},     {"ICD-10", &HealthToolsPage::icd_table},
    {"Drugs", &HealthToolsPage::drug_table},           {"Antidotes", &HealthToolsPage::antidote_table},
    {"Normal Values", &HealthToolsPage::normal_values_table},
};

// Takes the list by value, so the caller's copy keeps its order. Used where a test checks which
// rows are shown and not their sequence. Strings compare by code unit: "" comes first, "J11"
// before "J11.1", and "Ärger-Syndrom" after the ASCII names.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The first cell of the row whose first cell shows `first_cell`; invalid when none does.
QModelIndex find_row(const QTableView *table, const QString &first_cell)
{
    // The position in the column's texts is the row number. With duplicate texts the topmost row
    // wins, and an empty `first_cell` is a legitimate search, used for the normal value without an
    // analyte.
    const int row = int(column_texts(table).indexOf(first_cell));
    return row < 0 ? QModelIndex() : table->model()->index(row, 0);
}

// Supplies the database, session and page for one dialect, filled by add_fixture. Tests that need
// a different set-up order or extra records before the page exists build these parts themselves.
struct Fixture : caliora::test::PageFixture<HealthToolsPage>
{
    explicit Fixture(Dialect dialect)
        : PageFixture(dialect, add_fixture)
    {
    }
};

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestGuiHealthTools : public caliora::test::DialectTest
{
    Q_OBJECT

private slots:
    // Builds the parts by hand and looks at the page before any text is entered.
    void construction()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: the page as built, no search");
        caliora::test::TestDatabase database(Dialect::SQLite);
        database.create_tables();
        db::Session session(database.engine());
        // The data goes in before the page is built, so the empty tables checked below mean that
        // no search ran and not that there was nothing to find.
        add_fixture(session);
        HealthToolsPage page(session);

        QCOMPARE(page.search_input->placeholderText(),
                 QStringLiteral("Search diseases, drugs, ICD-10 codes, antidotes..."));
        QCOMPARE(page.search_btn->text(), QStringLiteral("Search"));
        QCOMPARE(page.search_btn->objectName(), QStringLiteral("primary"));
        QCOMPARE(page.tabs->count(), 5);
        QCOMPARE(page.tabs->currentIndex(), 0);

        // One list per tab, in the order of `tabs`; the lengths differ, so comparing the whole
        // list also checks the column count.
        const QStringList headers[] = {
            {"Name", "Symptoms", "Treatment"},
            {"Code", "Description", "Billable"},
            {"Name", "Classification", "Indications"},
            {"Poison", "Antidote"},
            {"Test", "Category", "Specimen", "Range", "Group"},
        };
        // An untouched QTableWidget serves as the reference, so the expected triggers and
        // selection behaviour come from Qt itself and are not written out here.
        const QTableWidget defaults;
        for (int i = 0; i < 5; ++i) {
            QTableView *table = page.*tabs[i].table;
            QCOMPARE(page.tabs->tabText(i), QString::fromUtf8(tabs[i].title));
            // The table is the tab's page widget itself, with no container in between.
            QCOMPARE(page.tabs->widget(i), table);
            QStringList shown;
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                shown << table->model()->headerData(c, Qt::Horizontal).toString();
                QCOMPARE(table->horizontalHeader()->sectionResizeMode(c), QHeaderView::Stretch);
            }
            QCOMPARE(shown, headers[i]);
            // No search runs at construction.
            QCOMPARE(row_count(table), 0);
            // Cells stay editable in place and selectable one by one, as in a plain table.
            QCOMPARE(table->editTriggers(), defaults.editTriggers());
            QCOMPARE(table->selectionBehavior(), defaults.selectionBehavior());
        }

        // Takes the first label found below the page, so this relies on the title being created
        // ahead of any other label.
        const auto title = page.findChildren<QLabel *>().first();
        QCOMPARE(title->text(), QStringLiteral("Health Tools & Insights"));
        QCOMPARE(title->styleSheet(), QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));

        // The button is decoration: with text in the field but no change signal, clicking
        // it fills nothing.
        {
            // Setting the text would normally emit the change signal and run a search. The blocker
            // lives in its own scope so that signals are back on before the click.
            const QSignalBlocker blocker(page.search_input);
            page.search_input->setText(QStringLiteral("flu"));
        }
        page.search_btn->click();
        // "flu" would match Influenza, so an empty disease table shows that the click did not
        // search.
        QCOMPARE(row_count(page.disease_table), 0);
    }

    // Rows give the typed text and, per tab, the first cells that should appear. A few cases carry
    // a second result for PostgreSQL, because case folding and the backslash in a pattern follow
    // the server's rules.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("expected");           // first cells per tab, sorted
        QTest::addColumn<QList<QStringList>>("expectedOnPostgres"); // where the server's rules differ

        struct Case
        {
            const char *name;
            QString text;
            QList<QStringList> expected;
            // Left empty when both databases agree; the ordinary result is then used for
            // PostgreSQL too.
            std::optional<QList<QStringList>> onPostgres;
        };
        const QStringList none;
        // The typed text is matched as a pattern anywhere within a column, so "%" and "_" keep
        // their wildcard meaning: "head%attacks" finds "Headache in 50% of attacks". Inner lists
        // follow the order of `tabs`, and `none` stands for a table that must end up empty.
        const QList<Case> cases = {
            {"name and description, any case", "FLU", {{"Influenza"}, {"J11", "J11.1"}, none, none, none}, {}},
            {"symptoms, indications and ICD description; not antidote details",
             "fever",
             {{"Influenza"}, {"J11.1"}, {"Aspirin"}, none, none},
             {}},
            {"drug classification is not searched", "antiplatelet", {none, none, none, none, none}, {}},
            {"antidote list is not searched", "acetylcysteine", {none, none, none, none, none}, {}},
            {"normal value category", "hematology", {none, none, none, none, {"Hemoglobin"}}, {}},
            {"normal value specimen is not searched", "blood", {none, none, none, none, none}, {}},
            {"normal value group is not searched", "female", {none, none, none, none, none}, {}},
            {"outer blanks ignored", "  aspirin\t", {none, none, {"Aspirin"}, none, none}, {}},
            {"inner blank is part of the pattern", "type 2", {none, none, {"Metformin"}, none, none}, {}},
            {"inner blank must match", "type  2", {none, none, none, none, none}, {}},
            {"list brackets take part in the match", "['pain'", {none, none, {"Aspirin"}, none, none}, {}},
            {"percent alone matches every present value",
             "%",
             {{"Influenza", "Migraine", "Ärger-Syndrom"},
              {"J11", "J11.1"},
              {"Aspirin", "Metformin"},
              {"Digoxin", "Paracetamol"},
              {"", "Hemoglobin"}},
             {}},
            {"underscore alone needs one character",
             "_",
             {{"Influenza", "Migraine", "Ärger-Syndrom"},
              {"J11", "J11.1"},
              {"Aspirin", "Metformin"},
              {"Digoxin", "Paracetamol"},
              {"Hemoglobin"}},
             {}},
            {"percent inside is a wildcard", "head%attacks", {{"Migraine"}, none, none, none, none}, {}},
            {"underscore inside is a wildcard", "j11_1", {none, {"J11.1"}, none, none, none}, {}},
            // SQLite folds ASCII only; the test cluster runs with the C.UTF-8 locale, whose
            // rules fold Ä to ä.
            {"non-ASCII letters fold on PostgreSQL only",
             "ärger",
             {none, none, none, none, none},
             QList<QStringList>{{"Ärger-Syndrom"}, none, none, none, none}},
            {"backslash is plain on SQLite and escapes on PostgreSQL",
             "50\\%",
             {none, none, none, none, none},
             QList<QStringList>{{"Migraine"}, none, none, none, none}},
        };
        // Sorts the expected lists the same way as the shown ones, so a case may name its rows in
        // any order.
        const auto sortedEach = [](const QList<QStringList> &lists) {
            QList<QStringList> result;
            for (const auto &list : lists)
                result << sorted(list);
            return result;
        };
        // value_or fills the PostgreSQL column from the common result. Both columns are therefore
        // complete, and the test needs no check for a missing one.
        for (const Case &c : cases)
            QTest::newRow(c.name) << c.text << sortedEach(c.expected) << sortedEach(c.onPostgres.value_or(c.expected));
    }

    // Compares all five tables after one change of the text, so a case also fails when a domain
    // shows rows it should not.
    void search()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, expected);
        QFETCH(QList<QStringList>, expectedOnPostgres);
        // Replaces the common result in place; the comparison below then stays the same for both
        // databases.
        if (dialect == Dialect::PostgreSQL)
            expected = expectedOnPostgres;
        Fixture f(dialect);

        // Starts capturing before the text is set. The search runs inside setText, so anything it
        // reports has already been written when the tables are read.
        caliora::test::CapturedOutput output;
        f.page->search_input->setText(text);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(sorted(column_texts(f.page.get()->*tabs[i].table)), expected[i]);
        QCOMPARE(output.err(), QString());
    }

    // Covers what a cell shows for lists, empty lists and flags, the key kept behind the first
    // cell, and the clearing of the tables by blank text.
    void cells()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        HealthToolsPage &page = *f.page;

        // A single letter that occurs in both "Influenza" and "Migraine" brings up the two rows in
        // one search.
        page.search_input->setText(QStringLiteral("i"));
        const QModelIndex influenza = find_row(page.disease_table, QStringLiteral("Influenza"));
        QVERIFY(influenza.isValid());
        QCOMPARE(cell_text(page.disease_table, influenza.row(), 1), QStringLiteral("Fever, Cough"));
        QCOMPARE(cell_text(page.disease_table, influenza.row(), 2), QStringLiteral("Rest, Fluids"));
        // Reads the record back through the session to learn its id, which the database assigned.
        const auto stored = f.session->search<db::Disease>({QStringLiteral("name")}, QStringLiteral("Influenza"));
        // The first cell carries the record's id under Qt::UserRole. A double click later finds
        // the record through this key and not through the visible text.
        QCOMPARE(influenza.data(Qt::UserRole).toLongLong(), stored.first().id.value());

        const QModelIndex migraine = find_row(page.disease_table, QStringLiteral("Migraine"));
        QVERIFY(migraine.isValid());
        QCOMPARE(cell_text(page.disease_table, migraine.row(), 2), QString()); // "[]"

        page.search_input->setText(QStringLiteral("j11"));
        const QModelIndex billable = find_row(page.icd_table, QStringLiteral("J11.1"));
        const QModelIndex header = find_row(page.icd_table, QStringLiteral("J11"));
        QVERIFY(billable.isValid() && header.isValid());
        // A flag is shown as "True" when set and as nothing when not, so a false value reads like
        // a missing one in the table.
        QCOMPARE(cell_text(page.icd_table, billable.row(), 2), QStringLiteral("True"));
        QCOMPARE(cell_text(page.icd_table, header.row(), 2), QString());

        // Blanks alone empty every table; no query runs (a dropped table would be reported).
        f.database.exec(QStringLiteral("DROP TABLE drugs"));
        caliora::test::CapturedOutput output;
        // The "j11" search left two ICD rows in place, so a count of zero there shows that the
        // table was actively emptied and not merely left alone.
        page.search_input->setText(QStringLiteral("   "));
        for (const Tab &tab : tabs)
            QCOMPARE(row_count(page.*tab.table), 0);
        QCOMPARE(output.err(), QString());
    }

    // Names a tab, a search that brings up the wanted row, that row's first cell, and the dialog
    // it should open. Expected rows are written as label and value joined by "|", with list
    // entries as bullet lines.
    void detail_dialog_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("disease with list literals, missing and empty fields")
            << 0 << "Influenza" << "Influenza" << "Disease Details" << "Influenza"
            << QStringList{"Name:|Influenza", "Symptoms:|• Fever\n• Cough", "Treatment:|• Rest\n• Fluids",
                           "ICD Code:|J11", "Causes:|Influenza virus"};
        // "[]" is not empty as stored, so its row stays, with an empty value.
        QTest::newRow("stored empty list keeps its row")
            << 0 << "Migraine" << "Migraine" << "Disease Details" << "Migraine"
            << QStringList{"Name:|Migraine", "Symptoms:|Headache in 50% of attacks", "Treatment:|"};
        // A level other than zero gets its row. The billable flag is set on this record too, yet
        // it has no row in the dialog.
        QTest::newRow("ICD level 3")
            << 1 << "J11" << "J11.1" << "ICD-10 Details" << "J11.1"
            << QStringList{"Code:|J11.1", "Description:|Influenza with fever", "Short Description:|Flu, fever",
                           "Level:|3"};
        // Zero counts as empty and loses its row; the short description was never set and is
        // absent for the same reason.
        QTest::newRow("ICD level 0 has no level row")
            << 1 << "J11" << "J11" << "ICD-10 Details" << "J11"
            << QStringList{"Code:|J11", "Description:|Influenza, virus not identified"};
        QTest::newRow("drug")
            << 2 << "metformin" << "Metformin" << "Drug Details" << "Metformin"
            << QStringList{"Name:|Metformin", "Generic Name:|Metformin hydrochloride",
                           "Classification:|Biguanide", "Indications:|Type 2 diabetes"};
        // Unset fields are left out altogether and leave no label behind, so one row remains.
        QTest::newRow("only the first field set")
            << 3 << "digoxin" << "Digoxin" << "Antidote Details" << "Digoxin"
            << QStringList{"Poison:|Digoxin"};
        // "%" is needed to bring this row up, as the analyte is an empty string and the category
        // is missing. The missing analyte row and the blank header both come from that empty first
        // field.
        QTest::newRow("normal value without analyte has an empty header")
            << 4 << "%" << "" << "Normal Value Details" << ""
            << QStringList{"Specimen:|Urine", "Alt Range:|none"};
    }

    // Follows the whole path from search to dialog: find the row, double-click it, and compare
    // what the dialog showed.
    void detail_dialog()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(int, tab);
        QFETCH(QString, search);
        QFETCH(QString, row);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        Fixture f(dialect);

        f.page->search_input->setText(search);
        QTableView *table = f.page.get()->*tabs[tab].table;
        const QModelIndex first = find_row(table, row);
        QVERIFY(first.isValid());
        // Any cell of the row opens the row's dialog, not only the first.
        const QModelIndex clicked = first.siblingAtColumn(table->model()->columnCount() - 1);
        QVERIFY(clicked.isValid());

        caliora::test::CapturedOutput output;
        // Emitting the signal directly avoids mouse positions and a visible window. The captured
        // copy is tested for presence first, because the comparisons below dereference it.
        const auto shown = caliora::test::capture_detail_dialog([&] { emit table->doubleClicked(clicked); });
        QVERIFY(shown);
        QCOMPARE(shown->title, title);
        QCOMPARE(shown->header, header);
        QCOMPARE(shown->rows, rows);
        QCOMPARE(shown->size, QSize(500, 600));
        QCOMPARE(shown->header_style,
                 QStringLiteral("font-size: 16px; font-weight: bold; color: #00a8ff; margin-bottom: 10px;"));
        QVERIFY(shown->top_level);
        // One double click must open one dialog; a doubled signal connection would show up here as
        // 2.
        QCOMPARE(shown->opened, 1);
        QCOMPARE(shown->result, int(QDialog::Accepted));
        QCOMPARE(output.err(), QString());
    }

    // The table can outlive the record it shows. A double click on such a row must be quiet: no
    // dialog and no reported error.
    void deleted_record_opens_nothing()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);

        f.page->search_input->setText(QStringLiteral("aspirin"));
        QAbstractItemModel *model = f.page->drug_table->model();
        // Points at the second column, so the key still has to be looked up in the first cell of
        // the row.
        const QModelIndex item = model->index(0, 1);
        QCOMPARE(cell_text(f.page->drug_table, 0, 1), QStringLiteral("Antiplatelet"));
        // Deletes the record behind the page's back, using the key the page itself stored. No
        // search follows, so the row stays on screen with a key that leads nowhere.
        f.session->delete_row(db::Drug::table(), model->index(0, 0).data(Qt::UserRole).toLongLong());
        f.session->commit();

        caliora::test::CapturedOutput output;
        const auto shown = caliora::test::capture_detail_dialog([&] { emit f.page->drug_table->doubleClicked(item); });
        QVERIFY(!shown);
        QCOMPARE(output.err(), QString());

        // A row whose first cell carries no key opens nothing either.
        QVERIFY(model->setData(model->index(0, 0), QVariant(), Qt::UserRole));
        // The same index is clicked again, now with the key in column 0 cleared, so the page has
        // no id to look up.
        QVERIFY(!caliora::test::capture_detail_dialog([&] { emit f.page->drug_table->doubleClicked(item); }));
    }

    // The tables are refilled one after another in tab order, so a failing drug query splits them:
    // two show the new search, three still show the old one.
    void search_failure()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        HealthToolsPage &page = *f.page;

        // Fills all five tables first. The sorted copies taken here are what the last three must
        // still show after the failure.
        page.search_input->setText(QStringLiteral("%"));
        const QStringList old_drugs = sorted(column_texts(page.drug_table));
        const QStringList old_antidotes = sorted(column_texts(page.antidote_table));
        const QStringList old_values = sorted(column_texts(page.normal_values_table));

        f.database.exec(QStringLiteral("DROP TABLE drugs"));
        {
            caliora::test::CapturedOutput output;
            page.search_input->setText(QStringLiteral("%flu"));
            // The report has to name the table, so a failure for some other reason does not pass
            // as the expected one.
            QVERIFY2(output.err().contains(QStringLiteral("drugs")), qPrintable(output.err()));
            // Refilled before the failing query; the rest keep the previous search's rows.
            QCOMPARE(column_texts(page.disease_table), QStringList{"Influenza"});
            QCOMPARE(sorted(column_texts(page.icd_table)), (QStringList{"J11", "J11.1"}));
            QCOMPARE(sorted(column_texts(page.drug_table)), old_drugs);
            // No poison contains "flu", so a refill would have emptied this table. Unchanged rows
            // show that the search stopped before reaching it.
            QCOMPARE(sorted(column_texts(page.antidote_table)), old_antidotes);
            QCOMPARE(sorted(column_texts(page.normal_values_table)), old_values);
        }

        // The failure leaves nothing behind in the session (on PostgreSQL no failed
        // transaction): the next keystroke searches again and succeeds once the table is back.
        f.database.create_tables();
        // The recreated table starts empty and the fixture's drugs are gone, which is why this new
        // record is the sole drug found below.
        db::Drug drug;
        drug.name = QStringLiteral("Oseltamivir");
        drug.indications = QStringLiteral("Influenza");
        f.session->add(drug);
        f.session->commit();
        caliora::test::CapturedOutput output;
        // The text has to differ from "%flu", since an unchanged text emits no change signal and
        // would start no search.
        page.search_input->setText(QStringLiteral("%fl"));
        QCOMPARE(output.err(), QString());
        QCOMPARE(column_texts(page.drug_table), QStringList{"Oseltamivir"});
        // Empty now, as no poison contains "fl": the search got past the drugs and reached the
        // later tables again.
        QCOMPARE(column_texts(page.antidote_table), QStringList());
    }

    // The tables show, row for row and cell for cell, what the old fill made of the query's
    // rows: every field list-formatted, the key on the first cell, in the query's order. On
    // SQLite with values that only another program writes (blobs, numbers) as well.
    void same_texts_as_the_query_data()
    {
        QTest::addColumn<QString>("text");
        // Mixes plain letters, wildcards, list brackets, a digit, non-ASCII capitals and outer
        // blanks. The text itself serves as the row name.
        for (const char *text : {"i", "in", "inf", "fever", "%", "_", "__", "j11_1", "50%", "e%a", "ärger", "Ä",
                                 "['", "1", " a "})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    // Runs the query a second time through the session and takes its rows as the expected content,
    // so no result is written out by hand.
    void same_texts_as_the_query()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        Fixture f(dialect);
        // SQLite stores a blob or a number in a text column as it is given, which PostgreSQL's
        // typed columns do not allow, so these rows exist for SQLite alone.
        if (dialect == Dialect::SQLite) {
            f.database.exec(QStringLiteral("INSERT INTO diseases (name, symptoms, treatment) "
                                           "VALUES (X'496E666C75', 7, '[1, 2.5, True]')"));
            f.database.exec(QStringLiteral("INSERT INTO drugs (name, indications) VALUES ('Blob', X'5B276127205D')"));
        }
        // Field names behind the visible columns, left to right, one list per tab. Their number
        // decides how many cells of each row are compared.
        const QStringList fields[] = {
            {"name", "symptoms", "treatment"},
            {"code", "description", "is_billable"},
            {"name", "classification", "indications"},
            {"poison", "antidotes"},
            {"analyte", "category", "specimen", "value_range", "sex_or_group"},
        };
        const caliora::stores::HealthDomain domains[] = {
            caliora::stores::HealthDomain::Diseases, caliora::stores::HealthDomain::Icd10Codes,
            caliora::stores::HealthDomain::Drugs, caliora::stores::HealthDomain::Antidotes,
            caliora::stores::HealthDomain::NormalValues};

        caliora::test::CapturedOutput output;
        f.page->search_input->setText(text);
        QCOMPARE(output.err(), QString());
        int shown = 0;
        for (int i = 0; i < 5; ++i) {
            const db::Table &table = caliora::stores::ReferenceStore::table_of(domains[i]);
            // Trimmed here because the page ignores outer blanks: " a " must give the rows of "a".
            // The rows are then compared by position, so the order of the query counts as well.
            const auto rows = f.session->search_values(
                table, caliora::stores::ReferenceStore::searched_columns(domains[i]), text.trimmed());
            QTableView *view = f.page.get()->*tabs[i].table;
            QCOMPARE(row_count(view), rows.size());
            for (int row = 0; row < rows.size(); ++row) {
                for (int column = 0; column < fields[i].size(); ++column) {
                    // The raw value goes through the same formatter as the page uses, with the
                    // column found by name in the table's definition and not by its place on
                    // screen.
                    QCOMPARE(cell_text(view, row, column),
                             caliora::format_list_data(rows[row][table.index_of(fields[i][column])]));
                }
                // Compares whole variants, so the key must be stored as a 64-bit integer and not
                // as text that merely looks the same.
                QCOMPARE(view->model()->index(row, 0).data(Qt::UserRole),
                         QVariant::fromValue(rows[row][table.index_of(QStringLiteral("id"))].toLongLong()));
            }
            shown += int(rows.size());
        }
        // Every text but one finds something, so no case compares only empty tables; SQLite
        // does not fold Ä, so "ärger" finds nothing there, as the query does not.
        if (dialect == Dialect::PostgreSQL || text != QStringLiteral("ärger"))
            QVERIFY(shown > 0);
    }

    // Uses the sample data that the program seeds in place of the fixture, so these expectations
    // change together with that data.
    void seeded_sample_rows()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        caliora::test::TestDatabase database(dialect);
        database.create_tables();
        // Seeding works on the engine and is done before the page's session is opened.
        db::seed_db(database.engine());
        db::Session session(database.engine());
        HealthToolsPage page(session);

        page.search_input->setText(QStringLiteral("diabetes"));
        QCOMPARE(column_texts(page.disease_table), QStringList{"Diabetes Mellitus"});
        QCOMPARE(column_texts(page.disease_table, 1), QStringList{"Increased thirst, frequent urination, fatigue"});
        QCOMPARE(column_texts(page.icd_table), QStringList{"E11.9"});
        QCOMPARE(column_texts(page.icd_table, 2), QStringList{"True"});
        QCOMPARE(column_texts(page.drug_table), QStringList{"Metformin"});
        QCOMPARE(column_texts(page.antidote_table), QStringList());

        page.search_input->setText(QStringLiteral("a"));
        // "Lisinopril" has no "a" in its name, so it is found through another searched column.
        QCOMPARE(sorted(column_texts(page.drug_table)), (QStringList{"Lisinopril", "Metformin"}));
        QCOMPARE(column_texts(page.antidote_table), QStringList{"Acetaminophen"});
        QCOMPARE(column_texts(page.antidote_table, 1), QStringList{"N-acetylcysteine"});
    }

    // A value that the formatter cannot handle stops the fill in the middle of a row. Fixed here
    // is the state this leaves: the cells already placed, no key, and the later tables as they
    // were.
    void formatter_failure_keeps_placed_cells()
    {
        CALIORA_ONLY_ON(Dialect::SQLite, "SQLite only: a formatter failure, the same on either");
        caliora::test::TestDatabase database(Dialect::SQLite);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        db::Disease broken;
        broken.name = QStringLiteral("Brucellosis");
        broken.symptoms = QStringLiteral("[{['a']: 1}]"); // reads, but a list cannot be a key
        session.add(broken);
        session.commit();
        HealthToolsPage page(session);

        // Gives the ICD table rows that "bru" would not find. If they are still there afterwards,
        // the fill stopped in the disease table.
        page.search_input->setText(QStringLiteral("j11"));
        const QStringList old_icd = sorted(column_texts(page.icd_table));
        QVERIFY(!old_icd.isEmpty());

        caliora::test::CapturedOutput output;
        page.search_input->setText(QStringLiteral("bru"));
        QVERIFY(!output.err().isEmpty());
        // The row being filled keeps its first cell; the later tables keep their old rows.
        QCOMPARE(row_count(page.disease_table), 1);
        QCOMPARE(cell_text(page.disease_table, 0, 0), QStringLiteral("Brucellosis"));
        // The name was placed before the symptoms failed. The treatment has no cell either,
        // although nothing is wrong with it, because the fill does not go on past the failure.
        QCOMPARE(cell_text(page.disease_table, 0, 1), QStringLiteral("<no cell>"));
        QCOMPARE(cell_text(page.disease_table, 0, 2), QStringLiteral("<no cell>"));
        QCOMPARE(sorted(column_texts(page.icd_table)), old_icd);

        // Searched again from the same rows (typed on, or after another search), the row
        // stops the fill again.
        for (const char *text : {"bruc", "j11", "brucellosis"}) {
            // A fresh capture per round, so a report from an earlier search cannot satisfy the
            // check of a later one.
            caliora::test::CapturedOutput again;
            page.search_input->setText(QString::fromUtf8(text));
            // Wrapped in a QByteArray to compare the characters; two plain char pointers would
            // compare their addresses. "j11" does not match the broken record, so that search must
            // run without a report.
            if (QByteArray(text) == "j11") {
                QCOMPARE(again.err(), QString());
                continue;
            }
            QVERIFY(!again.err().isEmpty());
            QCOMPARE(row_count(page.disease_table), 1);
            QCOMPARE(cell_text(page.disease_table, 0, 1), QStringLiteral("<no cell>"));
        }

        // The half-filled row carries no key (it is stored after the cells), so give it one:
        // the record's dialog cannot be built either, and none opens.
        const QModelIndex item = page.disease_table->model()->index(0, 0);
        QVERIFY(!item.data(Qt::UserRole).isValid());
        // With the key in place the double click reaches the record, and the same unreadable
        // symptoms then stop the dialog from being built. The failure is reported and not silent.
        QVERIFY(page.disease_table->model()->setData(item, broken.id.value(), Qt::UserRole));
        caliora::test::CapturedOutput detail_output;
        QVERIFY(!caliora::test::capture_detail_dialog([&] { emit page.disease_table->doubleClicked(item); }));
        QVERIFY(!detail_output.err().isEmpty());
    }

    // Another program's commit turns a shown row into one that cannot be formatted, and
    // back: the next search checks that row again rather than trusting what it knew of it.
    void row_changed_elsewhere_is_checked_again()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        caliora::test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        db::Disease disease;
        disease.name = QStringLiteral("Brucellosis");
        disease.symptoms = QStringLiteral("['Fever']");
        session.add(disease);
        session.commit();
        HealthToolsPage page(session);
        // Opens its own engine and session on the same database, so the page's session takes no
        // part in the change and has to notice it through its next query.
        const auto set_symptoms_elsewhere = [&](const QString &symptoms) {
            db::Engine engine(database.target());
            db::Session other(engine);
            other.execute(QStringLiteral("UPDATE diseases SET symptoms = ? WHERE id = ?"), {symptoms, *disease.id}, true);
            other.commit();
        };
        // Clears the field first, because setting "bru" over "bru" is no change and would run no
        // search. The blank text also empties the tables, so what is read afterwards comes from
        // the new search.
        const auto search = [&](const QString &text) {
            page.search_input->setText(QString());
            page.search_input->setText(text);
        };

        search(QStringLiteral("bru"));
        QCOMPARE(cell_text(page.disease_table, 0, 1), QStringLiteral("Fever"));

        // Same text as in the formatter failure test: it can be read, but not formatted. The row
        // is known to the page as good from the search before.
        set_symptoms_elsewhere(QStringLiteral("[{['a']: 1}]"));
        {
            caliora::test::CapturedOutput output;
            search(QStringLiteral("bru"));
            QVERIFY(!output.err().isEmpty());
            QCOMPARE(cell_text(page.disease_table, 0, 0), QStringLiteral("Brucellosis"));
            QCOMPARE(cell_text(page.disease_table, 0, 1), QStringLiteral("<no cell>"));
        }
        set_symptoms_elsewhere(QStringLiteral("['Chills']"));
        caliora::test::CapturedOutput output;
        // The way back matters as well: a row that failed once must show its repaired value and
        // report nothing.
        search(QStringLiteral("bru"));
        QCOMPARE(output.err(), QString());
        QCOMPARE(cell_text(page.disease_table, 0, 1), QStringLiteral("Chills"));
    }

    // Builds the dialog straight from a map, without page or query, to check its widgets and how
    // it closes.
    void dialog_layout()
    {
        CALIORA_NEEDS_NO_DATABASE();
        // Holds three kinds of empty value: zero, false and a null string. All three are in the
        // configuration below, yet none gets a row.
        QVariantMap record{{"name", "Influenza"}, {"symptoms", "['Fever', 'Cough']"}, {"level", 0},
                           {"is_billable", false}, {"icd_code", QString()}};
        // Pairs a label with a key of the record. The configuration picks the fields to show, so a
        // field not listed here has no label to appear under.
        const caliora::ui::FieldConfig config{{"Name", "name"}, {"Symptoms", "symptoms"}, {"Level", "level"},
                                              {"Billable", "is_billable"}, {"ICD Code", "icd_code"}};
        caliora::ui::GenericDetailDialog dialog(QStringLiteral("Disease Details"), record, config);

        QCOMPARE(caliora::test::detail_rows(dialog),
                 (QStringList{"Name:|Influenza", "Symptoms:|• Fever\n• Cough"}));
        QVERIFY(!dialog.parentWidget());
        QVERIFY(dialog.scroll_area->widgetResizable());
        QCOMPARE(dialog.scroll_area->frameShape(), QFrame::NoFrame);
        QCOMPARE(dialog.scroll_area->styleSheet(), QStringLiteral("background-color: transparent;"));
        QCOMPARE(dialog.scroll_area->widget()->styleSheet(), QStringLiteral("background-color: transparent;"));
        QCOMPARE(dialog.form_layout->labelAlignment(), Qt::AlignRight | Qt::AlignTop);
        QCOMPARE(dialog.button_box->standardButtons(), QDialogButtonBox::Close);

        // Form row 1 is "Symptoms", the second of the two rows that remain; the label and the
        // value are separate widgets in the same row.
        auto *key = qobject_cast<QLabel *>(dialog.form_layout->itemAt(1, QFormLayout::LabelRole)->widget());
        auto *value = qobject_cast<QLabel *>(dialog.form_layout->itemAt(1, QFormLayout::FieldRole)->widget());
        QCOMPARE(key->styleSheet(), QStringLiteral("color: #00a8ff; font-weight: bold; font-size: 14px;"));
        QCOMPARE(value->styleSheet(), QStringLiteral("color: #e0e0e0; font-size: 14px;"));
        QVERIFY(value->wordWrap());
        QCOMPARE(value->textInteractionFlags(), Qt::TextSelectableByMouse);
        QCOMPARE(value->textFormat(), Qt::AutoText);
        QCOMPARE(dialog.header_label->textFormat(), Qt::AutoText);

        // Run for real, the dialog is modal and Escape ends it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            // Queued before the dialog runs, because the call below blocks until it closes. The
            // zero timer fires inside the dialog's own event loop, where it can see the dialog as
            // the active modal window and send the key.
            QVERIFY(QApplication::activeModalWidget() == &dialog);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        caliora::ui::run_detail_dialog(dialog);
        QVERIFY(!dialog.isVisible());
        // Escape rejects a QDialog. The dialog is a local variable here, so its result can still
        // be read after it has closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

// Supplies the program's entry point for this test class. The moc output is included below it
// because a class with Q_OBJECT defined in a .cpp needs its generated code in the same translation
// unit.
CALIORA_TEST_MAIN(TestGuiHealthTools)
#include "test_gui_health_tools.moc"
