#include "ui/medical_abbr_view.h"

#include "ui/keyboard.h"

#include <QLineEdit>
#include <QTableWidget>

namespace caliora::ui {

namespace {

using Page = RecordListPage<db::MedicalAbbreviation>;

// The cells carry no key: the page has no detail dialog.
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

} // namespace caliora::ui
