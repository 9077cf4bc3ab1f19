#include "ui/health_tools_view.h"

namespace caliora::ui {

HealthToolsPage::HealthToolsPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
