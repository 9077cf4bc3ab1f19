#include "utils/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace caliora {

namespace {

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

} // namespace

QString format_fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString format_exponent(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, decimals);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString format_shortest(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific);
    const std::string text(buffer, result.ptr);

    // Split "-d.ddde+XX" into sign, significant digits and exponent.
    const bool negative = text.front() == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.')
            digits += text[i];
    }
    const int exponent = std::stoi(text.substr(ePos + 1));
    const int pointPos = exponent + 1; // digits before the decimal point

    // Built by appending only: GCC 12 reports a false -Wrestrict on chained operator+.
    std::string out = negative ? "-" : "";
    if (pointPos > -4 && pointPos <= 16) {
        if (pointPos <= 0) {
            out.append("0.").append(std::size_t(-pointPos), '0').append(digits);
        } else if (std::size_t(pointPos) >= digits.size()) {
            out.append(digits).append(std::size_t(pointPos) - digits.size(), '0').append(".0");
        } else {
            out.append(digits, 0, std::size_t(pointPos)).append(".").append(digits, std::size_t(pointPos));
        }
    } else {
        out.append(digits, 0, 1);
        if (digits.size() > 1)
            out.append(".").append(digits, 1);
        const int absExp = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "e-" : "e+";
        if (absExp < 10)
            out += "0";
        out += std::to_string(absExp);
    }
    return QString::fromLatin1(out.data(), int(out.size()));
}

} // namespace caliora
