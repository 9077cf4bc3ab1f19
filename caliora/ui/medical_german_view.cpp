#include "ui/medical_german_view.h"

#include "ui/table_fill.h"
#include "utils/diagnostics.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace caliora::ui {

namespace {

struct ColumnConfig
{
    const char *header; // also the detail row's label
    QString db::MedicalGerman::*field;
    QHeaderView::ResizeMode mode;
};

const std::array<ColumnConfig, 4> columns{{
    {"German Term", &db::MedicalGerman::german_term, QHeaderView::ResizeToContents},
    {"English Term", &db::MedicalGerman::english_term, QHeaderView::ResizeToContents},
    {"German Definition", &db::MedicalGerman::german_definition, QHeaderView::Stretch},
    {"English Definition", &db::MedicalGerman::english_definition, QHeaderView::Stretch},
}};

} // namespace

MedicalGermanView::MedicalGermanView(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Medical German Dictionary"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #00a8ff;"));
    header->addWidget(title);
    header->addStretch();
    search_input = new QLineEdit;
    search_input->setPlaceholderText(QStringLiteral("Search terms or definitions..."));
    search_input->setFixedWidth(300);
    connect(search_input, &QLineEdit::textChanged, this, &MedicalGermanView::on_search_text_changed);
    header->addWidget(search_input);
    layout->addLayout(header);

    table = new QTableWidget;
    table->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto &column : columns)
        headers << QString::fromUtf8(column.header);
    table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < int(columns.size()); ++i)
        table->horizontalHeader()->setSectionResizeMode(i, columns[i].mode);
    table->setAlternatingRowColors(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(table, &QTableWidget::itemDoubleClicked, this, &MedicalGermanView::show_detail_view);
    layout->addWidget(table);

    search_timer = new QTimer(this);
    search_timer->setSingleShot(true);
    connect(search_timer, &QTimer::timeout, this, &MedicalGermanView::filter_data);

    // Not guarded: a database that fails here stops start-up.
    load_data();
}

void MedicalGermanView::load_data()
{
    all_data = session.all<db::MedicalGerman>();
    lower_case_all_data();
    update_table(all_data);
}

void MedicalGermanView::lower_case_all_data()
{
    // Lower-cased once rather than on every filter pass.
    lower_case_data.clear();
    lower_case_data.reserve(all_data.size());
    for (const auto &record : all_data) {
        auto &lowered = lower_case_data.emplace_back();
        static_assert(std::tuple_size_v<std::remove_reference_t<decltype(lowered)>>
                      == std::tuple_size_v<decltype(columns)>);
        for (std::size_t column = 0; column < columns.size(); ++column)
            lowered[column] = (record.*columns[column].field).toLower();
    }
}

void MedicalGermanView::update_table(const QList<db::MedicalGerman> &data)
{
    refill_table(table, int(data.size()), [&](int row) {
        const db::MedicalGerman &record = data[row];
        for (int column = 0; column < int(columns.size()); ++column)
            table->setItem(row, column, new QTableWidgetItem(record.*columns[column].field));
        table->item(row, 0)->setData(Qt::UserRole, QVariant::fromValue(record.id.value_or(0)));
    });
}

void MedicalGermanView::on_search_text_changed()
{
    // Restarts a running timer, so a burst of typing filters once after its last change.
    search_timer->start(300);
}

void MedicalGermanView::filter_data()
{
    // Unicode lower-casing, not case folding (ß stays apart from ss), and a plain
    // substring test: "%" and "_" are ordinary characters here.
    const QString text = search_input->text().toLower().trimmed();
    if (text.isEmpty()) {
        update_table(all_data);
        return;
    }
    if (lower_case_data.size() != all_data.size())
        lower_case_all_data();
    QList<db::MedicalGerman> matches;
    for (qsizetype i = 0; i < all_data.size(); ++i) {
        for (const QString &value : lower_case_data[i]) {
            if (!value.isEmpty() && value.contains(text)) {
                matches.append(all_data[i]);
                break;
            }
        }
    }
    update_table(matches);
}

void MedicalGermanView::show_detail_view(QTableWidgetItem *item)
{
    const std::optional<qint64> id = record_id_of_row(item);
    if (!id)
        return;
    try {
        const auto record = session.get<db::MedicalGerman>(*id);
        if (!record)
            return; // deleted since the page read its records
        MedicalGermanDetailDialog dialog(*record);
        run_detail_dialog(dialog);
    } catch (const std::exception &error) {
        print_error(error_text(error));
    }
}

MedicalGermanDetailDialog::MedicalGermanDetailDialog(const db::MedicalGerman &data_obj)
    : DetailDialog(QStringLiteral("Medical German Term Details"), QSize(500, 400), data_obj.german_term,
                   QString::fromLatin1(header_style_large))
{
    for (const auto &column : columns) {
        const QString &value = data_obj.*column.field;
        if (!value.isEmpty())
            add_row(QString::fromUtf8(column.header), value);
    }
}

} // namespace caliora::ui
