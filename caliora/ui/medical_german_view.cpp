/*
 * Sets up a searchable dictionary table and a dialog for one term, both driven by the same column
 * list. The page hands that list to its base class, which builds the widgets; a double click then
 * leads from the cell to a record id, to a new read of the record, to the dialog. A column added
 * to the list therefore appears in table and dialog alike.
 */
#include "ui/medical_german_view.h"

#include "ui/keyboard.h"

#include <QLineEdit>
#include <QTableView>

namespace caliora::ui {

namespace {

using Page = RecordListPage<db::MedicalGerman>;

// The headers are also the labels of the detail dialog's rows.
const Page::Layout dictionary_page{
    "Medical German Dictionary",
    "Search terms or definitions...",
    {{"German Term", &db::MedicalGerman::german_term, QHeaderView::ResizeToContents},
     {"English Term", &db::MedicalGerman::english_term, QHeaderView::ResizeToContents},
     {"German Definition", &db::MedicalGerman::german_definition, QHeaderView::Stretch},
     {"English Definition", &db::MedicalGerman::english_definition, QHeaderView::Stretch}},
    true,
    &stores::ReferenceStore::german_terms,
};

} // namespace

MedicalGermanView::MedicalGermanView(db::Session &session, QWidget *parent)
    : RecordListPage(session, dictionary_page, parent)
{
    // The base constructor has already created search_input and table; the body only adds to them.
    setup_search_field(search_input, QStringLiteral("Search German terms"));
    table->setAccessibleName(QStringLiteral("German terms"));
    connect(table, &QTableView::doubleClicked, this, &MedicalGermanView::show_detail_view);
    open_current_row_on_return(table);
}

void MedicalGermanView::show_detail_view(const QModelIndex &cell)
{
    if (const std::optional<qint64> id = record_id_of_row(cell))
        show_record(*id);
}

bool MedicalGermanView::show_record(qint64 id)
{
    return open_record(
        id, [&](qint64 key) { return store.find<db::MedicalGerman>(key); },
        [id](const db::MedicalGerman &record) {
            // The dialog lives on the stack, so it is gone once run_record_dialog returns.
            MedicalGermanDetailDialog dialog(record);
            run_record_dialog(dialog, {ItemKind::GermanTerm, QString::number(id)});
        });
}

MedicalGermanDetailDialog::MedicalGermanDetailDialog(const db::MedicalGerman &data_obj)
    : DetailDialog(QStringLiteral("Medical German Term Details"), QSize(500, 400), data_obj.german_term,
                   QString::fromLatin1(header_style_large))
{
    // Rows follow the table's column order. A term stored without its two definitions gets just
    // two rows, one per language.
    for (const auto &column : dictionary_page.columns) {
        const QString &value = data_obj.*column.field;
        if (!value.isEmpty())
            add_row(QString::fromUtf8(column.header), value);
    }
}

} // namespace caliora::ui
