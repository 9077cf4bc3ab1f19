// The yardstick for start-up: a Qt Widgets window that does nothing, at the main window's
// size, timed the same way as the program (bench/ready_probe.h).

#include "ready_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    caliora::bench::report_when_idle(window);
    return app.exec();
}
