#include "ui/health_tools_view.h"

#include "ui/keyboard.h"
#include "ui/page_header.h"
#include "ui/row_number_header.h"
#include "utils/diagnostics.h"
#include "utils/ui_utils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace caliora::ui {

namespace {

// One tab of the page: what its table shows and searches, and how its records' detail
// dialog looks.
struct TabConfig
{
    QString title;
    QTableView *HealthToolsPage::*table;
    stores::HealthDomain domain;
    ItemKind item_kind; // of its records among the favourites and recent items
    FieldConfig columns; // (header, field)
    QString detail_title;
    FieldConfig detail_rows; // (label, field); the first field is the dialog's header
    QStringList fields;      // the fields of `columns`, as the store is asked for them

    TabConfig(QString title, QTableView *HealthToolsPage::*table, stores::HealthDomain domain, ItemKind item_kind,
              FieldConfig columns, QString detail_title, FieldConfig detail_rows)
        : title(std::move(title))
        , table(table)
        , domain(domain)
        , item_kind(item_kind)
        , columns(std::move(columns))
        , detail_title(std::move(detail_title))
        , detail_rows(std::move(detail_rows))
    {
        for (const auto &column : this->columns)
            fields << column.second;
    }
};

FieldConfig pairs(std::initializer_list<std::pair<const char *, const char *>> items)
{
    FieldConfig config;
    for (const auto &[label, field] : items)
        config.append({QString::fromUtf8(label), QString::fromUtf8(field)});
    return config;
}

const std::array<TabConfig, 5> &tab_configs()
{
    static const std::array<TabConfig, 5> configs{{
        {QStringLiteral("Diseases"), &HealthToolsPage::disease_table, stores::HealthDomain::Diseases, ItemKind::Disease,
         pairs({{"Name", "name"}, {"Symptoms", "symptoms"}, {"Treatment", "treatment"}}),
         QStringLiteral("Disease Details"),
         pairs({{"Name", "name"},
                {"Generic Name", "generic_name"},
                {"Symptoms", "symptoms"},
                {"Treatment", "treatment"},
                {"ICD Code", "icd_code"},
                {"Causes", "causes"}})},
        {QStringLiteral("ICD-10"), &HealthToolsPage::icd_table, stores::HealthDomain::Icd10Codes, ItemKind::Icd10Code,
         pairs({{"Code", "code"}, {"Description", "description"}, {"Billable", "is_billable"}}),
         QStringLiteral("ICD-10 Details"),
         pairs({{"Code", "code"},
                {"Description", "description"},
                {"Short Description", "short_description"},
                {"Level", "level"}})},
        {QStringLiteral("Drugs"), &HealthToolsPage::drug_table, stores::HealthDomain::Drugs, ItemKind::Drug,
         pairs({{"Name", "name"}, {"Classification", "classification"}, {"Indications", "indications"}}),
         QStringLiteral("Drug Details"),
         pairs({{"Name", "name"},
                {"Generic Name", "generic_name"},
                {"Classification", "classification"},
                {"Indications", "indications"},
                {"Description", "description"}})},
        {QStringLiteral("Antidotes"), &HealthToolsPage::antidote_table, stores::HealthDomain::Antidotes, ItemKind::Antidote,
         pairs({{"Poison", "poison"}, {"Antidote", "antidotes"}}),
         QStringLiteral("Antidote Details"),
         pairs({{"Poison", "poison"}, {"Antidotes", "antidotes"}, {"Details", "details"}})},
        {QStringLiteral("Normal Values"), &HealthToolsPage::normal_values_table,
         stores::HealthDomain::NormalValues, ItemKind::NormalValue,
         pairs({{"Test", "analyte"},
                {"Category", "category"},
                {"Specimen", "specimen"},
                {"Range", "value_range"},
                {"Group", "sex_or_group"}}),
         QStringLiteral("Normal Value Details"),
         pairs({{"Analyte", "analyte"},
                {"Category", "category"},
                {"Specimen", "specimen"},
                {"Range", "value_range"},
                {"Alt Range", "alt_range"},
                {"Group", "sex_or_group"},
                {"Age", "age_or_phase"},
                {"Condition", "medical_condition"},
                {"Notes", "notes"}})},
    }};
    return configs;
}

enum TabIndex { DiseaseTab, Icd10Tab, DrugTab, AntidoteTab, NormalValuesTab };

// Whether a column's value may fail to format, kept by row of the rows a search answers
// from. Those rows stay the same from keystroke to keystroke while the table is unchanged,
// and a one-letter search shows most of them: each value is then looked at once, not at
// every keystroke.
class FormatRisk
{
public:
    explicit FormatRisk(qsizetype field)
        : m_field(field)
    {
    }

    bool operator()(const stores::ReferenceRows &rows, qsizetype row)
    {
        use_source(rows);
        return risky(rows, row);
    }

    // Whether any row of `rows` may fail: one pass, instead of a call per row.
    bool any(const stores::ReferenceRows &rows)
    {
        if (rows.isEmpty()) // keeps what is known of the last rows for the next search
            return false;
        use_source(rows);
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (risky(rows, row))
                return true;
        }
        return false;
    }

private:
    void use_source(const stores::ReferenceRows &rows)
    {
        if (rows.same_source(m_source))
            return;
        // Rows another program's commit replaced in the copy are checked again; the others
        // hold the values they were checked with.
        if (const auto replaced = rows.replaced_since(m_source)) {
            for (const qsizetype row : *replaced)
                m_known[std::size_t(row)] = Unknown;
        } else {
            m_known.assign(std::size_t(rows.source_size()), Unknown);
        }
        m_source = rows;
    }

