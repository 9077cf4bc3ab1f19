/*
 * Drives the calculators page through Qt Test and checks its layout, card results, search,
 * countdown and keyboard handling. A test gets its page from a fixture built at the first call of
 * page(), acts on the widgets or calls the page's methods, and compares the text of the labels;
 * cleanup then drops the fixture, so no state passes to the next test or data row. Table rows
 * carry functions rather than widget pointers, because no page exists yet when the rows are made.
 * The order of the title list is shared: places and notes are matched to it by index.
 */
#include "support/test_support.h"

#include "ui/calculator_cards.h"
#include "ui/calculators_page.h"
#include "utils/card_engine.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using caliora::ui::CalculatorsPage;
using namespace Qt::StringLiterals;
namespace db = caliora::db;

namespace {

// The page gets a session on an SQLite file that is never created: the calculators use
// no stored data.
struct PageFixture
{
    // Members are built from top to bottom and destroyed in reverse, and each needs the one above
    // it: the path lies in the directory, the engine takes the path, the session the engine and
    // the page the session. Reordering them would use a member before it exists.
    QTemporaryDir dir;
    QString databasePath = dir.filePath(u"never_opened.db"_s);
    db::Engine engine{db::ConnectionTarget{db::Dialect::SQLite, u"sqlite:///"_s + databasePath,
                                           databasePath, {}, {}, {}, {}, {}, {}, {}}};
    db::Session session{engine};
    CalculatorsPage page{session};
};

// Sets a card's inputs and names the result label to read.
using Prepare = std::function<QLabel *(CalculatorsPage &)>;
// Names a widget of the page.
using Pick = std::function<QWidget *(CalculatorsPage &)>;

// The card's action button: the one button of the card frame that is not the countdown's.
QPushButton *actionButtonOf(CalculatorsPage &page, QLabel *result)
{
    // The result label and the action button share the card frame as parent, so the search starts
    // there. The card's star is a QToolButton, which is not a QPushButton, and is therefore not
    // found. The answer is null when no other push button is left.
    const auto buttons = result->parentWidget()->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button != page.btn_start_timer)
            return button;
    }
    return nullptr;
}

// The first four tabs hold the eighteen original cards; the score tabs follow them.
constexpr int originalTabs = 4;

// Sums the cards from the score table itself, so a card added there raises the expected totals
// without an edit in these tests.
int scoreCardCount()
{
    int count = 0;
    for (const auto &tab : caliora::cards::score_tabs())
        count += int(tab.cards.size());
    return count;
}

// The widgets of a kind on the first four tabs, in the page's order.
template <typename T>
QList<T> onOriginalTabs(const CalculatorsPage &page)
{
    // Appends the finds tab by tab, so all of tab 0 comes before tab 1. Score tabs are left out,
    // which keeps counts such as the eighteen action buttons independent of the score table.
    QList<T> found;
    for (int tab = 0; tab < originalTabs; ++tab)
        found += page.tabs->widget(tab)->findChildren<T>();
    return found;
}

// The visible cards of the first four tabs, in order.
QStringList visibleTitles(const CalculatorsPage &page)
{
    // Asks isHidden() and not isVisible(): most tests never show the page, and a widget on a page
    // that is not shown is not visible even when the filter keeps it. isHidden() tells whether the
    // card itself was hidden.
    QStringList titles;
    for (const auto &card : page.all_cards) {
        if (card.tab < originalTabs && !card.widget->isHidden())
            titles << card.title;
    }
    return titles;
}

// Lower-case titles in the page's card order, as the page's own entries hold them. cardPlaces and
// cardNotes_data pair their lists with this one by index, so a card inserted here needs its place
// and its fact at the same position.
const QStringList allTitles{
    u"body mass index (bmi)"_s, u"egfr (mdrd equation)"_s, u"respiratory rate helper"_s,
    u"body adipose index (bai)"_s, u"body shape index (bsi)"_s, u"total body water (tbw)"_s,
    u"corpulence index"_s, u"waist-to-hip ratio"_s, u"pignet index (body build)"_s,
    u"heel-ball index"_s, u"pediatric dosage"_s, u"iv drip rate"_s, u"glucose converter"_s,
    u"temperature converter"_s, u"mortality rates (general)"_s, u"maternal mortality ratio"_s,
    u"birth & fertility"_s, u"pop. growth rate"_s};

} // namespace

// Makes the two function types known to Qt's metatype system, so that addColumn and QFETCH can
// carry them. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Pick)

class TestGuiCalculators : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageFixture> m_fixture;
    // A fresh page per test, made on first use so that a test can pin a locale first.
    CalculatorsPage &page()
    {
        // Later calls within the same test return the same page, so page() can be called as often
        // as needed. References and widget pointers taken from it end with cleanup.
        if (!m_fixture)
            m_fixture = std::make_unique<PageFixture>();
        return m_fixture->page;
    }

