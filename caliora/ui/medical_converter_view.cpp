#include "ui/medical_converter_view.h"

namespace caliora::ui {

MedicalConverterView::MedicalConverterView(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
