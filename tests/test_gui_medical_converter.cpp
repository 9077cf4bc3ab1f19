/*
 * Tests the unit converter through its widgets: a searchable category list beside a stack that
 * holds one panel per category. init() builds a new page for each test run, and the helpers below
 * select a category or a unit by name. Two labels behave differently, and many tests rest on that:
 * the factor line follows the unit boxes at once, while the result line changes only when a
 * conversion is triggered. cleanup() then checks that the database stayed untouched before it
 * takes the page down.
 */
#include "support/test_support.h"

#include "ui/medical_converter_view.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

#include <memory>
#include <optional>

using caliora::ui::MedicalConverterView;
namespace db = caliora::db;

namespace {

// The page is built on a session whose SQLite file does not exist yet: the converter must
// never touch the database, so the file must still be missing at the end of every test.
struct PageFixture
{
    // The order of the members matters, since each one is built from those above it. They are
    // destroyed in reverse, so the page goes before its session and engine, and the directory is
    // removed last.
    QTemporaryDir dir;
    QString databasePath = dir.filePath(QStringLiteral("never_opened.db"));
    db::Engine engine{db::ConnectionTarget{db::Dialect::SQLite,
                                           QStringLiteral("sqlite:///") + databasePath,
                                           databasePath, {}, {}, {}, {}, {}, {}, {}}};
    db::Session session{engine};
    MedicalConverterView page{session};
};

// The approximation sign with a blank on each side, as it stands between the two halves of a
// factor line.
const QString approx = QStringLiteral(" \u2248 ");

} // namespace

class TestGuiMedicalConverter : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageFixture> m_fixture;
    // Holds a value only in the German run. init() fills it before the page is built and cleanup()
    // empties it after the page is gone.
    std::optional<caliora::test::GermanLocale> m_german;

    // Usable only between init() and cleanup(), as m_fixture is empty outside them.
    MedicalConverterView &page() { return m_fixture->page; }

    // Row of the category with exactly this name, or -1 if there is none. Rows hidden by the
    // search are found too, since hiding an item leaves it in the list: with all eight hidden,
    // "Area" is still row 3.
    int rowOf(const QString &category)
    {
        const auto items = page().category_list->findItems(category, Qt::MatchExactly);
        return items.isEmpty() ? -1 : page().category_list->row(items.first());
    }

    // Makes the category current, as a user would before working in its panel.
    const MedicalConverterView::ConverterPanel &panelOf(const QString &category)
    {
        // The list row serves as panel index too. The name must be an existing category, because
        // -1 would otherwise go to both calls. The returned reference lives only as long as the
        // page.
        page().category_list->setCurrentRow(rowOf(category));
        return page().panel(rowOf(category));
    }

    // Selects by the code stored as item data, not by the shown text, which reads "kg (Kilogram)".
    // An unknown code returns false and leaves the box as it was, so callers wrap the call in
    // QVERIFY.
    static bool selectUnit(QComboBox *box, const QString &code)
    {
        const int index = box->findData(code);
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        return true;
    }

    // Names of the rows the search has left visible, in list order.
    QStringList visibleCategories()
    {
        QStringList names;
        for (int row = 0; row < page().category_list->count(); ++row) {
            if (!page().category_list->item(row)->isHidden())
                names << page().category_list->item(row)->text();
        }
        return names;
    }

    // The current item may be one that the search has hidden. An empty string means that no row is
    // current.
    QString currentCategory()
    {
        const QListWidgetItem *item = page().category_list->currentItem();
        return item ? item->text() : QString();
    }

