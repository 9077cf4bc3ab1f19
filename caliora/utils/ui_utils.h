#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

namespace caliora {

// A list literal that reads correctly but cannot be built (a dictionary key or set
// member that is itself a list, dictionary or set). Reaches the caller of
// format_list_data; a text that does not read at all is no error.
class LiteralBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns one stored column value (null, bool, integer, double, text or a list of such)
// into one comma-separated line ("comma", the default) or a bulleted block ("bullet").
// Throws LiteralBuildError as described above.
QString format_list_data(const QVariant &value, const QString &mode = QStringLiteral("comma"));

// False when format_list_data cannot throw for `value`, in either mode: a cheap test, for
// callers that format lazily but must know beforehand where a formatter error would come.
// True for a bracketed text that could build a dictionary or set (it holds "{") or an
// imaginary number ("j" or "J" after a digit or a point): the only literals whose building
// can fail.
bool format_list_data_may_throw(const QVariant &value);

} // namespace caliora