    bool risky(const stores::ReferenceRows &rows, qsizetype row)
    {
        signed char &known = m_known[std::size_t(rows.source_row(row))];
        if (known == Unknown)
            known = format_list_data_may_throw(rows.value(row, m_field)) ? 1 : 0;
        return known == 1;
    }

    static constexpr signed char Unknown = -1;
    qsizetype m_field;
    stores::ReferenceRows m_source; // keeps the rows alive, so their identity is not reused
    std::vector<signed char> m_known;
};

// The columns of a tab's table: its fields in order, each list-formatted in comma mode.
QList<HealthToolsModel::Column> model_columns(const TabConfig &config)
{
    QList<HealthToolsModel::Column> columns;
    for (qsizetype field = 0; field < config.columns.size(); ++field) {
        auto risk = std::make_shared<FormatRisk>(field);
        columns.append({config.columns[field].first,
                        [field](const stores::ReferenceRows &rows, qsizetype row) { return rows.value(row, field); },
                        [](const QVariant &value) { return format_list_data(value); },
                        [risk](const stores::ReferenceRows &rows, qsizetype row) { return (*risk)(rows, row); },
                        [risk](const stores::ReferenceRows &rows) { return risk->any(rows); }});
    }
    return columns;
}

// A stored value that gets no detail row: missing, empty text, numeric zero or false.
bool is_empty_value(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() == 0;
    case QMetaType::Double:
        return value.toDouble() == 0.0;
    case QMetaType::QString:
        return value.toString().isEmpty();
    default:
        return false;
    }
}

} // namespace

HealthToolsPage::HealthToolsPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
    , store(session)
{
    auto *layout = new QVBoxLayout(this);

    const SearchRow search = add_search_header(layout, QStringLiteral("Health Tools & Insights"),
                                               QStringLiteral("Search diseases, drugs, ICD-10 codes, antidotes..."));
    search_input = search.input;
    search_btn = search.button;
    setup_search_field(search_input, QStringLiteral("Search health tools"));

    tabs = new QTabWidget;
    layout->addWidget(tabs);
    init_disease_tab();
    init_icd10_tab();
    init_drug_tab();
    init_antidote_tab();
    init_normal_values_tab();

    connect(search_input, &QLineEdit::textChanged, this, &HealthToolsPage::handle_search);
}

void HealthToolsPage::init_disease_tab() { init_tab(DiseaseTab); }
void HealthToolsPage::init_icd10_tab() { init_tab(Icd10Tab); }
void HealthToolsPage::init_drug_tab() { init_tab(DrugTab); }
void HealthToolsPage::init_antidote_tab() { init_tab(AntidoteTab); }
void HealthToolsPage::init_normal_values_tab() { init_tab(NormalValuesTab); }

void HealthToolsPage::init_tab(int index)
{
    const TabConfig &config = tab_configs()[index];
    auto *table = new QTableView;
    new RowNumberHeader(table);
    table->setModel(new HealthToolsModel(
        model_columns(config),
        [](const stores::ReferenceRows &rows, qsizetype row) { return QVariant::fromValue(rows.id(row)); }, table));
    table->setAccessibleName(config.title); // what the tab holds
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(table, &QTableView::doubleClicked, this, &HealthToolsPage::show_detail_view);
    open_current_row_on_return(table);
    this->*config.table = table;
    tabs->addTab(table, config.title);
}

void HealthToolsPage::handle_search()
{
    const QString text = search_input->text().trimmed();
    if (text.isEmpty()) {
        clear_tables();
        return;
    }
    try {
        // Each table is refilled before the next query runs, so a failure part-way keeps
        // the tables already refilled and leaves the rest as they were.
        for (const TabConfig &config : tab_configs()) {
            const auto rows = store.search(config.domain, text, config.fields);
            if (!rows.ok()) {
                print_error(rows.error());
                return;
            }
            update_table(this->*config.table, *rows);
        }
    } catch (const std::exception &error) {
        print_error(error_text(error));
    }
}

void HealthToolsPage::update_table(QTableView *table, const stores::ReferenceRows &data)
{
    static_cast<HealthToolsModel *>(table->model())->set_rows(data);
}

void HealthToolsPage::clear_tables()
{
    for (const TabConfig &config : tab_configs())
        update_table(this->*config.table, {});
}

void HealthToolsPage::show_detail_view(const QModelIndex &cell)
{
    for (const TabConfig &config : tab_configs()) {
        if (cell.isValid() && (this->*config.table)->model() == cell.model()) {
            if (const std::optional<qint64> id = record_id_of_row(cell))
                show_record(config.domain, *id);
            return;
        }
    }
}

bool HealthToolsPage::show_record(stores::HealthDomain domain, qint64 id)
{
    const auto config = std::find_if(tab_configs().begin(), tab_configs().end(),
                                     [domain](const TabConfig &candidate) { return candidate.domain == domain; });
    return open_record(
        id, [&](qint64 key) { return store.find_values(domain, key); },
        [&](const QVariantMap &record) {
            GenericDetailDialog dialog(config->detail_title, record, config->detail_rows);
            run_record_dialog(dialog, {config->item_kind, QString::number(id)});
        });
}

GenericDetailDialog::GenericDetailDialog(const QString &title, const QVariantMap &data_obj,
                                         const FieldConfig &field_config)
    : DetailDialog(title, QSize(500, 600),
                   field_config.isEmpty() ? QString() : data_obj.value(field_config.first().second).toString(),
                   QString::fromLatin1(header_style_medium))
{
    for (const auto &[label, field] : field_config) {
        const QVariant value = data_obj.value(field);
        // The test is on the stored value: a literal such as [] that formats to nothing
        // still gets its (empty) row.
        if (!is_empty_value(value))
            add_row(label, format_list_data(value, QStringLiteral("bullet")));
    }
}

} // namespace caliora::ui
