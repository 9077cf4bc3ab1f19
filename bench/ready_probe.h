#pragma once

// Marks the moment a freshly started program has its window on screen and nothing left
// to do, for the start-up benchmark that runs it as a child process.

#include <QtGlobal>

#include <functional>

class QWidget;

namespace caliora::bench {

// Nanoseconds of the system-wide monotonic clock, comparable between processes.
qint64 monotonic_ns();

// Once `window` has been exposed and painted and the event loop is about to wait for the
// next event, writes "ready <monotonic_ns()> <peak resident set in kB> <CPU time in ns>"
// as one line to standard output and quits the application with status 0.
//
// With `settled`, it goes on after that line until the event loop is about to wait with
// `settled()` true (a program that finishes building after its first paint), writes the
// same figures then as "settled ..." and only then quits.
void report_when_idle(QWidget &window, std::function<bool()> settled = {});

} // namespace caliora::bench
