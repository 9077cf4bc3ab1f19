#pragma once

// The system's print dialog behind a seam for tests, as ui/dialogs does for message boxes
// and file dialogs.

class QPrinter;
class QString;
class QWidget;

namespace caliora::ui::printing {

// Shows the print dialog for `printer`; true when the user chose to print, the printer
// then set up as they chose.
bool ask_to_print(QWidget *parent, QPrinter &printer);

// Test seam. In test mode no dialog shows: a call takes the next queued file, and the
// printer prints into it as a PDF; with none queued the dialog counts as cancelled.
void set_test_mode(bool enabled);
void set_next_pdf_file(const QString &path);
// How many times the dialog was asked for since the last call.
int take_asked_count();
void reset();

} // namespace caliora::ui::printing
