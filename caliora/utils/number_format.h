#pragma once

#include <QString>

namespace caliora {

// Number texts for results. All of them use a full stop and no digit grouping whatever
// the locale, and round from the exact binary value of the double, ties to even.

// Fixed notation with `decimals` digits after the point ("0.62" for 0.625 with 2).
// A negative value that rounds to zero keeps its sign ("-0" for -0.3 with 0).
QString format_fixed(double value, int decimals);

// Exponent notation with `decimals` digits after the point and at least two exponent
// digits ("8.640000e+04").
QString format_exponent(double value, int decimals);

// The shortest text that reads back as the same double, laid out in plain notation
// when the decimal exponent lies in [-4, 16) and in exponent notation otherwise
// ("1000.0000000000001", "1e-05", "1e+16", "2.0", "inf", "-0.0").
QString format_shortest(double value);

} // namespace caliora
