#include "ui/dashboard.h"

namespace caliora::ui {

DashboardPage::DashboardPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
