#include "ui/notes_view.h"

namespace caliora::ui {

NotesPage::NotesPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
}

} // namespace caliora::ui
