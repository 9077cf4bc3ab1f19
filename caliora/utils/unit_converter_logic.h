#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>

// The unit converter's fixed vocabulary and arithmetic: eight categories, the unit codes
// of each in display order, a display name per code, a factor table per category but
// Temperature, and one conversion function per category. Everything here is constant
// and stateless. Unit codes compare with their letter case ("mL" is a code, "ml" is not).

namespace caliora {

// One unit of a factor-based category: the size of one such unit in the category's base
// unit (the first code of the category, factor 1.0).
struct UnitFactor
{
    QStringView code;
    double factor;
};

// A factor table: the codes of one category, in the category's display order.
using FactorTable = std::span<const UnitFactor>;

// The factors are decimal constants as published for everyday use, not values derived
// from the exact definitions: results must match those constants digit for digit.
inline constexpr UnitFactor MASS_FACTORS[] = {
    {u"kg", 1.0},
    {u"g", 0.001},
    {u"mg", 0.000001},
    {u"mcg", 0.000000001},
    {u"lb", 0.453592},
    {u"oz", 0.0283495},
    {u"st", 6.35029},
};

inline constexpr UnitFactor LENGTH_FACTORS[] = {
    {u"m", 1.0},
    {u"cm", 0.01},
    {u"mm", 0.001},
    {u"um", 0.000001},
    {u"in", 0.0254},
    {u"ft", 0.3048},
    {u"yd", 0.9144},
    {u"mi", 1609.34},
};

inline constexpr UnitFactor VOLUME_FACTORS[] = {
    {u"L", 1.0},
    {u"mL", 0.001},
    {u"dL", 0.1},
    {u"gal_us", 3.78541},
    {u"qt_us", 0.946353},
    {u"pt_us", 0.473176},
    {u"fl_oz_us", 0.0295735},
    {u"cup", 0.236588},
    {u"tbsp", 0.0147868},
    {u"tsp", 0.00492892},
};

inline constexpr UnitFactor AREA_FACTORS[] = {
    {u"m2", 1.0},
    {u"cm2", 0.0001},
    {u"mm2", 0.000001},
    {u"ft2", 0.092903},
    {u"in2", 0.00064516},
    {u"yd2", 0.836127},
    {u"acre", 4046.86},
    {u"ha", 10000.0},
};

inline constexpr UnitFactor TIME_FACTORS[] = {
    {u"s", 1.0},
    {u"min", 60.0},
    {u"h", 3600.0},
    {u"day", 86400.0},
    {u"week", 604800.0},
    {u"month_avg", 2628000.0},  // 365/12 days
    {u"year_avg", 31557600.0},  // 365.25 days
};

inline constexpr UnitFactor PRESSURE_FACTORS[] = {
    {u"Pa", 1.0},
    {u"kPa", 1000.0},
    {u"mmHg", 133.322},
    {u"cmH2O", 98.0665},
    {u"bar", 100000.0},
    {u"atm", 101325.0},
    {u"psi", 6894.76},
};

inline constexpr UnitFactor ENERGY_FACTORS[] = {
    {u"J", 1.0},
    {u"kJ", 1000.0},
    {u"cal", 4.184},
    {u"kcal", 4184.0},
    {u"Wh", 3600.0},
    {u"kWh", 3600000.0},
    {u"BTU", 1055.06},
};

// The factor of `code` in `table`, or nothing when the table lacks the code.
std::optional<double> find_factor(FactorTable table, QStringView code);

struct UnitDisplayName
{
    QStringView code;
    QStringView name;
};

// A display name for every one of the 57 unit codes, category by category.
inline constexpr UnitDisplayName UNIT_DISPLAY_NAMES[] = {
    {u"kg", u"Kilogram"},
    {u"g", u"Gram"},
    {u"mg", u"Milligram"},
    {u"mcg", u"Microgram"},
    {u"lb", u"Pound"},
    {u"oz", u"Ounce"},
    {u"st", u"Stone"},

    {u"m", u"Meter"},
    {u"cm", u"Centimeter"},
    {u"mm", u"Millimeter"},
    {u"um", u"Micrometer"},
    {u"in", u"Inch"},
    {u"ft", u"Foot"},
    {u"yd", u"Yard"},
    {u"mi", u"Mile"},

    {u"L", u"Liter"},
    {u"mL", u"Milliliter"},
    {u"dL", u"Deciliter"},
    {u"gal_us", u"Gallon (US)"},
    {u"qt_us", u"Quart (US)"},
    {u"pt_us", u"Pint (US)"},
    {u"fl_oz_us", u"Fluid Ounce (US)"},
    {u"cup", u"Cup"},
    {u"tbsp", u"Tablespoon"},
    {u"tsp", u"Teaspoon"},

    {u"m2", u"Square Meter"},
    {u"cm2", u"Square Centimeter"},
    {u"mm2", u"Square Millimeter"},
    {u"ft2", u"Square Foot"},
    {u"in2", u"Square Inch"},
    {u"yd2", u"Square Yard"},
    {u"acre", u"Acre"},
    {u"ha", u"Hectare"},

    {u"s", u"Second"},
    {u"min", u"Minute"},
    {u"h", u"Hour"},
    {u"day", u"Day"},
    {u"week", u"Week"},
    {u"month_avg", u"Month (Avg)"},
    {u"year_avg", u"Year (Avg)"},

    {u"C", u"Celsius"},
    {u"F", u"Fahrenheit"},
    {u"K", u"Kelvin"},

    {u"Pa", u"Pascal"},
    {u"kPa", u"Kilopascal"},
    {u"mmHg", u"Millimeter of Mercury"},
    {u"cmH2O", u"Centimeter of Water"},
    {u"bar", u"Bar"},
    {u"atm", u"Atmosphere"},
    {u"psi", u"Pound-force per Square Inch"},

    {u"J", u"Joule"},
    {u"kJ", u"Kilojoule"},
    {u"cal", u"Calorie"},
    {u"kcal", u"Kilocalorie"},
    {u"Wh", u"Watt-hour"},
    {u"kWh", u"Kilowatt-hour"},
    {u"BTU", u"British Thermal Unit"},
};

// The display name of `code`, or nothing for a code outside the vocabulary.
std::optional<QStringView> find_display_name(QStringView code);

// Error contract of the conversion functions: a code outside the function's category
// throws UnknownUnitError; they never return a value for it. Its what() names the
// category and the code, e.g. `unknown Mass unit code "m"`.
class UnknownUnitError : public std::invalid_argument
{
public:
    UnknownUnitError(QStringView category, QStringView code);
};

// Factor rule: (value * factor of from_unit) / factor of to_unit, in that order, with no
// shortcut for equal units.
double convert_mass(double value, QStringView from_unit, QStringView to_unit);
double convert_length(double value, QStringView from_unit, QStringView to_unit);
double convert_volume(double value, QStringView from_unit, QStringView to_unit);
double convert_area(double value, QStringView from_unit, QStringView to_unit);
double convert_time(double value, QStringView from_unit, QStringView to_unit);
double convert_pressure(double value, QStringView from_unit, QStringView to_unit);
double convert_energy(double value, QStringView from_unit, QStringView to_unit);

// "C", "F" and "K" through degrees Celsius; equal codes return the value unchanged. No
// bound at absolute zero. Any other code throws UnknownUnitError, even when both are equal.
double convert_temperature(double value, QStringView from_unit, QStringView to_unit);

using ConversionFunction = double (*)(double value, QStringView from_unit, QStringView to_unit);

namespace detail {
template <std::size_t N>
constexpr std::array<QStringView, N> codes_of(const UnitFactor (&table)[N])
{
    std::array<QStringView, N> codes{};
    for (std::size_t i = 0; i < N; ++i)
        codes[i] = table[i].code;
    return codes;
}

// A factor-based category lists exactly the codes of its table, so the list is taken
// from the table rather than written twice.
inline constexpr auto MASS_UNITS = codes_of(MASS_FACTORS);
inline constexpr auto LENGTH_UNITS = codes_of(LENGTH_FACTORS);
inline constexpr auto VOLUME_UNITS = codes_of(VOLUME_FACTORS);
inline constexpr auto AREA_UNITS = codes_of(AREA_FACTORS);
inline constexpr auto TIME_UNITS = codes_of(TIME_FACTORS);
inline constexpr std::array<QStringView, 3> TEMPERATURE_UNITS = {u"C", u"F", u"K"};
inline constexpr auto PRESSURE_UNITS = codes_of(PRESSURE_FACTORS);
inline constexpr auto ENERGY_UNITS = codes_of(ENERGY_FACTORS);
} // namespace detail

struct UnitCategory
{
    QStringView name;
    std::span<const QStringView> units; // display order, base unit first
    ConversionFunction func;
    std::optional<FactorTable> factors; // none for Temperature
};

// The categories in the order the converter lists them.
inline constexpr std::array<UnitCategory, 8> UNIT_CATEGORIES = {{
    {u"Mass", detail::MASS_UNITS, &convert_mass, FactorTable(MASS_FACTORS)},
    {u"Length", detail::LENGTH_UNITS, &convert_length, FactorTable(LENGTH_FACTORS)},
    {u"Volume", detail::VOLUME_UNITS, &convert_volume, FactorTable(VOLUME_FACTORS)},
    {u"Area", detail::AREA_UNITS, &convert_area, FactorTable(AREA_FACTORS)},
    {u"Time", detail::TIME_UNITS, &convert_time, FactorTable(TIME_FACTORS)},
    {u"Temperature", detail::TEMPERATURE_UNITS, &convert_temperature, std::nullopt},
    {u"Pressure", detail::PRESSURE_UNITS, &convert_pressure, FactorTable(PRESSURE_FACTORS)},
    {u"Energy", detail::ENERGY_UNITS, &convert_energy, FactorTable(ENERGY_FACTORS)},
}};

// The category named `name` (letter case counts), or nullptr.
const UnitCategory *find_category(QStringView name);

// The text of a factor-line rate: exponent notation with six decimals below 0.0001 or
// above 10000 (both strict), otherwise six fixed decimals with trailing zeros and then a
// trailing point removed ("1000", "0.016667"). Full stop and no grouping in any locale.
QString format_unit_rate(double rate);

} // namespace caliora
