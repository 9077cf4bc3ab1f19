/*
 * Converts values between units by table lookup and formats rates as text. The factor-based
 * functions all run through convert_by_factors, which goes by way of the category's base unit;
 * temperature has its own path through Celsius because its scales have different zero points. The
 * tables are constants in the header and no state is kept, so calls can come in any order.
 */
#include "utils/unit_converter_logic.h"

#include "utils/number_format.h"

namespace caliora {

namespace {

// Both codes are looked up before any arithmetic, the source first, so when both are unknown the
// error names from_unit. For 2 h to min the result is (2 * 3600) / 60 = 120.
double convert_by_factors(FactorTable table, QStringView category, double value,
                          QStringView from_unit, QStringView to_unit)
{
    const std::optional<double> from_factor = find_factor(table, from_unit);
    if (!from_factor)
        throw UnknownUnitError(category, from_unit);
    const std::optional<double> to_factor = find_factor(table, to_unit);
    if (!to_factor)
        throw UnknownUnitError(category, to_unit);
    return (value * *from_factor) / *to_factor;
}

bool is_temperature_code(QStringView code)
{
    return code == u"C" || code == u"F" || code == u"K";
}

} // namespace

std::optional<double> find_factor(FactorTable table, QStringView code)
{
    for (const UnitFactor &unit : table) {
        if (unit.code == code)
            return unit.factor;
    }
    return std::nullopt;
}

std::optional<QStringView> find_display_name(QStringView code)
{
    for (const UnitDisplayName &entry : UNIT_DISPLAY_NAMES) {
        if (entry.code == code)
            return entry.name;
    }
    return std::nullopt;
}

// Both texts go into a single arg call, so a "%2" inside the category or code is not itself
// replaced.
UnknownUnitError::UnknownUnitError(QStringView category, QStringView code)
    : std::invalid_argument(QStringLiteral("unknown %1 unit code \"%2\"")
                                .arg(category, code)
                                .toStdString())
{
}

double convert_mass(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(MASS_FACTORS, u"Mass", value, from_unit, to_unit);
}

double convert_length(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(LENGTH_FACTORS, u"Length", value, from_unit, to_unit);
}

double convert_volume(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(VOLUME_FACTORS, u"Volume", value, from_unit, to_unit);
}

double convert_area(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(AREA_FACTORS, u"Area", value, from_unit, to_unit);
}

double convert_time(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(TIME_FACTORS, u"Time", value, from_unit, to_unit);
}

double convert_pressure(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(PRESSURE_FACTORS, u"Pressure", value, from_unit, to_unit);
}

double convert_energy(double value, QStringView from_unit, QStringView to_unit)
{
    return convert_by_factors(ENERGY_FACTORS, u"Energy", value, from_unit, to_unit);
}

double convert_temperature(double value, QStringView from_unit, QStringView to_unit)
{
    if (!is_temperature_code(from_unit))
        throw UnknownUnitError(u"Temperature", from_unit);
    if (!is_temperature_code(to_unit))
        throw UnknownUnitError(u"Temperature", to_unit);
    // Returns before the detour through Celsius, where subtracting and re-adding 273.15 could
    // change the last digits of a Kelvin value.
    if (from_unit == to_unit)
        return value;

    double celsius = value;
    // A Celsius source needs no branch. 212 F gives (180 * 5) / 9 = 100.
    if (from_unit == u"F")
        celsius = ((value - 32) * 5) / 9;
    else if (from_unit == u"K")
        celsius = value - 273.15;

    if (to_unit == u"F")
        return ((celsius * 9) / 5) + 32;
    if (to_unit == u"K")
        return celsius + 273.15;
    return celsius;
}

// The pointer refers to an entry of the constant table, so the caller must not free it.
const UnitCategory *find_category(QStringView name)
{
    for (const UnitCategory &category : UNIT_CATEGORIES) {
        if (category.name == name)
            return &category;
    }
    return nullptr;
}

QString format_unit_rate(double rate)
{
    // Zero and negative rates also meet the first test and get exponent notation.
    if (rate < 0.0001 || rate > 10000)
        return format_exponent(rate, 6);
    QString text = format_fixed(rate, 6);
    // The decimal point stops this loop, so "1000.000000" shrinks to "1000." and keeps its
    // whole-number zeros.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace caliora
