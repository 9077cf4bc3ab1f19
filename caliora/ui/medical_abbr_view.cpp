#include "ui/medical_abbr_view.h"

#include "ui/keyboard.h"

#include <QLineEdit>
#include <QTableView>

namespace caliora::ui {

namespace {

using Page = RecordListPage<db::MedicalAbbreviation>;

// The cells carry no key and a double-click does nothing: the page is a plain list. The
// detail dialog is reached from the quick search and the favourites only.
const Page::Layout abbreviations_page{
    "Medical Terms & Abbreviations",
    "Search abbreviations or terms...",
    {{"Abbreviation", &db::MedicalAbbreviation::abbreviation, QHeaderView::ResizeToContents},
     {"Full Term", &db::MedicalAbbreviation::term, QHeaderView::Stretch}},
    false,
    &stores::ReferenceStore::abbreviations,
};

} // namespace

MedicalAbbrView::MedicalAbbrView(db::Session &session, QWidget *parent)
    : RecordListPage(session, abbreviations_page, parent)
{
    setup_search_field(search_input, QStringLiteral("Search abbreviations"));
    table->setAccessibleName(QStringLiteral("Abbreviations"));
}

bool MedicalAbbrView::show_record(qint64 id)
{
    return open_record(
        id, [&](qint64 key) { return store.find<db::MedicalAbbreviation>(key); },
        [id](const db::MedicalAbbreviation &record) {
            MedicalAbbrDetailDialog dialog(record);
            run_record_dialog(dialog, {ItemKind::Abbreviation, QString::number(id)});
        });
}

// The abbreviation is the header; the full term its one row.
MedicalAbbrDetailDialog::MedicalAbbrDetailDialog(const db::MedicalAbbreviation &record)
    : DetailDialog(QStringLiteral("Abbreviation Details"), QSize(500, 300), record.abbreviation,
                   QString::fromLatin1(header_style_large))
{
    for (const auto &column : abbreviations_page.columns) {
        const QString &value = record.*column.field;
        if (!value.isEmpty() && column.field != &db::MedicalAbbreviation::abbreviation)
            add_row(QString::fromUtf8(column.header), value);
    }
}

} // namespace caliora::ui
