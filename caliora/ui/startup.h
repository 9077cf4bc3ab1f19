#pragma once

// The start-up sequence of the program, shared by main() and the start-up benchmark so
// that both run the very same steps.

#include <functional>

namespace caliora::ui {

class MainWindow;

// Brings up the data store from the settings store, creates the Qt application with the
// process's arguments, applies the style sheet, creates missing tables, opens the one
// database session, builds and shows the main window and runs the event loop. Returns
// the loop's return code. An error while building (a style sheet that cannot be read, a
// page whose first query fails, an engine that cannot be made) leaves as an exception.
//
// `on_shown`, when given, is called with the shown window just before the event loop runs.
int run_application(int &argc, char **argv,
                    const std::function<void(MainWindow &window)> &on_shown = {});

} // namespace caliora::ui