private slots:
    // Every test runs once in the C locale and once in German, where the decimal separator
    // is a comma: results must keep the full stop while the value box follows the locale.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("startValueText");
        QTest::addColumn<QString>("typedValue");

        // Both typed texts mean 2.5, so the tests that use them expect the same result in either
        // locale.
        QTest::newRow("C locale") << false << "1.0000" << "2.5";
        QTest::newRow("German locale") << true << "1,0000" << "2,5";
    }

    void init()
    {
        QFETCH_GLOBAL(bool, german);
        // The locale must be in place before the page is built, so that the value box starts with
        // "1,0000".
        if (german)
            m_german.emplace();
        m_fixture = std::make_unique<PageFixture>();
        // The tests send mouse and key events and move the focus, which needs a visible page.
        m_fixture->page.show();
    }

    void cleanup()
    {
        // Both checks must come before the reset. It deletes the temporary directory, after which
        // a missing file would prove nothing.
        QVERIFY(!m_fixture->session.in_transaction());
        QVERIFY(!QFile::exists(m_fixture->databasePath));
        // The page goes first, so that it lives in one locale from start to end.
        m_fixture.reset();
        m_german.reset();
    }

    // Checks what the user meets before touching anything: categories, object names, limits of the
    // value box, and the labels of the first panel.
    void startState()
    {
        QFETCH_GLOBAL(QString, startValueText);

        const QStringList categories = {
            QStringLiteral("Mass"), QStringLiteral("Length"), QStringLiteral("Volume"),
            QStringLiteral("Area"), QStringLiteral("Time"), QStringLiteral("Temperature"),
            QStringLiteral("Pressure"), QStringLiteral("Energy")};
        QCOMPARE(visibleCategories(), categories);
        QCOMPARE(page().category_list->objectName(), QStringLiteral("category_list"));
        QCOMPARE(page().category_list->currentRow(), 0);
        QCOMPARE(page().converter_stack->count(), categories.size());
        QCOMPARE(page().converter_stack->currentIndex(), 0);

        // Row i of the list and panel i of the stack are the same category.
        for (int i = 0; i < categories.size(); ++i) {
            auto *title = page().converter_stack->widget(i)->findChild<QLabel *>(
                QStringLiteral("converter_title"));
            QVERIFY(title);
            QCOMPARE(title->text(), categories.at(i) + QStringLiteral(" Conversion"));
        }

        const auto &mass = page().panel(0);
        QWidget *massPage = page().converter_stack->widget(0);
        QVERIFY(massPage->findChild<QFrame *>(QStringLiteral("converter_card")));
        QCOMPARE(mass.convert_button->objectName(), QStringLiteral("primary"));
        QCOMPARE(mass.convert_button->text(), QStringLiteral("Convert"));
        QCOMPARE(mass.factor_label->objectName(), QStringLiteral("factor_label"));
        QCOMPARE(mass.result_label->objectName(), QStringLiteral("result_label"));

        QCOMPARE(mass.value_input->text(), startValueText);
        QCOMPARE(mass.value_input->minimum(), -999999.0);
        QCOMPARE(mass.value_input->maximum(), 999999.0);
        // Four decimals also set the start text, 1.0000 or 1,0000 depending on the locale.
        QCOMPARE(mass.value_input->decimals(), 4);
        QCOMPARE(mass.from_unit->count(), 7);
        QCOMPARE(mass.from_unit->currentText(), QStringLiteral("kg (Kilogram)"));
        QCOMPARE(mass.from_unit->currentData().toString(), QStringLiteral("kg"));
        QCOMPARE(mass.to_unit->currentText(), QStringLiteral("g (Gram)"));
        QCOMPARE(mass.to_unit->currentData().toString(), QStringLiteral("g"));
        // The factor line is filled from the start, while the result line still shows its
        // placeholder.
        QCOMPARE(mass.factor_label->text(), QStringLiteral("1 kg") + approx + QStringLiteral("1000 g"));
        QCOMPARE(mass.result_label->text(), QStringLiteral("Result: -"));

        const auto &volume = panelOf(QStringLiteral("Volume"));
        // The name in this entry has brackets of its own, so the shown text ends in two. The item
        // data holds the bare code.
        QCOMPARE(volume.to_unit->itemText(6), QStringLiteral("fl_oz_us (Fluid Ounce (US))"));
        QCOMPARE(volume.to_unit->itemData(6).toString(), QStringLiteral("fl_oz_us"));
    }

    void initialFactorLines_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");

        // A short name that keeps the rows below readable.
        const QString a = approx;
        QTest::newRow("Length") << "Length" << QString(QStringLiteral("1 m") + a + QStringLiteral("100 cm"));
        QTest::newRow("Volume") << "Volume" << QString(QStringLiteral("1 L") + a + QStringLiteral("1000 mL"));
        QTest::newRow("Area") << "Area" << QString(QStringLiteral("1 m2") + a + QStringLiteral("10000 cm2"));
        // 1/60 is 0.016666..., rounded to six decimals. Trailing zeros are dropped, which is why
        // the rows above show 100 and not 100.000000.
        QTest::newRow("Time") << "Time" << QString(QStringLiteral("1 s") + a + QStringLiteral("0.016667 min"));
        // Temperature scales differ by an offset as well as a factor, so no single rate could
        // stand here.
        QTest::newRow("Temperature") << "Temperature" << "Formula-based conversion";
        QTest::newRow("Pressure") << "Pressure" << QString(QStringLiteral("1 Pa") + a + QStringLiteral("0.001 kPa"));
        QTest::newRow("Energy") << "Energy" << QString(QStringLiteral("1 J") + a + QStringLiteral("0.001 kJ"));
    }

    void initialFactorLines()
    {
        QFETCH(QString, category);
        QFETCH(QString, expected);

        const auto &panel = panelOf(category);
        QCOMPARE(panel.factor_label->text(), expected);
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: -"));
        // The target box starts on the second unit, so a new panel does not convert a unit into
        // itself.
        QCOMPARE(panel.to_unit->currentIndex(), 1);
    }

    // These rows pin down the switch of notation. Rates from 0.0001 to 10000, both included, are
    // written as plain numbers; those outside take an exponent with six decimals.
    void factorLine_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected"); // the rate and unit after the approx sign

        QTest::newRow("same unit") << "Mass" << "kg" << "kg" << "1 kg";
        // "g" is already the target at the start, so only the source box changes, and that alone
        // must refresh the line.
        QTest::newRow("only From changed") << "Mass" << "lb" << "g" << "453.592 g";
        QTest::newRow("exactly 10000 is fixed") << "Area" << "ha" << "m2" << "10000 m2";
        QTest::newRow("exactly 0.0001 is fixed") << "Area" << "m2" << "ha" << "0.0001 ha";
        QTest::newRow("cm2 in m2 is the double of 0.0001") << "Area" << "cm2" << "m2" << "0.0001 m2";
        // In floating point this rate comes out just under 0.0001, so it takes the exponent form,
        // although rounding then makes it read as exactly 1.000000e-04.
        QTest::newRow("um in cm falls below 0.0001") << "Length" << "um" << "cm" << "1.000000e-04 cm";
        // A day has 86400 seconds, which lies above the limit of 10000.
        QTest::newRow("day in s") << "Time" << "day" << "s" << "8.640000e+04 s";
        QTest::newRow("kg in mcg") << "Mass" << "kg" << "mcg" << "1.000000e+09 mcg";
        QTest::newRow("kg in mg") << "Mass" << "kg" << "mg" << "1.000000e+06 mg";
    }

    void factorLine()
    {
        QFETCH(QString, category);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);

        const auto &panel = panelOf(category);
        QVERIFY(selectUnit(panel.from_unit, from));
        QVERIFY(selectUnit(panel.to_unit, to));
        // Read without pressing "Convert", since the choice of units alone must set this line.
        QCOMPARE(panel.factor_label->text(), QStringLiteral("1 ") + from + approx + expected);
    }

    void temperatureFactorLineStaysFormula()
    {
        const auto &panel = panelOf(QStringLiteral("Temperature"));
        // Neither a new source nor a new target may replace the fixed text with a rate.
        QVERIFY(selectUnit(panel.from_unit, QStringLiteral("K")));
        QVERIFY(selectUnit(panel.to_unit, QStringLiteral("C")));
        QCOMPARE(panel.factor_label->text(), QStringLiteral("Formula-based conversion"));
    }

    // Each row gives the value, both units and the full result line, which has four decimals
    // however large or small the number is.
    void conversion_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");

        QTest::newRow("1 kg in g") << "Mass" << 1.0 << "kg" << "g" << "Result: 1000.0000 g";
        QTest::newRow("1 g in mg, not exact") << "Mass" << 1.0 << "g" << "mg" << "Result: 1000.0000 mg";
        // One microgram is 0.000000001 kg, which four decimals round to zero.
        QTest::newRow("1 mcg in kg") << "Mass" << 1.0 << "mcg" << "kg" << "Result: 0.0000 kg";
        // -0.0001 mg is -0.0000000001 kg. It rounds to zero as well, but the minus sign stays.
        QTest::newRow("tiny negative keeps sign") << "Mass" << -0.0001 << "mg" << "kg" << "Result: -0.0000 kg";
        // The box keeps four decimals, so 1.23456 becomes 1.2346 before the conversion, which
        // gives 1234.6 and not 1234.56.
        QTest::newRow("value rounded by the box") << "Mass" << 1.23456 << "kg" << "g" << "Result: 1234.6000 g";
        // 999999 times 3600000 is 3599996400000, written out in full. The switch to an exponent
        // applies to the factor line only.
        QTest::newRow("999999 kWh in J, no exponent") << "Energy" << 999999.0 << "kWh" << "J" << "Result: 3599996400000.0000 J";
        QTest::newRow("Temperature start values") << "Temperature" << 1.0 << "C" << "F" << "Result: 33.8000 F";
        QTest::newRow("0 K in C") << "Temperature" << 0.0 << "K" << "C" << "Result: -273.1500 C";
        // 300 - 273.15 is 26.85 degrees Celsius; times 1.8 that is 48.33, and adding 32 gives
        // 80.33.
        QTest::newRow("300 K in F") << "Temperature" << 300.0 << "K" << "F" << "Result: 80.3300 F";
        // The minimum of the value box plus 273.15. The page converts it like any other number.
        QTest::newRow("lowest value") << "Temperature" << -999999.0 << "C" << "K" << "Result: -999725.8500 K";
    }

    void conversion()
    {
        QFETCH(QString, category);
        QFETCH(double, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);

        const auto &panel = panelOf(category);
        panel.value_input->setValue(value);
        QVERIFY(selectUnit(panel.from_unit, from));
        QVERIFY(selectUnit(panel.to_unit, to));
        // Setting the value and both units must leave the placeholder in place until the click.
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: -"));

        caliora::test::CapturedOutput output;
        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        QCOMPARE(panel.result_label->text(), expected);
        // Conversion errors are reported on standard output, so an empty capture means that none
        // was reported.
        QCOMPARE(output.out(), QString());
    }

    void valueTypedInTheUserLocale()
    {
        QFETCH_GLOBAL(QString, typedValue);

        const auto &panel = panelOf(QStringLiteral("Mass"));
        // With the old text selected, the typed digits replace it instead of being added to it.
        panel.value_input->selectAll();
        QTest::keyClicks(panel.value_input, typedValue);
        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: 2500.0000 g"));
    }

    // Return or Enter in the value box (typed text included) or a unit box converts, as
    // "Convert" does; so does Return on the focused button.
    void returnConverts_data()
    {
        // Widgets are given by name because QtTest calls this function before init() has built the
        // page they belong to.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("key");
        QTest::newRow("value box, Return") << "value" << int(Qt::Key_Return);
        QTest::newRow("value box, keypad Enter") << "value" << int(Qt::Key_Enter);
        QTest::newRow("from unit") << "from" << int(Qt::Key_Return);
        QTest::newRow("to unit") << "to" << int(Qt::Key_Return);
        QTest::newRow("focused button") << "button" << int(Qt::Key_Return);
        QTest::newRow("result line") << "result" << int(Qt::Key_Return);
    }

    void returnConverts()
    {
        QFETCH_GLOBAL(QString, typedValue);
        QFETCH(QString, input);
        QFETCH(int, key);
        const auto &panel = panelOf(QStringLiteral("Mass"));
        // Keyboard focus moves only within an active window, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&page()));
        panel.value_input->selectAll();
        // The value is typed for every row, so that a key pressed in any widget must lead to the
        // same 2.5 kg.
        QTest::keyClicks(panel.value_input, typedValue);
        const QHash<QString, QWidget *> widgets{{QStringLiteral("value"), panel.value_input},
                                                {QStringLiteral("from"), panel.from_unit},
                                                {QStringLiteral("to"), panel.to_unit},
                                                {QStringLiteral("button"), panel.convert_button},
                                                {QStringLiteral("result"), panel.result_label}};
        QWidget *target = widgets.value(input);
        target->setFocus(Qt::TabFocusReason);
        // The Enter key of the keypad arrives with the keypad modifier, the main Return key
        // without one.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: 2500.0000 g"));
        // No other panel converted.
        for (int i = 1; i < page().panel_count(); ++i)
            QCOMPARE(page().panel(i).result_label->text(), QStringLiteral("Result: -"));
    }

    void escapeClearsTheSearch()
    {
        // Typed letter by letter: after "m" Mass is still visible, then "mm" hides it and Length,
        // the first match, becomes current.
        QTest::keyClicks(page().search_input, QStringLiteral("mm"));
        // The extra brackets keep the commas of the list from being read as separate macro
        // arguments.
        QCOMPARE(visibleCategories(), (QStringList{QStringLiteral("Length"), QStringLiteral("Area"),
                                                   QStringLiteral("Pressure")}));
        QTest::keyClick(page().search_input, Qt::Key_Escape);
        QCOMPARE(page().search_input->text(), QString());
        QCOMPARE(visibleCategories().size(), 8);
        // Showing all the categories again must not move the selection back to Mass.
        QCOMPARE(currentCategory(), QStringLiteral("Length"));
    }

    // The result line can be selected with the mouse and from the keyboard, which reaches
    // it by Tab after "Convert", and copied.
    void resultCanBeCopied()
    {
        const auto &panel = panelOf(QStringLiteral("Mass"));
        QVERIFY(QTest::qWaitForWindowActive(&page()));
        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        QVERIFY(panel.result_label->textInteractionFlags().testFlags(Qt::TextSelectableByMouse
                                                                     | Qt::TextSelectableByKeyboard));
        panel.convert_button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(panel.convert_button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), panel.result_label);
        // Emptied first, so that text left over from before cannot pass for the copied result.
        QGuiApplication::clipboard()->clear();
        // Selects the whole line with the keyboard alone; the next key press copies it.
        QTest::keyClick(panel.result_label, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(panel.result_label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Result: 1000.0000 g"));
    }

    // Tab goes from the search field to the category list and through the shown panel.
    void tabOrder()
    {
        const auto &panel = panelOf(QStringLiteral("Mass"));
        QVERIFY(QTest::qWaitForWindowActive(&page()));
        page().search_input->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> expected{page().category_list, panel.value_input, panel.from_unit,
                                        panel.to_unit, panel.convert_button, panel.result_label};
        for (QWidget *next : expected) {
            // The key goes to whichever widget has the focus now, so each round starts where the
            // last one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void resultWaitsForConvert()
    {
        const auto &panel = panelOf(QStringLiteral("Mass"));
        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: 1000.0000 g"));

        // A new target unit updates the factor line at once, the result line not.
        QVERIFY(selectUnit(panel.to_unit, QStringLiteral("mg")));
        // 1 kg is 1000000 mg, above the limit for plain notation, so the line switches to an
        // exponent.
        QCOMPARE(panel.factor_label->text(),
                 QStringLiteral("1 kg") + approx + QStringLiteral("1.000000e+06 mg"));
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: 1000.0000 g"));

        // Nor does a new value.
        panel.value_input->setValue(3);
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: 1000.0000 g"));

        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        // Now both pending changes count: 3 kg in mg. The result line writes the number in full
        // where the factor line uses an exponent.
        QCOMPARE(panel.result_label->text(), QStringLiteral("Result: 3000000.0000 mg"));
    }

    void panelsKeepTheirOwnState()
    {
        const auto &mass = panelOf(QStringLiteral("Mass"));
        mass.value_input->setValue(5);
        QTest::mouseClick(mass.convert_button, Qt::LeftButton);

        page().category_list->setCurrentRow(rowOf(QStringLiteral("Length")));
        QCOMPARE(page().converter_stack->currentIndex(), rowOf(QStringLiteral("Length")));
        const auto &length = panelOf(QStringLiteral("Length"));
        // The 5 entered for Mass must not show up here; Length still has its start value.
        QCOMPARE(length.value_input->value(), 1.0);
        QTest::mouseClick(length.convert_button, Qt::LeftButton);
        QCOMPARE(length.result_label->text(), QStringLiteral("Result: 100.0000 cm"));

        page().category_list->setCurrentRow(0);
        QCOMPARE(page().converter_stack->currentIndex(), 0);
        // Switching away and back must keep both the value and the result of the Mass panel.
        QCOMPARE(mass.value_input->value(), 5.0);
        QCOMPARE(mass.result_label->text(), QStringLiteral("Result: 5000.0000 g"));
    }

    // Every row starts on Area, so that a row which must not move the selection shows it.
    void filter_data()
    {
        // When a search text finds something, the first visible category becomes current, even if
        // the former one is still shown. Without a match, or with blank text, the current category
        // stays.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("current");

        QTest::newRow("kg") << "kg" << QStringList{"Mass"} << "Mass";
        QTest::newRow("mm in codes of three categories")
            << "mm" << QStringList{"Length", "Area", "Pressure"} << "Length";
        // Area matches too, yet the selection moves from it to Mass, the first match.
        QTest::newRow("m everywhere but Energy")
            << "m" << QStringList{"Mass", "Length", "Volume", "Area", "Time", "Temperature", "Pressure"}
            << "Mass";
        QTest::newRow("category name in capitals") << "TEMP" << QStringList{"Temperature"} << "Temperature";
        QTest::newRow("spaces around") << "  kg " << QStringList{"Mass"} << "Mass";
        // Finds "mL", although the search text is in capitals.
        QTest::newRow("code letter case ignored") << "ML" << QStringList{"Volume"} << "Volume";
        // Nothing matches, so every row is hidden, but Area stays current and its panel stays on
        // show.
        QTest::newRow("display names not searched") << "Celsius" << QStringList{} << "Area";
        QTest::newRow("only spaces") << "   "
            << QStringList{"Mass", "Length", "Volume", "Area", "Time", "Temperature", "Pressure", "Energy"}
            << "Area";
    }

    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, visible);
        QFETCH(QString, current);

        page().category_list->setCurrentRow(rowOf(QStringLiteral("Area")));
        // Set at once, as by pasting: typed letter by letter, the prefixes would move the
        // selection before the whole text is there.
        page().search_input->setText(text);
        QCOMPARE(visibleCategories(), visible);
        QCOMPARE(currentCategory(), current);
        // The stack must follow the current category, also where the search has hidden its row.
        QCOMPARE(page().converter_stack->currentIndex(), rowOf(current));

        // Clearing the field shows every category again and keeps the current one.
        page().search_input->clear();
        QCOMPARE(visibleCategories().size(), 8);
        QCOMPARE(currentCategory(), current);
        QCOMPARE(page().converter_stack->currentIndex(), rowOf(current));
    }

    void everyPairConverts()
    {
        // Accepts the two notations of a rate: a plain number with at most six decimals, or one
        // digit, six decimals and an exponent of at least two digits. Only a full stop passes, in
        // the German run too.
        static const QRegularExpression rate(
            QStringLiteral("^(\\d+(\\.\\d{1,6})?|\\d\\.\\d{6}e[+-]\\d{2,})$"));
        // Four decimals and an optional minus sign. The bracketed part captures the unit for the
        // comparison below.
        static const QRegularExpression result(QStringLiteral("^Result: -?\\d+\\.\\d{4} (\\S+)$"));

        caliora::test::CapturedOutput output;
        for (int p = 0; p < page().panel_count(); ++p) {
            const auto &panel = page().panel(p);
            // Temperature shows a fixed text in place of a rate, so the number check is left out
            // for it.
            const bool formula = panel.category_name == u"Temperature";
            for (int i = 0; i < panel.from_unit->count(); ++i) {
                for (int j = 0; j < panel.to_unit->count(); ++j) {
                    panel.from_unit->setCurrentIndex(i);
                    panel.to_unit->setCurrentIndex(j);
                    const QString from = panel.from_unit->currentData().toString();
                    const QString to = panel.to_unit->currentData().toString();
                    // Names the pair in the failure message, as the loops give no other hint of
                    // where a check failed.
                    const QString pair = panel.category_name + u' ' + from + u' ' + to;

                    const QString factor = panel.factor_label->text();
                    if (formula) {
                        QCOMPARE(factor, QStringLiteral("Formula-based conversion"));
                    } else {
                        const QString prefix = QStringLiteral("1 ") + from + approx;
                        const QString suffix = u' ' + to;
                        QVERIFY2(factor.startsWith(prefix) && factor.endsWith(suffix), qPrintable(pair));
                        // Cuts out what lies between prefix and suffix, so "1000" remains of a
                        // line that ends in "1000 g".
                        const QString number =
                            factor.mid(prefix.size(), factor.size() - prefix.size() - suffix.size());
                        QVERIFY2(rate.match(number).hasMatch(), qPrintable(pair + u' ' + number));
                    }

                    // The loop does not make the category current, so most of these panels are
                    // hidden. click() works on a hidden button, whereas a simulated mouse click
                    // needs a visible one.
                    panel.convert_button->click();
                    const auto match = result.match(panel.result_label->text());
                    QVERIFY2(match.hasMatch(), qPrintable(pair + u' ' + panel.result_label->text()));
                    QCOMPARE(match.captured(1), to);
                }
            }
        }
        // One capture spans the whole loop, so a single reported error for any pair would show
        // here.
        QCOMPARE(output.out(), QString());
    }

    // The page offers only codes of the category, so a foreign code has to be slipped into
    // a box to reach the failure path.
    void unknownCodeReported_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("factorLine");
        QTest::addColumn<QString>("stdoutLine");

        // A unit without a known rate leaves the factor line empty. The fixed text of Temperature,
        // in the next row, does not depend on the codes.
        QTest::newRow("factor category") << "Mass" << "" << "Conversion error: unknown Mass unit code \"zz\"";
        QTest::newRow("Temperature") << "Temperature" << "Formula-based conversion"
                                     << "Conversion error: unknown Temperature unit code \"zz\"";
    }

    void unknownCodeReported()
    {
        QFETCH(QString, category);
        QFETCH(QString, factorLine);
        QFETCH(QString, stdoutLine);

        const auto &panel = panelOf(category);
        panel.to_unit->addItem(QStringLiteral("zz (zz)"), QStringLiteral("zz"));
        // addItem puts the entry last without selecting it, so it is chosen by the final index.
        panel.to_unit->setCurrentIndex(panel.to_unit->count() - 1);
        QCOMPARE(panel.factor_label->text(), factorLine);

        // The capture starts after the unit is chosen, so the single line expected below comes
        // from the click.
        caliora::test::CapturedOutput output;
        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        QCOMPARE(panel.result_label->text(), QStringLiteral("Error in conversion"));
        QCOMPARE(output.outLines(), QStringList{stdoutLine});
        QCOMPARE(output.err(), QString());

        // The page stays usable.
        panel.to_unit->setCurrentIndex(0);
        QTest::mouseClick(panel.convert_button, Qt::LeftButton);
        // Only the start of the line is compared, because the two categories give different
        // numbers.
        QVERIFY(panel.result_label->text().startsWith(QStringLiteral("Result: ")));
    }
};

// As Q_OBJECT is used in this .cpp, the moc output is included at its end, where the class is
// complete.
CALIORA_TEST_MAIN(TestGuiMedicalConverter)
#include "test_gui_medical_converter.moc"
