#include "ui/medical_german_view.h"

namespace caliora::ui {

MedicalGermanView::MedicalGermanView(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