private slots:
    // Qt Test calls this after each test function and, for tests with a table, after each row, so
    // every row starts from the page's initial values.
    void cleanup()
    {
        // Has to run before the reset: the temporary directory is deleted with the fixture, and
        // the file would then be absent whatever the page had done.
        if (m_fixture)
            QVERIFY(!QFileInfo::exists(m_fixture->databasePath));
        m_fixture.reset();
    }

    // Checks the page before any input: tab order and labels, every original card visible, the
    // countdown at rest and all results still blank.
    void firstShownState()
    {
        // The four tabs first, then one tab per score group in its order.
        const auto &scoreTabs = caliora::cards::score_tabs();
        QCOMPARE(page().tabs->count(), originalTabs + int(scoreTabs.size()));
        QCOMPARE(page().tabs->currentIndex(), 0);
        const QStringList labels{u"Medical (ZovEdaz)"_s, u"Pharmacy"_s, u"Laboratory"_s, u"Health Indicators"_s};
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(page().tabs->tabText(i), labels.at(i));
        for (std::size_t i = 0; i < scoreTabs.size(); ++i)
            QCOMPARE(page().tabs->tabText(originalTabs + int(i)), scoreTabs[i].label);

        QCOMPARE(visibleTitles(page()), allTitles);
        QCOMPARE(page().timer_label->text(), u"30"_s);
        QVERIFY(page().btn_start_timer->isEnabled());
        // The page makes its timer at the first start of the countdown, so the pointer is null
        // until then. Tests that use the timer click the start button first.
        QVERIFY(!page().timer);

        // Every result shows "-" until calculated: the eighteen cards' and each score card's,
        // as each tab is shown.
        for (int tab = 0; tab < page().tabs->count(); ++tab) {
            page().tabs->setCurrentIndex(tab);
            int dashes = 0;
            // Adds one for each label whose whole text is a dash. A dash inside a title, as in
            // "Heel-Ball Index", does not count because the text is compared as a whole.
            for (QLabel *label : page().tabs->widget(tab)->findChildren<QLabel *>())
                dashes += label->text() == u"-"_s;
            int cardsOnTab = 0;
            for (const auto &card : page().all_cards)
                cardsOnTab += card.tab == tab;
            // Equal numbers mean one blank result per card on this tab, so a card that starts with
            // a figure, or one without a result label, fails here.
            QCOMPARE(dashes, cardsOnTab);
        }
        QCOMPARE(page().all_cards.size(), 18 + scoreCardCount());
    }

    // Where each card lies: tab, section box (empty: the tab's plain grid), grid cell.
    void cardPlaces()
    {
        // The place a card is expected in. Rows and columns count within the section box, so they
        // start again at 0, 0 in each section.
        struct Place
        {
            int tab;
            QString section;
            int row, column;
        };
        // One entry per original card, in the order of allTitles. For example the fifth entry, {0,
        // Body Composition, 0, 1}, belongs to "body shape index (bsi)": first tab, second box, top
        // row, right column.
        const QList<Place> places{
            {0, u"Basic Clinical Metrics"_s, 0, 0}, {0, u"Basic Clinical Metrics"_s, 0, 1},
            {0, u"Basic Clinical Metrics"_s, 1, 0}, {0, u"Body Composition"_s, 0, 0},
            {0, u"Body Composition"_s, 0, 1}, {0, u"Body Composition"_s, 1, 0},
            {0, u"Body Composition"_s, 1, 1}, {0, u"Body Measurements & Build"_s, 0, 0},
            {0, u"Body Measurements & Build"_s, 0, 1}, {0, u"Body Measurements & Build"_s, 1, 0},
            {1, {}, 0, 0}, {1, {}, 0, 1}, {2, {}, 0, 0}, {2, {}, 0, 1},
            {3, u"Mortality Metrics"_s, 0, 0}, {3, u"Mortality Metrics"_s, 0, 1},
            {3, u"Fertility & Population Growth"_s, 0, 0}, {3, u"Fertility & Population Growth"_s, 0, 1}};
        QCOMPARE(page().all_cards.size(), places.size() + scoreCardCount());

        for (int i = 0; i < places.size(); ++i) {
            const auto &card = page().all_cards.at(i);
            const Place &want = places.at(i);
            QCOMPARE(card.title, allTitles.at(i));
            QCOMPARE(card.tab, want.tab);
            // Asks for an ancestor, not the direct parent, because a scroll area's content widget
            // and a section box can lie between the tab and the card.
            QVERIFY(page().tabs->widget(want.tab)->isAncestorOf(card.widget));

            // "&" is doubled in a group box title so that it shows and makes no shortcut.
            auto *box = qobject_cast<QGroupBox *>(card.widget->parentWidget());
            // Without a group box around the card the cast gives null and the empty string is
            // compared, which matches the {} entries of tabs 1 and 2. The doubled "&" is folded
            // back so the list above can hold the title as a reader sees it.
            QCOMPARE(box ? box->title().replace(u"&&"_s, u"&"_s) : QString(), want.section);
            if (box)
                QVERIFY(QKeySequence::mnemonic(box->title()).isEmpty());

            // findChildren also returns layouts nested deeper, such as those inside the cards. The
            // wanted grid is the one that holds this card as an item; indexOf gives -1 for the
            // others.
            QGridLayout *grid = nullptr;
            for (auto *layout : card.widget->parentWidget()->findChildren<QGridLayout *>()) {
                if (layout->indexOf(card.widget) >= 0)
                    grid = layout;
            }
            QVERIFY(grid);
            QCOMPARE(grid->spacing(), 15);
            // The start values of -1 match no cell, so a position that was never filled in cannot
            // pass as row 0, column 0.
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(card.widget), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(row, want.row);
            QCOMPARE(column, want.column);
        }

        // The score cards follow in their tabs' order, one to a row, on scrolled tabs.
        int entry = int(places.size());
        const auto &scoreTabs = caliora::cards::score_tabs();
        for (std::size_t tab = 0; tab < scoreTabs.size(); ++tab) {
            const int tabIndex = originalTabs + int(tab);
            QVERIFY(qobject_cast<QScrollArea *>(page().tabs->widget(tabIndex)));
            for (std::size_t i = 0; i < scoreTabs[tab].cards.size(); ++i) {
                // The index runs on across the tabs from the end of the original cards, so this
                // also proves that the page lists score cards tab by tab, with none left out or
                // placed between.
                const auto &card = page().all_cards.at(entry++);
                QCOMPARE(card.title, scoreTabs[tab].cards[i].title.toLower());
                QCOMPARE(card.tab, tabIndex);
                QVERIFY(page().tabs->widget(tabIndex)->isAncestorOf(card.widget));
                // On a score tab the grid is the first item of the content widget's layout. If
                // that item is a widget and not a layout, layout() gives null, the cast passes the
                // null on and the check below reports it.
                auto *grid = qobject_cast<QGridLayout *>(card.widget->parentWidget()->layout()->itemAt(0)->layout());
                QVERIFY(grid);
                int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(grid->indexOf(card.widget), &row, &column, &rowSpan, &columnSpan);
                QCOMPARE(row, int(i));
                QCOMPARE(column, 0);
            }
        }

        // Tabs 0 and 3 scroll with resizing content; tabs 1 and 2 are plain widgets.
        for (int tab = 0; tab < 4; ++tab) {
            auto *scroll = qobject_cast<QScrollArea *>(page().tabs->widget(tab));
            // Compares two truths, so it fails both when tab 0 or 3 lacks its scroll area and when
            // tab 1 or 2 gains one.
            QCOMPARE(scroll != nullptr, tab == 0 || tab == 3);
            if (scroll)
                QVERIFY(scroll->widgetResizable());
        }
    }

    // Each card says where its formula comes from and its main limit, on the card frame as
    // tooltip and accessible description, so the grid keeps its fixed cards. One fact per
    // card is read back; every card has a row.
    void cardNotes_data()
    {
        // The facts stand in the order of allTitles and are joined to it by index, so a fact moved
        // by one place would be looked for on the wrong card. The title doubles as the row name in
        // the test's output.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fact");
        const QStringList facts{
            u"lower action points are advised for Asian populations"_s,
            u"recommend the race-free CKD-EPI 2021 equation"_s,
            u"A full 60-second count is more reliable"_s,
            u"(Bergman 2011)"_s,
            u"(Krakauer and Krakauer 2012)"_s,
            u"men 2.447 - 0.09516 x age"_s,
            u"(Rohrer 1921)"_s,
            u"0.90 or more in men and 0.85 or more in women"_s,
            u"historical army measure of body build"_s,
            u"no clinical reference values"_s,
            u"No maximum dose is applied: check the result against the drug's label"_s,
            u"rounded to whole drops per minute"_s,
            u"For glucose only"_s,
            u"converts units only"_s,
            u"The Type choice does not change the formula"_s,
            u"within 42 days of its end"_s,
            u"general fertility rate"_s,
            u"It leaves out migration"_s};
        for (int i = 0; i < allTitles.size(); ++i)
            QTest::newRow(qPrintable(allTitles.at(i))) << allTitles.at(i) << facts.at(i);
    }

    void cardNotes()
    {
        QFETCH(QString, title);
        QFETCH(QString, fact);
        // Looks the card up by title instead of index, so a row does not depend on the page's
        // order. A title with no card ends at the check below before the iterator is used.
        const auto card = std::find_if(page().all_cards.cbegin(), page().all_cards.cend(),
                                       [&](const auto &entry) { return entry.title == title; });
        QVERIFY(card != page().all_cards.cend());
        const QString description = card->widget->accessibleDescription();
        QVERIFY2(description.contains(fact), qPrintable(description));
        // The tooltip is the same note as rich text, which Qt wraps to a readable width.
        const QString tip = card->widget->toolTip();
        QVERIFY(Qt::mightBeRichText(tip));
        // Turning the HTML back into plain text removes tags and resolves escapes such as &amp;,
        // so the tooltip and the accessible description can be compared word for word.
        QTextDocument document;
        document.setHtml(tip);
        QCOMPARE(document.toPlainText(), description);
        // The note sits on the frame only: no label or other widget was added for it. The
        // card's star has a tooltip of its own, what a click on it does.
        for (auto *child : card->widget->findChildren<QWidget *>()) {
            // The star is recognised by the end of its object name. Its tooltip and accessible
            // name have to be the same text, and the loop then skips the rule for the other
            // children.
            if (child->objectName().endsWith(u"_favourite"_s)) {
                QCOMPARE(child->toolTip(), child->accessibleName());
                QVERIFY(child->toolTip().endsWith(u" favourites"_s));
                continue;
            }
            // findChildren goes through all levels below the frame but leaves out the frame
            // itself, so the note on the frame does not trip this check.
            QVERIFY2(child->toolTip().isEmpty() && child->accessibleDescription().isEmpty(),
                     qPrintable(child->objectName()));
        }
    }

    // The looks that belong to the style-sheet contract and the header.
    void fixedLooks()
    {
        // Goes through score cards as well as original ones, so both kinds have to keep the same
        // frame and title row.
        for (const auto &card : page().all_cards) {
            QCOMPARE(card.widget->objectName(), u"calc_card"_s);
            QCOMPARE(card.widget->frameShape(), QFrame::StyledPanel);
            // The rule is bound to the object name checked above. Renaming the frame without
            // changing the selector would drop its background and border, and a rule without the
            // selector would spread to the widgets inside the card.
            QCOMPARE(card.widget->styleSheet(),
                     u"#calc_card { background-color: #2d2d2d; border-radius: 8px; border: 1px solid #3d3d3d; padding: 10px; }"_s);
            // The title's row: the title, then the card's star.
            QLayout *title_row = card.widget->layout()->itemAt(0)->layout();
            QVERIFY(title_row);
            auto *title = qobject_cast<QLabel *>(title_row->itemAt(0)->widget());
            QVERIFY(title);
            QVERIFY(qobject_cast<QToolButton *>(title_row->itemAt(1)->widget()));
            QCOMPARE(title->text().toLower(), card.title);
            QCOMPARE(title->styleSheet(), u"font-weight: bold; font-size: 16px; color: #0a84ff; margin-bottom: 10px;"_s);
        }
        QCOMPARE(page().bmi_res->styleSheet(), u"font-weight: bold; color: white;"_s);
        QCOMPARE(page().search_input->placeholderText(), u"Search calculators..."_s);
        // Minimum and maximum are equal, which fixes the width of the search field at 250 whatever
        // the layout offers.
        QCOMPARE(page().search_input->minimumWidth(), 250);
        QCOMPARE(page().search_input->maximumWidth(), 250);
        QCOMPARE(page().timer_label->alignment(), Qt::AlignCenter);

        // Collects the buttons that have an object name; each of them has to be called "primary".
        // Buttons without a name, among them the other cards' action buttons, are passed over.
        QStringList primary;
        for (QPushButton *button : onOriginalTabs<QPushButton *>(page())) {
            if (!button->objectName().isEmpty()) {
                QCOMPARE(button->objectName(), u"primary"_s);
                primary << button->text();
            }
        }
        // Sorting makes the comparison independent of the page's order. The sort goes by character
        // code, so "Calculate eGFR" comes last: capitals stand before small letters.
        primary.sort();
        QCOMPARE(primary, (QStringList{u"Calculate BMI"_s, u"Calculate Dosage"_s, u"Calculate Flow Rate"_s,
                                       u"Calculate eGFR"_s}));

        // Ranges come before initial values, so values above Qt's default maxima stay.
        QCOMPARE(page().iv_vol->value(), 1000.0);
        QCOMPARE(page().mort_population->value(), 100000);
        QCOMPARE(page().mmr_births->maximum(), 10000000);
        QCOMPARE(page().temp_val->minimum(), -100.0);
        QCOMPARE(page().iv_factor->currentText(), u"10 (Macro)"_s);
        QVERIFY(!page().is_black->isChecked());
    }

    // Each row gives a function that sets the inputs and returns the label to read, the exact text
    // expected after calculating, and whether the page is made under a German locale.
    void cardResults_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("german");

        using P = CalculatorsPage;
        // Makes every row twice with the same expected text, so a result that took its decimal
        // comma or digit grouping from the locale fails in the German half.
        for (bool german : {false, true}) {
            const char *suffix = german ? ", German locale" : "";
            // The suffix keeps the names of the two halves apart. The lambda reads german and
            // suffix by reference, which holds because rows are added inside the same round of the
            // loop.
            const auto row = [&](const char *name, Prepare prepare, const QString &expected) {
                QTest::addRow("%s%s", name, suffix) << prepare << expected << german;
            };
            // Every card as the page starts.
            row("1 initial", [](P &p) { return p.bmi_res; }, u"BMI: 24.2 (Normal)"_s);
            row("2 initial", [](P &p) { return p.gfr_res; }, u"eGFR: 82.8 mL/min/1.73m\u00b2"_s);
            row("3 initial", [](P &p) { return p.rr_res; }, u"Respiratory Rate: 0 breaths/min"_s);
            row("4 initial", [](P &p) { return p.bai_res; }, u"BAI: 27.1%"_s);
            row("5 initial", [](P &p) { return p.bsi_res; }, u"BSI: 0.0733"_s);
            row("6 initial", [](P &p) { return p.tbw_res; }, u"TBW: 40.4 Liters"_s);
            row("7 initial", [](P &p) { return p.corp_res; }, u"Corpulence Index: 14.2 kg/m\u00b3"_s);
            row("8 initial", [](P &p) { return p.wh_res; }, u"Ratio: 0.80"_s);
            row("9 initial", [](P &p) { return p.pignet_res; }, u"Pignet Index: 10 (Strong)"_s);
            row("10 initial", [](P &p) { return p.hbi_res; }, u"HBI: 60.0"_s);
            row("11 initial", [](P &p) { return p.ped_res; }, u"Total: 150.0 mg/day | 50.0 mg per dose"_s);
            // The start values include 1000 for the volume and 10 for the drop factor; over 60
            // minutes that is 10000 / 60 = 166.67, shown as the whole number 167.
            row("12 initial", [](P &p) { return p.iv_res; }, u"Flow Rate: 167 gtt/min"_s);
            row("13 initial", [](P &p) { return p.glu_res; }, u"Result: 5.6 mmol/L"_s);
            row("14 initial", [](P &p) { return p.temp_res; }, u"Result: 98.6 \u00b0F"_s);
            row("15 initial", [](P &p) { return p.mort_res; }, u"Result: 0.00 per 1,000"_s);
            row("16 initial", [](P &p) { return p.mmr_res; }, u"MMR: 0.0 per 100,000 live births"_s);
            row("17 initial", [](P &p) { return p.birth_res; }, u"Result: 0.00 per 1,000"_s);
            row("18 initial", [](P &p) { return p.growth_res; }, u"Growth Rate: 0.00%"_s);

            row("13 second item", [](P &p) { p.glu_unit->setCurrentIndex(1); return p.glu_res; },
                u"Result: 1800 mg/dL"_s);
            // The number stays while its unit changes: 37 is now read as Fahrenheit, and (37 - 32)
            // x 5 / 9 = 2.78 shows as 2.8.
            row("14 second item", [](P &p) { p.temp_unit->setCurrentIndex(1); return p.temp_res; },
                u"Result: 2.8 \u00b0C"_s);

            // Ties go to the even digit, from the exact double.
            row("bmi 24.25 tie to even", [](P &p) { p.weight_input->setValue(24.25); p.height_input->setValue(100); return p.bmi_res; },
                u"BMI: 24.2 (Normal)"_s);
            // The category is chosen from the unrounded figure. 24.96 kg at 1 m gives 24.96, which
            // shows as 25.0 yet is still below 25 and so Normal.
            row("bmi shows 25.0 but stays Normal", [](P &p) { p.weight_input->setValue(24.96); p.height_input->setValue(100); return p.bmi_res; },
                u"BMI: 25.0 (Normal)"_s);
            // Height less weight and chest: 170 - 70.5 - 90 = 9.5. The even neighbour is 10, so
            // the text shows 10, while the unrounded 9.5 is below 10 and gets the stronger label.
            row("pignet 9.5 tie to 10, Very Strong", [](P &p) { p.pignet_weight->setValue(70.5); return p.pignet_res; },
                u"Pignet Index: 10 (Very Strong)"_s);
            // 171 - 70.5 - 90 = 10.5 also rounds to the even 10, so this row and the one above
            // show the same number with different labels.
            row("pignet 10.5 tie to 10, Strong", [](P &p) { p.pignet_height->setValue(171); p.pignet_weight->setValue(70.5); return p.pignet_res; },
                u"Pignet Index: 10 (Strong)"_s);
            // 170 - 79.9 - 90.4 = -0.3 rounds to zero but keeps its minus sign, so the text reads
            // -0.
            row("pignet -0.3 keeps its sign", [](P &p) { p.pignet_weight->setValue(79.9); p.pignet_chest->setValue(90.4); return p.pignet_res; },
                u"Pignet Index: -0 (Very Strong)"_s);
            // 100 / 160 is 0.625, which a double holds exactly, so this is a true tie: the even
            // digit 2 wins over 3.
            row("ratio 0.625 tie to 0.62", [](P &p) { p.wh_waist->setValue(100); p.wh_hip->setValue(160); return p.wh_res; },
                u"Ratio: 0.62"_s);
            row("iv 2.5 to even 2", [](P &p) { p.iv_vol->setValue(1); p.iv_time->setValue(4); return p.iv_res; },
                u"Flow Rate: 2 gtt/min"_s);
            // 3 x 10 / 4 = 7.5 goes up to 8, where the row above takes 2.5 down to 2. Together
            // they tell rounding to even from rounding half up, which would give 3 and 8.
            row("iv 7.5 to even 8", [](P &p) { p.iv_vol->setValue(3); p.iv_time->setValue(4); return p.iv_res; },
                u"Flow Rate: 8 gtt/min"_s);
            row("iv micro drop factor 60", [](P &p) { p.iv_factor->setCurrentIndex(3); return p.iv_res; },
                u"Flow Rate: 1000 gtt/min"_s);
            // 1.25 x 18 = 22.5, a tie that goes down to the even 22; the next row has 1.75 x 18 =
            // 31.5, which goes up to 32.
            row("glucose 22.5 to even 22", [](P &p) { p.glu_unit->setCurrentIndex(1); p.glu_val->setValue(1.25); return p.glu_res; },
                u"Result: 22 mg/dL"_s);
            row("glucose 31.5 to even 32", [](P &p) { p.glu_unit->setCurrentIndex(1); p.glu_val->setValue(1.75); return p.glu_res; },
                u"Result: 32 mg/dL"_s);

            row("temperature -100 C", [](P &p) { p.temp_val->setValue(-100); return p.temp_res; },
                u"Result: -148.0 \u00b0F"_s);
            row("temperature 212 F", [](P &p) { p.temp_unit->setCurrentIndex(1); p.temp_val->setValue(212); return p.temp_res; },
                u"Result: 100.0 \u00b0C"_s);
            // Body fat and body water cannot be nil or negative: the formula's figure
            // (BAI -5.4 %, TBW -3.3 L) is not shown.
            row("bai negative", [](P &p) { p.bai_hip->setValue(50); p.bai_height->setValue(250); return p.bai_res; },
                u"BAI: inputs out of range"_s);
            // Just above the limit: 71.55 / 2.5^1.5 is about 18.10, and taking away 18 leaves
            // 0.10. With a hip of 50 the same sum gives 12.65 - 18 = -5.35, the row above.
            row("bai lowest positive", [](P &p) { p.bai_hip->setValue(71.55); p.bai_height->setValue(250); return p.bai_res; },
                u"BAI: 0.1%"_s);
            row("tbw negative", [](P &p) { p.tbw_age->setValue(120); p.tbw_weight->setValue(1); p.tbw_height->setValue(50); return p.tbw_res; },
                u"TBW: inputs out of range"_s);
            // The formula gives about 0.04 litres here, which is positive but would show as 0.0.
            // The refusal therefore also covers figures that round to zero, not just negative
            // ones.
            row("tbw showing as zero", [](P &p) { p.tbw_age->setValue(86); p.tbw_weight->setValue(1.2); p.tbw_height->setValue(50); return p.tbw_res; },
                u"TBW: inputs out of range"_s);
            // The count covers 30 seconds and is doubled to a minute: 99 x 2 = 198.
            row("rr 99 breaths", [](P &p) { p.breaths_input->setValue(99); return p.rr_res; },
                u"Respiratory Rate: 198 breaths/min"_s);
            row("growth -100 percent", [](P &p) { p.growth_deaths->setValue(1000); return p.growth_res; },
                u"Growth Rate: -100.00%"_s);
            // The largest quotient of the table, 1000000 / 1 x 1000, has to come out as plain
            // digits: no group separators and no exponent.
            row("mortality without grouping", [](P &p) { p.mort_deaths->setValue(1000000); p.mort_population->setValue(1); return p.mort_res; },
                u"Result: 1000000000.00 per 1,000"_s);
            // 1 / 3 x 1000 = 333.33; a division of whole numbers would give 0.
            row("birth rate keeps the fraction", [](P &p) { p.birth_count->setValue(1); p.birth_pop->setValue(3); return p.birth_res; },
                u"Result: 333.33 per 1,000"_s);
            row("mmr 1 in 3", [](P &p) { p.mmr_deaths->setValue(1); p.mmr_births->setValue(3); return p.mmr_res; },
                u"MMR: 33333.3 per 100,000 live births"_s);
            // Both choices act on the same figure as factors: one lowers it, the other raises it,
            // and 82.8 ends at 74.4.
            row("gfr female and black", [](P &p) { p.gfr_gender->setCurrentText(u"Female"_s); p.is_black->setChecked(true); return p.gfr_res; },
                u"eGFR: 74.4 mL/min/1.73m\u00b2"_s);
            row("tbw female", [](P &p) { p.tbw_gender->setCurrentIndex(1); return p.tbw_res; },
                u"TBW: 33.3 Liters"_s);
            // 0.5 x 0.1 is held as a double slightly above 0.05, so it is no tie and shows as 0.1.
            // Divided by six doses it is about 0.008, which shows as 0.0; the dose is taken from
            // the unrounded total.
            row("dosage at the smallest inputs", [](P &p) { p.ped_freq->setValue(6); p.ped_weight->setValue(0.5); p.ped_dose->setValue(0.1); return p.ped_res; },
                u"Total: 0.1 mg/day | 0.0 mg per dose"_s);
        }
    }

    // Sets the inputs, clicks the card's button with the mouse and reads the label. The function
    // in the row has to return the result label of the card it sets, since the button is found
    // through that label.
    void cardResults()
    {
        QFETCH(Prepare, prepare);
        QFETCH(QString, expected);
        QFETCH(bool, german);

        // Widgets take the default locale when they are made, so it is pinned first.
        std::optional<caliora::test::GermanLocale> locale;
        // The optional keeps the locale pinned until the test function returns. It has to be
        // filled before the first page() call on the next line but one, because that call makes
        // the widgets.
        if (german)
            locale.emplace();
        QLabel *result = prepare(page());
        // Still a dash after the inputs were set, so setting a value does not calculate by itself
        // and the text read below comes from the click.
        QCOMPARE(result->text(), u"-"_s);
        QPushButton *button = actionButtonOf(page(), result);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(result->text(), expected);
    }

    // The drop-down of these two cards is a label for the reader and has no part in the sum: 7 /
    // 3000 x 1000 = 2.33 and 41 / 2000 x 1000 = 20.50 for every item.
    void rateTypesDoNotChangeTheResult()
    {
        page().mort_deaths->setValue(7);
        page().mort_population->setValue(3000);
        page().birth_count->setValue(41);
        page().birth_pop->setValue(2000);
        const struct
        {
            QComboBox *type;
            QLabel *result;
            QString expected;
        } cards[]{{page().mort_type, page().mort_res, u"Result: 2.33 per 1,000"_s},
                  {page().birth_type, page().birth_res, u"Result: 20.50 per 1,000"_s}};
        for (const auto &card : cards) {
            // With a single item the loop would never change the type and the test would prove
            // nothing.
            QVERIFY(card.type->count() > 1);
            for (int i = 0; i < card.type->count(); ++i) {
                card.type->setCurrentIndex(i);
                actionButtonOf(page(), card.result)->click();
                QCOMPARE(card.result->text(), card.expected);
            }
        }
    }

    // A result stays on show after an input changes, until the card is calculated again. Clearing
    // or refreshing it on each change would break this.
    void changingAnInputKeepsTheResult()
    {
        page().calc_bmi();
        QCOMPARE(page().bmi_res->text(), u"BMI: 24.2 (Normal)"_s);
        page().weight_input->setValue(120);
        QCOMPARE(page().bmi_res->text(), u"BMI: 24.2 (Normal)"_s);
    }

    // Every input at the ends of its range, every drop-down item: no result is inf,
    // NaN or an error, on any card.
    void extremeInputsGiveFiniteResults()
    {
        const auto spins = onOriginalTabs<QDoubleSpinBox *>(page());
        const auto wholes = onOriginalTabs<QSpinBox *>(page());
        const auto combos = onOriginalTabs<QComboBox *>(page());
        QList<QPushButton *> actions;
        for (QPushButton *button : onOriginalTabs<QPushButton *>(page())) {
            if (button != page().btn_start_timer)
                actions << button;
        }
        // Guards the sweep below: a card whose button was not collected would go untested.
        QCOMPARE(actions.size(), 18);

        // Corners: all at minimum, all at maximum, and every other input at its maximum
        // (two ways round), which puts small divisors under large dividends.
        for (int corner = 0; corner < 4; ++corner) {
            int n = 0;
            // Call this once per box, since it counts. Corner 0 gives false and corner 1 true;
            // corner 2 picks boxes 0, 2, 4 and so on, corner 3 the boxes between. The count runs
            // on from the decimal boxes into the whole-number ones and starts again at each
            // corner.
            const auto atMaximum = [&] { return corner == 1 || (corner >= 2 && n++ % 2 == corner - 2); };
            for (QDoubleSpinBox *box : spins)
                box->setValue(atMaximum() ? box->maximum() : box->minimum());
            for (QSpinBox *box : wholes)
                box->setValue(atMaximum() ? box->maximum() : box->minimum());
            // The remainder wraps short lists round: a list of two items goes 0, 1, 0, 1, 0. Five
            // rounds reach every item of a list of up to five, so a longer list needs a higher
            // limit here.
            for (int item = 0; item < 5; ++item) {
                for (QComboBox *combo : combos)
                    combo->setCurrentIndex(item % combo->count());
                page().is_black->setChecked(item % 2);
                for (QPushButton *button : std::as_const(actions)) {
                    button->click();
                    // Takes the last label of the card as its result, so a label added after the
                    // result would be read in its place.
                    const QLabel *result = button->parentWidget()->findChildren<QLabel *>().constLast();
                    const QString text = result->text();
                    // "zero" and "positive" stand for the words of error texts such as "Division
                    // by zero". "inputs out of range" contains none of these words and passes: it
                    // is a valid answer at the extremes.
                    QVERIFY2(!text.contains(u"inf"_s) && !text.contains(u"nan"_s) && !text.contains(u"zero"_s)
                                 && !text.contains(u"positive"_s) && text != u"-"_s,
                             qPrintable(text));
                }
            }
        }
    }

    // Should a range ever let a zero divisor through, the card names the fault rather than
    // showing inf.
    void zeroDivisorShowsTheError()
    {
        // The minimum has to be lowered first, or the spin box would clamp the 0 back to its old
        // minimum and no zero would reach the formula.
        page().height_input->setMinimum(0);
        page().height_input->setValue(0);
        page().calc_bmi();
        QCOMPARE(page().bmi_res->text(), u"Division by zero: height_cm is zero"_s);
    }

    // Each row gives the tab open before the search, the typed text, the original cards left
    // visible and the tab open afterwards. A search with matches moves to the tab of the first
    // one; a search without matches stays where it was.
    void searchFilter_data()
    {
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<int>("tabAfter");

        // Spaces at the ends are cut and case is ignored, so " BMI " finds the lower-case title.
        // Starting on tab 2 shows the move back to tab 0.
        QTest::newRow("BMI in capitals with spaces") << 2 << u" BMI "_s << QStringList{u"body mass index (bmi)"_s} << 0;
        QTest::newRow("drip") << 0 << u"drip"_s << QStringList{u"iv drip rate"_s} << 1;
        QTest::newRow("converter") << 0 << u"converter"_s
                                   << QStringList{u"glucose converter"_s, u"temperature converter"_s} << 2;
        QTest::newRow("mortality") << 0 << u"mortality"_s
                                   << QStringList{u"mortality rates (general)"_s, u"maternal mortality ratio"_s} << 3;
        // Tab 3 has matches of its own but is left all the same: the first match in page order
        // decides, not the nearest.
        QTest::newRow("rate, first match on tab 0") << 3 << u"rate"_s
                                   << QStringList{u"respiratory rate helper"_s, u"iv drip rate"_s,
                                                  u"mortality rates (general)"_s, u"pop. growth rate"_s}
                                   << 0;
        QTest::newRow("ratio") << 3 << u"ratio"_s
                               << QStringList{u"waist-to-hip ratio"_s, u"maternal mortality ratio"_s} << 0;
        // The waist-to-hip title is the one without an "e". A one-letter query thus checks nearly
        // the whole list at once.
        QStringList withE = allTitles;
        withE.removeOne(u"waist-to-hip ratio"_s);
        QTest::newRow("e") << 3 << u"e"_s << withE << 0;
        // The query is matched as written: the title has a hyphen where the query has a space.
        // With no match the page stays on tab 2.
        QTest::newRow("heel ball matches nothing") << 2 << u"heel ball"_s << QStringList{} << 2;
        QTest::newRow("section titles are not searched") << 1 << u"body composition"_s << QStringList{} << 1;
        QTest::newRow("tab labels are not searched") << 0 << u"pharmacy"_s << QStringList{} << 0;
        // Every blank result shows a dash, so a search that looked into the results would keep all
        // cards. Two original titles contain a hyphen.
        QTest::newRow("results are not searched") << 0 << u"-"_s << QStringList{u"waist-to-hip ratio"_s, u"heel-ball index"_s} << 0;
        // Cut down to an empty query, this shows every card and does not jump to the first one's
        // tab.
        QTest::newRow("white space only shows all") << 3 << u"   "_s << allTitles << 3;
    }

    void searchFilter()
    {
        QFETCH(int, startTab);
        QFETCH(QString, query);
        QFETCH(QStringList, visible);
        QFETCH(int, tabAfter);

        // The start tab is set before the query, because the query itself may move to another tab.
        page().tabs->setCurrentIndex(startTab);
        page().search_input->setText(query);
        QCOMPARE(visibleTitles(page()), visible);
        QCOMPARE(page().tabs->currentIndex(), tabAfter);

        // Sections and tabs stay, even with no card left in them.
        const auto sections = page().findChildren<QGroupBox *>();
        // Three sections on the first tab and two on the fourth, as listed in cardPlaces.
        QCOMPARE(sections.size(), 5);
        for (const QGroupBox *box : sections)
            QVERIFY(!box->isHidden());
        QCOMPARE(page().tabs->count(), originalTabs + int(caliora::cards::score_tabs().size()));
        for (int tab = 0; tab < page().tabs->count(); ++tab)
            QVERIFY(page().tabs->isTabEnabled(tab) && page().tabs->isTabVisible(tab));
    }

    void clearingTheSearchShowsEveryCard()
    {
        // Typing changes the query key by key, so the filter runs on "d", "dr" and "dri" before
        // "drip". The state checked is the one left after the last key.
        QTest::keyClicks(page().search_input, u"drip"_s);
        QCOMPARE(visibleTitles(page()), QStringList{u"iv drip rate"_s});
        QCOMPARE(page().tabs->currentIndex(), 1);

        // Emptying the field brings the cards back but leaves the tab the search had moved to; it
        // does not return to the tab open before.
        page().search_input->clear();
        QCOMPARE(visibleTitles(page()), allTitles);
        QCOMPARE(page().tabs->currentIndex(), 1);
    }

    void countdownTicks()
    {
        auto &p = page();
        // The second run proves that a finished countdown can start again from 30 with the same
        // button.
        for (int run = 0; run < 2; ++run) {
            p.btn_start_timer->click();
            QVERIFY(!p.btn_start_timer->isEnabled());
            QCOMPARE(p.timer_label->text(), u"30"_s);
            QVERIFY(p.timer && p.timer->isActive());
            QCOMPARE(p.timer->interval(), 1000);
            QVERIFY(!p.timer->isSingleShot());

            // Calls the tick handler directly in place of waiting. No event loop runs here, so the
            // real timer adds no ticks of its own: 29 calls take 30 down to 1, and the thirtieth
            // below gives "Done".
            for (int tick = 1; tick < 30; ++tick)
                p.update_rr_timer();
            QCOMPARE(p.timer_label->text(), u"1"_s);
            QVERIFY(!p.btn_start_timer->isEnabled());
            QVERIFY(p.timer->isActive());

            p.update_rr_timer();
            QCOMPARE(p.timer_label->text(), u"Done"_s);
            QVERIFY(p.btn_start_timer->isEnabled());
            QVERIFY(!p.timer->isActive());
        }
        // The countdown leaves the respiratory-rate result alone.
        QCOMPARE(p.rr_res->text(), u"-"_s);
    }

    // Return or Enter in any input of a card, the result included, calculates from the
    // inputs as they are, typed text included; the check box is not toggled.
    void returnCalculatesTheCard_data()
    {
        QTest::addColumn<Pick>("input");
        QTest::addColumn<int>("key");
        QTest::addColumn<Prepare>("result");
        QTest::addColumn<QString>("expected");

        // Shared by several rows; these functions set nothing, so the expected texts are those of
        // the initial inputs.
        const Prepare bmi = [](CalculatorsPage &p) { return p.bmi_res; };
        const Prepare gfr = [](CalculatorsPage &p) { return p.gfr_res; };
        QTest::newRow("decimal box, Return")
            << Pick([](CalculatorsPage &p) { return p.weight_input; }) << int(Qt::Key_Return) << bmi
            << u"BMI: 24.2 (Normal)"_s;
        QTest::newRow("whole-number box, keypad Enter")
            << Pick([](CalculatorsPage &p) { return p.age_input; }) << int(Qt::Key_Enter) << gfr
            << u"eGFR: 82.8 mL/min/1.73m\u00b2"_s;
        QTest::newRow("drop-down") << Pick([](CalculatorsPage &p) { return p.gfr_gender; }) << int(Qt::Key_Return)
                                   << gfr << u"eGFR: 82.8 mL/min/1.73m\u00b2"_s;
        QTest::newRow("check box") << Pick([](CalculatorsPage &p) { return p.is_black; }) << int(Qt::Key_Return)
                                   << gfr << u"eGFR: 82.8 mL/min/1.73m\u00b2"_s;
        QTest::newRow("result label") << Pick([](CalculatorsPage &p) { return p.bmi_res; }) << int(Qt::Key_Return)
                                      << bmi << u"BMI: 24.2 (Normal)"_s;
        QTest::newRow("pharmacy drop-down")
            << Pick([](CalculatorsPage &p) { return p.iv_factor; }) << int(Qt::Key_Return)
            << Prepare([](CalculatorsPage &p) { return p.iv_res; }) << u"Flow Rate: 167 gtt/min"_s;
        QTest::newRow("health indicators box")
            << Pick([](CalculatorsPage &p) { return p.growth_deaths; }) << int(Qt::Key_Enter)
            << Prepare([](CalculatorsPage &p) { return p.growth_res; }) << u"Growth Rate: 0.00%"_s;
    }

    void returnCalculatesTheCard()
    {
        QFETCH(Pick, input);
        QFETCH(int, key);
        QFETCH(Prepare, result);
        QFETCH(QString, expected);
        QWidget *widget = input(page());
        QLabel *label = result(page());
        // Takes every label's text before the key press, to be compared by index afterwards. This
        // relies on the key press adding or removing no labels.
        const QStringList before = [this] {
            QStringList texts;
            for (QLabel *l : page().findChildren<QLabel *>())
                texts << l->text();
            return texts;
        }();
        QCOMPARE(label->text(), u"-"_s);
        // The keypad's Enter arrives with the keypad modifier set, so the event is sent the same
        // way. A handler that refused all modifiers would fail on these rows.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // The event goes straight to the widget, so the page need not be shown or the widget
        // focused.
        QTest::keyClick(widget, Qt::Key(key), modifiers);
        QCOMPARE(label->text(), expected);
        QVERIFY(!page().is_black->isChecked());
        // Only the card's own result changed.
        int changed = 0;
        const auto labels = page().findChildren<QLabel *>();
        for (int i = 0; i < labels.size(); ++i)
            changed += labels.at(i)->text() != before.at(i);
        // One changed label means that the key reached a single card: neighbours on the tab and
        // the countdown label kept their text.
        QCOMPARE(changed, 1);
    }

    void returnUsesTypedValue()
    {
        // Selects the old number so that the typed digits replace it instead of joining it.
        page().weight_input->selectAll();
        QTest::keyClicks(page().weight_input, u"80"_s);
        QTest::keyClick(page().weight_input, Qt::Key_Return);
        // 80 / 1.7^2 = 27.68. The old weight would give 24.2, so 27.7 shows that the typed text
        // was taken up before calculating. The check stops after the number and leaves the
        // category open.
        QVERIFY2(page().bmi_res->text().startsWith(u"BMI: 27.7 "_s), qPrintable(page().bmi_res->text()));
    }

    // Return on a focused button presses that button: the countdown's start button starts
    // the countdown and calculates nothing; a card's action button calculates.
    void returnPressesTheFocusedButton()
    {
        auto &p = page();
        // Focus needs an active window, so this test shows the page and waits for it, unlike those
        // that send keys straight to a widget.
        p.resize(900, 700);
        p.show();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        p.btn_start_timer->setFocus(Qt::TabFocusReason);
        QVERIFY(p.btn_start_timer->hasFocus());
        QTest::keyClick(p.btn_start_timer, Qt::Key_Return);
        QVERIFY(p.timer && p.timer->isActive());
        QVERIFY(!p.btn_start_timer->isEnabled());
        // The start button shares its card with the breath count, so a Return passed on to the
        // card would have filled in this result.
        QCOMPARE(p.rr_res->text(), u"-"_s);

        QPushButton *calculate = actionButtonOf(p, p.bmi_res);
        calculate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(calculate, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(p.bmi_res->text(), u"BMI: 24.2 (Normal)"_s);
    }

    // Return with a modifier, and Return in the search field, calculate nothing.
    void otherKeysCalculateNothing()
    {
        QTest::keyClick(page().weight_input, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(page().search_input, Qt::Key_Return);
        QCOMPARE(page().bmi_res->text(), u"-"_s);
    }

    void escapeClearsTheSearch()
    {
        // The search has to hide something first, or the full list after Escape would prove
        // nothing.
        QTest::keyClicks(page().search_input, u"drip"_s);
        QCOMPARE(visibleTitles(page()), QStringList{u"iv drip rate"_s});
        QTest::keyClick(page().search_input, Qt::Key_Escape);
        QCOMPARE(page().search_input->text(), QString());
        QCOMPARE(visibleTitles(page()), allTitles);
    }

    // Every result can be selected with the mouse and the keyboard, which reaches it by
    // Tab, and copied.
    void resultsCanBeCopied()
    {
        auto &p = page();
        for (const auto &card : caliora::ui::calculator_cards::cards()) {
            // The card table stores each result as a pointer to a member of the page, so p.* picks
            // that card's label from this page.
            const QLabel *result = p.*card.result;
            QVERIFY2(result->textInteractionFlags().testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard),
                     qPrintable(card.title));
            // Strong focus means that both Tab and a click reach the label; without it the
            // keyboard could not select the text.
            QCOMPARE(result->focusPolicy(), Qt::StrongFocus);
        }
        p.show();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        actionButtonOf(p, p.ped_res)->click();
        p.ped_res->setFocus(Qt::TabFocusReason);
        QVERIFY(p.ped_res->hasFocus());
        // Emptied first, so that text left on the clipboard by something else cannot pass for the
        // copied result.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(p.ped_res, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(p.ped_res, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Total: 150.0 mg/day | 50.0 mg per dose"_s);
        // The label keeps its text: selecting and copying must not change or recalculate it.
        QCOMPARE(p.ped_res->text(), u"Total: 150.0 mg/day | 50.0 mg per dose"_s);
    }

    // Tab walks a card's inputs in their order, then its button and its result.
    void tabOrderWithinACard()
    {
        auto &p = page();
        p.show();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        // Focus starts on the card's first input, which is why the list below begins with the
        // second.
        p.scr_input->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> expected{p.age_input, p.gfr_gender, p.is_black, actionButtonOf(p, p.gfr_res),
                                        p.gfr_res};
        for (QWidget *next : expected) {
            // Each Tab goes to whichever widget has the focus now, so the walk follows the page's
            // real order and stops at the first wrong step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The ticks arrive through the timer itself, with the interval shortened.
    void countdownRunsOnItsTimer()
    {
        auto &p = page();
        p.btn_start_timer->click();
        // The interval is changed after the click because the click creates the timer. With 1 ms
        // in place of 1000 the thirty ticks end well within the time QTRY_COMPARE waits while it
        // runs the event loop.
        p.timer->setInterval(1);
        QTRY_COMPARE(p.timer_label->text(), u"Done"_s);
        QCOMPARE(p.time_left, 0);
        QVERIFY(p.btn_start_timer->isEnabled());
        QVERIFY(!p.timer->isActive());
    }
};

// The .moc file included below holds the meta-object code that Q_OBJECT needs when its class is
// defined in a .cpp file. It has to come after the class.
CALIORA_TEST_MAIN(TestGuiCalculators)
#include "test_gui_calculators.moc"
