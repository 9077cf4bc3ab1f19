/*
 * Tests the unit tables, the conversion functions behind them, and the text made for conversion
 * rates. Table tests come first in the class and pin the order, counts and spelling of the codes.
 * The conversion tests look up a category by name, call its function and compare the outcome as
 * text or as an error message. The lookups and the functions hold no state that one test passes to
 * the next, so each slot can be run alone.
 */
#include "utils/number_format.h"
#include "utils/unit_converter_logic.h"

#include <QSet>
#include <QTest>

using namespace caliora;

namespace {

// A misspelt category name in a data row ends the whole run through qFatal, since there is no
// category to return a reference to.
const UnitCategory &category_named(const QString &name)
{
    const UnitCategory *category = find_category(name);
    if (!category)
        qFatal("no unit category %s", qPrintable(name));
    return *category;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestUnitConverterLogic : public QObject
{
    Q_OBJECT

private slots:
    void categoriesInOrder()
    {
        // The three lists are parallel: position i in each describes category i, so a category
        // that is added or moved needs the same edit in all of them.
        const QStringList expectedNames = {
            QStringLiteral("Mass"), QStringLiteral("Length"), QStringLiteral("Volume"),
            QStringLiteral("Area"), QStringLiteral("Time"), QStringLiteral("Temperature"),
            QStringLiteral("Pressure"), QStringLiteral("Energy")};
        const QList<int> expectedCounts = {7, 8, 10, 8, 7, 3, 7, 7};
        const QStringList expectedBase = {
            QStringLiteral("kg"), QStringLiteral("m"), QStringLiteral("L"), QStringLiteral("m2"),
            QStringLiteral("s"), QStringLiteral("C"), QStringLiteral("Pa"), QStringLiteral("J")};

        // A failed QCOMPARE returns from the slot, so the at() calls below are reached only when
        // the index fits the lists.
        QCOMPARE(qsizetype(UNIT_CATEGORIES.size()), expectedNames.size());
        for (std::size_t i = 0; i < UNIT_CATEGORIES.size(); ++i) {
            const UnitCategory &category = UNIT_CATEGORIES[i];
            QCOMPARE(category.name.toString(), expectedNames.at(qsizetype(i)));
            QCOMPARE(int(category.units.size()), expectedCounts.at(qsizetype(i)));
            QCOMPARE(category.units.front().toString(), expectedBase.at(qsizetype(i)));
            // Temperature scales differ by an offset as well as a factor, so that category alone
            // must come without a factor table.
            QCOMPARE(category.factors.has_value(), category.name != u"Temperature");
            if (!category.factors)
                continue;
            // A factor table has exactly the category's codes, in its order, base first.
            QCOMPARE(category.factors->size(), category.units.size());
            for (std::size_t k = 0; k < category.units.size(); ++k)
                QCOMPARE((*category.factors)[k].code.toString(), category.units[k].toString());
            QCOMPARE(category.factors->front().factor, 1.0);
        }
    }

    void displayNamesCoverTheVocabulary()
    {
        // Every code of every category has a name, each code belongs to one category
        // only, and no two codes differ only in letter case.
        QSet<QString> codes;
        // Holds lower-case copies across all categories and is checked before each insert. With
        // "mL" present, a later "ml" fails, and so does a second "mL" in another category.
        QSet<QString> folded;
        for (const UnitCategory &category : UNIT_CATEGORIES) {
            for (QStringView code : category.units) {
                QVERIFY2(find_display_name(code).has_value(), qPrintable(code.toString()));
                QVERIFY2(!folded.contains(code.toString().toLower()), qPrintable(code.toString()));
                codes.insert(code.toString());
                folded.insert(code.toString().toLower());
            }
        }
        // The total is the sum of the unit counts expected above: 7 + 8 + 10 + 8 + 7 + 3 + 7 + 7 =
        // 57.
        QCOMPARE(codes.size(), 57);
        // Every code has a name, so 57 entries for 57 distinct codes leave no room for a duplicate
        // or a leftover entry.
        QCOMPARE(std::size(UNIT_DISPLAY_NAMES), std::size_t(57));
        for (const UnitDisplayName &entry : UNIT_DISPLAY_NAMES)
            QVERIFY2(codes.contains(entry.code.toString()), qPrintable(entry.code.toString()));

        QCOMPARE(find_display_name(u"mL")->toString(), QStringLiteral("Milliliter"));
        QCOMPARE(find_display_name(u"psi")->toString(), QStringLiteral("Pound-force per Square Inch"));
        QVERIFY(!find_display_name(u"ml").has_value());
    }

    // Expected values are the shortest texts that read back as the exact double, so a
    // result one ulp off fails.
    void conversions_data()
    {
        // Values in a row must follow the column order and types. Plain literals are stored as
        // QString, but a number needs its decimal point: an int in a double column stops the test.
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");

        QTest::newRow("1 kg in g") << "Mass" << 1.0 << "kg" << "g" << "1000.0";
        QTest::newRow("1 mcg in kg") << "Mass" << 1.0 << "mcg" << "kg" << "1e-09";
        QTest::newRow("70 kg in lb") << "Mass" << 70.0 << "kg" << "lb" << "154.32370941286442";
        QTest::newRow("1 g in mg, not exact") << "Mass" << 1.0 << "g" << "mg" << "1000.0000000000001";
        // Equal units are multiplied and divided like any others.
        QTest::newRow("98.6 lb in lb, no shortcut") << "Mass" << 98.6 << "lb" << "lb" << "98.59999999999998";
        QTest::newRow("1 um in cm") << "Length" << 1.0 << "um" << "cm" << "9.999999999999999e-05";
        QTest::newRow("1 in in cm") << "Length" << 1.0 << "in" << "cm" << "2.54";
        QTest::newRow("1 gal_us in L") << "Volume" << 1.0 << "gal_us" << "L" << "3.78541";
        QTest::newRow("1 ha in m2") << "Area" << 1.0 << "ha" << "m2" << "10000.0";
        QTest::newRow("1 year_avg in day") << "Time" << 1.0 << "year_avg" << "day" << "365.25";
        QTest::newRow("1 atm in kPa") << "Pressure" << 1.0 << "atm" << "kPa" << "101.325";
        QTest::newRow("1 kcal in kJ") << "Energy" << 1.0 << "kcal" << "kJ" << "4.184";
        QTest::newRow("999999 kWh in J") << "Energy" << 999999.0 << "kWh" << "J" << "3599996400000.0";
        QTest::newRow("tiny negative keeps sign") << "Mass" << -0.0001 << "mg" << "kg" << "-1e-10";

        // 100 * 9 / 5 + 32 = 212.
        QTest::newRow("100 C in F") << "Temperature" << 100.0 << "C" << "F" << "212.0";
        QTest::newRow("98.6 F in C") << "Temperature" << 98.6 << "F" << "C" << "37.0";
        QTest::newRow("0 K in C") << "Temperature" << 0.0 << "K" << "C" << "-273.15";
        QTest::newRow("32 F in K") << "Temperature" << 32.0 << "F" << "K" << "273.15";
        QTest::newRow("-40 C in F") << "Temperature" << -40.0 << "C" << "F" << "-40.0";
        // 300 - 273.15 = 26.85 C, then 26.85 * 9 / 5 + 32 = 80.33; the trailing digits are the
        // rounding left by the two steps.
        QTest::newRow("300 K in F, through Celsius") << "Temperature" << 300.0 << "K" << "F" << "80.33000000000004";
        // Impossible temperatures are converted, not rejected or clamped: -500 - 273.15 = -773.15.
        QTest::newRow("below absolute zero") << "Temperature" << -500.0 << "K" << "C" << "-773.15";
        QTest::newRow("-500 C in C") << "Temperature" << -500.0 << "C" << "C" << "-500.0";
        QTest::newRow("-500 F in F") << "Temperature" << -500.0 << "F" << "F" << "-500.0";
        QTest::newRow("-500 K in K") << "Temperature" << -500.0 << "K" << "K" << "-500.0";
        // Through Celsius these would come back as 0.10000000000000142 and ...02274.
        QTest::newRow("0.1 F in F unchanged") << "Temperature" << 0.1 << "F" << "F" << "0.1";
        QTest::newRow("0.1 K in K unchanged") << "Temperature" << 0.1 << "K" << "K" << "0.1";
    }

    void conversions()
    {
        QFETCH(QString, category);
        QFETCH(double, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);

        // Compared as text because QCOMPARE on two doubles allows a small relative difference and
        // would hide a last-digit change.
        QCOMPARE(format_shortest(category_named(category).func(value, from, to)), expected);
    }

    void unknownCodes_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");

        QTest::newRow("source from another category") << "Mass" << "m" << "kg" << "unknown Mass unit code \"m\"";
        QTest::newRow("target from another category") << "Length" << "m" << "kg" << "unknown Length unit code \"kg\"";
        QTest::newRow("letter case counts") << "Volume" << "ml" << "L" << "unknown Volume unit code \"ml\"";
        QTest::newRow("empty code") << "Energy" << "J" << "" << "unknown Energy unit code \"\"";
        QTest::newRow("temperature, lower case") << "Temperature" << "c" << "F" << "unknown Temperature unit code \"c\"";
        // Codes must be checked before the case of equal units is handled, or "R" to "R" would
        // simply return the value.
        QTest::newRow("temperature, equal unknown codes") << "Temperature" << "R" << "R" << "unknown Temperature unit code \"R\"";
    }

    void unknownCodes()
    {
        QFETCH(QString, category);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);

        try {
            // Reaching the next line means the code was accepted, which fails the row. Only
            // UnknownUnitError is caught, so another exception type cannot pass for the expected
            // refusal.
            const double result = category_named(category).func(1.0, from, to);
            QFAIL(qPrintable(QStringLiteral("returned %1").arg(format_shortest(result))));
        } catch (const UnknownUnitError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void findFactor()
    {
        // Comparing optionals uses plain ==, so the factor must match exactly and an empty result
        // fails too.
        QCOMPARE(find_factor(PRESSURE_FACTORS, u"mmHg"), std::optional<double>(133.322));
        QVERIFY(!find_factor(PRESSURE_FACTORS, u"mmhg").has_value());
        QVERIFY(!find_factor(PRESSURE_FACTORS, u"kg").has_value());
    }

    void rateText_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("expected");

        // Both limits belong to the fixed notation, and the zeros of a whole number stay: "10000",
        // not "1".
        QTest::newRow("exactly 10000 stays fixed") << 10000.0 << "10000";
        // The notation is chosen from the unrounded rate. This value is above the limit, so it
        // gets an exponent although its digits round to exactly 10000.
        QTest::newRow("just above 10000") << 10000.000000000002 << "1.000000e+04";
        QTest::newRow("exactly 0.0001 stays fixed") << 0.0001 << "0.0001";
        QTest::newRow("just below 0.0001") << 9.999999999999999e-05 << "1.000000e-04";
        QTest::newRow("just above 0.0001") << 0.00010000000000000002 << "0.0001";
        QTest::newRow("six decimals kept") << 1.0 / 60.0 << "0.016667";
        // Six decimals give 3.000000, from which the trailing zeros and the point are dropped.
        QTest::newRow("rounds to a whole number") << 3.0000001 << "3";
        QTest::newRow("one") << 1.0 << "1";
        QTest::newRow("large exponent") << 1e9 << "1.000000e+09";
        QTest::newRow("small exponent") << 1e-9 << "1.000000e-09";
    }

    void rateText()
    {
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(format_unit_rate(rate), expected);
    }
};

// Runs the tests without creating an application object, so nothing tested here may depend on one.
// The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestUnitConverterLogic)
#include "test_unit_converter_logic.moc"
