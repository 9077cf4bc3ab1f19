#include "ui/medical_abbr_view.h"

namespace caliora::ui {

MedicalAbbrView::MedicalAbbrView(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
