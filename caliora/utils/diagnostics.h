#pragma once

#include <QString>

#include <exception>

namespace caliora {

// One-line diagnostics: internal failures the program survives go to standard output
// ("Error fetching stats: ..."), errors that escape a handler or stop start-up go to
// standard error. Both flush at once so that the order of lines is kept.
void print_line(const QString &line);
void print_error(const QString &text);

// The text of an exception as it is reported to the user or on standard error.
QString error_text(const std::exception &error);

} // namespace caliora
