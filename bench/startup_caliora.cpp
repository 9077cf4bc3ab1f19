// The program's own start-up (ui/startup.h) with one addition: once the main window is on
// screen and the event loop idle, it prints the moment, and again once the pages built
// after the first paint are all there; then it quits (bench/ready_probe.h).

#include "database/data_store.h"
#include "database/records.h"
#include "ready_probe.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "utils/diagnostics.h"
#include "utils/shipped_database.h"

#include <exception>

int main(int argc, char *argv[])
{
    // As main() does; a benchmark bundle already holds its database, so nothing is placed.
    caliora::place_shipped_database_for_bundle();
    int status = 1;
    try {
        status = caliora::ui::run_application(
            argc, argv, [](caliora::ui::MainWindow &window) {
                caliora::bench::report_when_idle(window, [&window] { return window.all_pages_built(); });
            });
    } catch (const std::exception &error) {
        caliora::print_error(caliora::error_text(error));
        status = 1;
    }
    caliora::db::engine.reset();
    return status;
}
