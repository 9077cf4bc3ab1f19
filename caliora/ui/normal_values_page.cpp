#include "ui/normal_values_page.h"

namespace caliora::ui {

NormalValuesPage::NormalValuesPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
