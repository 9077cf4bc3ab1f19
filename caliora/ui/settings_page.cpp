#include "ui/settings_page.h"

namespace caliora::ui {

SettingsPage::SettingsPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
