#include "ui/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QQueue>
#include <QString>

#include <utility>

namespace caliora::ui::printing {

namespace {

struct TestState
{
    bool enabled = false;
    QQueue<QString> files;
    int asked = 0;
};

TestState &state()
{
    static TestState s;
    return s;
}

} // namespace

bool ask_to_print(QWidget *parent, QPrinter &printer)
{
    if (state().enabled) {
        ++state().asked;
        if (state().files.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(state().files.dequeue());
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void set_test_mode(bool enabled)
{
    state().enabled = enabled;
}

void set_next_pdf_file(const QString &path)
{
    state().files.enqueue(path);
}

int take_asked_count()
{
    return std::exchange(state().asked, 0);
}

void reset()
{
    state().files.clear();
    state().asked = 0;
}

} // namespace caliora::ui::printing
