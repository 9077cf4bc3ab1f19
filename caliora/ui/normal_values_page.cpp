/*
 * Shows laboratory ranges in a table whose search runs in the store, and opens one range in a
 * dialog. The constructor builds the widgets, the model and the connections, then loads the first
 * rows itself; from then on each change of the search text runs a new query and hands its result
 * to the model. Two constant tables drive the display, one for the list columns and one for the
 * dialog rows, where fields merged in the list stand apart.
 */
#include "ui/normal_values_page.h"

#include "ui/keyboard.h"
#include "ui/page_header.h"
#include "ui/row_number_header.h"
#include "ui/text_size_delegate.h"
#include "utils/diagnostics.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace caliora::ui {

namespace {

// Declared ahead because the column table below takes their addresses.
QString group_text(const db::MedicalNormalRange &record);
QString conditions_text(const db::MedicalNormalRange &record);

// One list column. Its text is a plain function pointer, so a lambda used here must capture
// nothing.
struct ColumnConfig
{
    const char *header;
    QHeaderView::ResizeMode mode;
    QString (*text)(const db::MedicalNormalRange &record); // as stored, empty when missing
};

// The position here is the column number: the model's columns and the resize modes are both set by
// walking this array in order.
const std::array<ColumnConfig, 6> columns{{
    {"Test", QHeaderView::ResizeToContents, [](const db::MedicalNormalRange &r) { return r.analyte; }},
    {"Category", QHeaderView::ResizeToContents, [](const db::MedicalNormalRange &r) { return r.category; }},
    {"Specimen", QHeaderView::ResizeToContents, [](const db::MedicalNormalRange &r) { return r.specimen; }},
    {"Range", QHeaderView::Stretch, [](const db::MedicalNormalRange &r) { return r.value_range; }},
    {"Group", QHeaderView::ResizeToContents, group_text},
    {"Conditions/Notes", QHeaderView::Stretch, conditions_text},
}};

struct DetailRowConfig
{
    const char *label;
    QString db::MedicalNormalRange::*field;
};

// The analyte is the header only; it has no row of its own.
const std::array<DetailRowConfig, 8> detail_rows{{
    {"Category", &db::MedicalNormalRange::category},
    {"Specimen", &db::MedicalNormalRange::specimen},
    {"Normal Range", &db::MedicalNormalRange::value_range},
    {"Alt Range", &db::MedicalNormalRange::alt_range},
    {"Sex / Group", &db::MedicalNormalRange::sex_or_group},
    {"Age / Phase", &db::MedicalNormalRange::age_or_phase},
    {"Condition", &db::MedicalNormalRange::medical_condition},
    {"Notes", &db::MedicalNormalRange::notes},
}};

// Joins group and age for one cell: "Female" with "Adult" gives "Female / Adult", and "Female"
// with no age stays "Female".
QString group_text(const db::MedicalNormalRange &record)
{
    QString text = record.sex_or_group;
    if (!record.age_or_phase.isEmpty())
        text += QStringLiteral(" / ") + record.age_or_phase;
    return text;
}

// Collects the parts that are present, so the separator stands only between two of them: condition
// "Fasting" and note "Morning" give "Condition: Fasting; Morning", a note by itself gives
// "Morning", and neither gives an empty text.
QString conditions_text(const db::MedicalNormalRange &record)
{
    QStringList parts;
    if (!record.medical_condition.isEmpty())
        parts << QStringLiteral("Condition: ") + record.medical_condition;
    if (!record.notes.isEmpty())
        parts << record.notes;
    return parts.join(QStringLiteral("; "));
}

QList<NormalValuesModel::Column> model_columns()
{
    QList<NormalValuesModel::Column> list;
    for (const ColumnConfig &column : columns) {
        list.append({QString::fromUtf8(column.header),
                     [text = column.text](const QList<db::MedicalNormalRange> &rows, qsizetype row) {
                         return QVariant(text(rows[row]));
                     }});
    }
    return list;
}

} // namespace

NormalValuesPage::NormalValuesPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
    , store(session)
{
    auto *layout = new QVBoxLayout(this);

    const SearchRow search = add_search_header(layout, QStringLiteral("Medical Normal Values Reference"),
                                               QStringLiteral("Search tests, categories, groups..."));
    search_input = search.input;
    search_btn = search.button;
    setup_search_field(search_input, QStringLiteral("Search normal values"));

    table = new QTableView;
    new RowNumberHeader(table);
    table->setAccessibleName(QStringLiteral("Normal values"));
    // The table owns the model as its parent. The second function supplies the record id behind a
    // row, 0 for a record without one.
    table->setModel(new NormalValuesModel(
        model_columns(),
        [](const QList<db::MedicalNormalRange> &rows, qsizetype row) {
            return QVariant::fromValue(rows[row].id.value_or(0));
        },
        table));
    // Four columns are sized to their contents, measured again after every search.
    new TextSizeDelegate(table);
    // Needs the model in place: a header takes a mode per section only for sections it already
    // has.
    for (int i = 0; i < int(columns.size()); ++i)
        table->horizontalHeader()->setSectionResizeMode(i, columns[i].mode);
    connect(table, &QTableView::doubleClicked, this, &NormalValuesPage::show_detail_view);
    open_current_row_on_return(table);
    layout->addWidget(table);

    connect(search_input, &QLineEdit::textChanged, this, &NormalValuesPage::handle_search);

    // Not guarded: a database that fails here stops start-up. An empty text is searched
    // like any other: "%%" lists every row with a value in one of the four columns.
    update_table(stores::value_or_throw(store.normal_values(search_input->text().trimmed())));
}

void NormalValuesPage::handle_search()
{
    // Outer spaces are dropped, so " sodium " runs the same search as "sodium".
    const auto ranges = store.normal_values(search_input->text().trimmed());
    if (!ranges.ok()) {
        print_error(ranges.error());
        return;
    }
    update_table(*ranges);
}

// The cast holds because the constructor puts a NormalValuesModel straight on the table, with no
// proxy in between.
void NormalValuesPage::update_table(const QList<db::MedicalNormalRange> &data)
{
    static_cast<NormalValuesModel *>(table->model())->set_rows(data);
}

void NormalValuesPage::show_detail_view(const QModelIndex &cell)
{
    if (const std::optional<qint64> id = record_id_of_row(cell))
        show_record(*id);
}

bool NormalValuesPage::show_record(qint64 id)
{
    // Reads by id rather than using the row's data, so the dialog shows the record as it is now.
    return open_record(
        id, [&](qint64 key) { return store.find<db::MedicalNormalRange>(key); },
        [id](const db::MedicalNormalRange &record) {
            NormalValuesDetailDialog dialog(record);
            run_record_dialog(dialog, {ItemKind::NormalValue, QString::number(id)});
        });
}

NormalValuesDetailDialog::NormalValuesDetailDialog(const db::MedicalNormalRange &data)
    : DetailDialog(QStringLiteral("Normal Value Details"), QSize(500, 600), data.analyte,
                   QString::fromLatin1(header_style_medium))
{
    // Empty fields are left out, so there can be anything from no row to eight.
    for (const auto &row : detail_rows) {
        const QString &value = data.*row.field;
        if (!value.isEmpty())
            add_row(QString::fromUtf8(row.label), value);
    }
}

} // namespace caliora::ui
