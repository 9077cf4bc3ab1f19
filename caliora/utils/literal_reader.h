#pragma once

#include "utils/literal_value.h"

#include <QString>

#include <optional>

namespace caliora::literal {

// Brackets, parentheses and braces nested deeper than this count as not reading, so
// recursion stays bounded whatever a cell holds.
inline constexpr int max_nesting_depth = 100;

// Reads `source` as one value of the literal notation: texts and byte texts in every
// quote form with escapes, whole, real and imaginary numbers (and sums of a real and
// an imaginary number), True/False/None, lists, groups, dictionaries, sets, set() and
// "...". Comments, line breaks and trailing commas are allowed; nothing is evaluated.
// Several values separated by commas read as a group.
//
// Returns nothing when the text does not read. Throws LiteralBuildError when it reads
// but cannot be built (an unhashable dictionary key or set member, or a whole number
// too large for a real in an imaginary sum).
std::optional<Value> read_literal(const QString &source);

} // namespace caliora::literal
