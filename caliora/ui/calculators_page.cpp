#include "ui/calculators_page.h"

namespace caliora::ui {

CalculatorsPage::CalculatorsPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
