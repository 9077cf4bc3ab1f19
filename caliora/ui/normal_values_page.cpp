#include "ui/normal_values_page.h"

#include "ui/keyboard.h"
#include "ui/page_header.h"
#include "ui/table_fill.h"
#include "utils/diagnostics.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace caliora::ui {

namespace {

struct ColumnConfig
{
    const char *header;
    QHeaderView::ResizeMode mode;
};

constexpr std::array<ColumnConfig, 6> columns{{
    {"Test", QHeaderView::ResizeToContents},
    {"Category", QHeaderView::ResizeToContents},
    {"Specimen", QHeaderView::ResizeToContents},
    {"Range", QHeaderView::Stretch},
    {"Group", QHeaderView::ResizeToContents},
    {"Conditions/Notes", QHeaderView::Stretch},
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

QString group_text(const db::MedicalNormalRange &record)
{
    QString text = record.sex_or_group;
    if (!record.age_or_phase.isEmpty())
        text += QStringLiteral(" / ") + record.age_or_phase;
    return text;
}

QString conditions_text(const db::MedicalNormalRange &record)
{
    QStringList parts;
    if (!record.medical_condition.isEmpty())
        parts << QStringLiteral("Condition: ") + record.medical_condition;
    if (!record.notes.isEmpty())
        parts << record.notes;
    return parts.join(QStringLiteral("; "));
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

    table = new QTableWidget;
    table->setAccessibleName(QStringLiteral("Normal values"));
    table->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto &column : columns)
        headers << QString::fromUtf8(column.header);
    table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < int(columns.size()); ++i)
        table->horizontalHeader()->setSectionResizeMode(i, columns[i].mode);
    connect(table, &QTableWidget::itemDoubleClicked, this, &NormalValuesPage::show_detail_view);
    open_current_row_on_return(table);
    layout->addWidget(table);

    connect(search_input, &QLineEdit::textChanged, this, &NormalValuesPage::handle_search);

    // Not guarded: a database that fails here stops start-up. An empty text is searched
    // like any other: "%%" lists every row with a value in one of the four columns.
    update_table(stores::value_or_throw(store.normal_values(search_input->text().trimmed())));
}

void NormalValuesPage::handle_search()
{
    const auto ranges = store.normal_values(search_input->text().trimmed());
    if (!ranges.ok()) {
        print_error(ranges.error());
        return;
    }
    update_table(*ranges);
}

void NormalValuesPage::update_table(const QList<db::MedicalNormalRange> &data)
{
    refill_table(table, int(data.size()), [&](int row) {
        const db::MedicalNormalRange &record = data[row];
        const QString cells[] = {record.analyte,     record.category,    record.specimen,
                                 record.value_range, group_text(record), conditions_text(record)};
        for (int column = 0; column < int(std::size(cells)); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        table->item(row, 0)->setData(Qt::UserRole, QVariant::fromValue(record.id.value_or(0)));
    });
}

void NormalValuesPage::show_detail_view(QTableWidgetItem *item)
{
    open_record_dialog(
        item, [&](qint64 id) { return store.find<db::MedicalNormalRange>(id); },
        [](const db::MedicalNormalRange &record) {
            NormalValuesDetailDialog dialog(record);
            run_detail_dialog(dialog);
        });
}

NormalValuesDetailDialog::NormalValuesDetailDialog(const db::MedicalNormalRange &data)
    : DetailDialog(QStringLiteral("Normal Value Details"), QSize(500, 600), data.analyte,
                   QString::fromLatin1(header_style_medium))
{
    for (const auto &row : detail_rows) {
        const QString &value = data.*row.field;
        if (!value.isEmpty())
            add_row(QString::fromUtf8(row.label), value);
    }
}

} // namespace caliora::ui
