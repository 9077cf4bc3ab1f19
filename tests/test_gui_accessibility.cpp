// Names for assistive technology, the keyboard focus ring and the contrast of dialog text,
// measured on what the shipped style sheet draws in the dark and the light theme.

#include "support/accessibility_checks.h"
#include "support/detail_dialog_probe.h"
#include "support/test_support.h"

#include "stores/notes_store.h"
#include "ui/calculators_page.h"
#include "ui/dashboard.h"
#include "ui/detail_dialog.h"
#include "ui/focus_ring.h"
#include "ui/health_tools_view.h"
#include "ui/keyboard.h"
#include "ui/main_window.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_converter_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "ui/settings_page.h"
#include "utils/resource_utils.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

using namespace caliora;
using namespace Qt::StringLiterals;

namespace {

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double luminance(const QColor &colour)
{
    // Undoes the sRGB encoding of one channel before the weights are applied: small values up to
    // 0.04045 are scaled linearly, the rest follow a power curve. A mid-grey channel of 0.5
    // becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.21, not half the light of full white.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so black gives 0 and white gives 1, the range contrast()
    // relies on.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The order of the two colours does not matter, since the lighter one always goes on top. The
// result runs from 1 for equal colours, (l + 0.05) / (l + 0.05), to 21 for white on black, 1.05 /
// 0.05. The 0.05 also keeps the divisor from being zero on pure black.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts the pixels of each colour in `area` and returns the most frequent one, which under a line
// of text is the background, since glyphs cover less than the space around them. `area` must lie
// inside the image; dialogTextContrast() clips it first. An empty area leaves the count empty and
// returns black, and between colours with equal counts the choice depends on the hash order.
QColor most_common_colour(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    // Below any real count, so the first entry is taken whatever its count is.
    int best_count = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best_count) {
            best = it.key();
            best_count = it.value();
        }
    }
    return QColor(best);
}

// The contrast of `text` to the background of `area` (its most common colour), provided
// the text is drawn there in that colour: some pixel of the area is within a small
// distance of it. Nothing when no such pixel is found.
std::optional<double> drawn_text_contrast(const QImage &image, const QRect &area, const QColor &text)
{
    // Worked out once before the scan, as it reads the whole area by itself.
    const QColor background = most_common_colour(image, area);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            // The distance is the sum of the three channel differences, which lets text softened
            // by anti-aliasing still match. For white text a pixel of (245, 245, 245) differs by
            // 30 and counts, one of (240, 240, 240) differs by 45 and does not. The ratio returned
            // is that of the exact `text` colour, not of the pixel found. Text almost the colour
            // of its background matches the background itself and so yields a ratio near 1, which
            // fails the caller's limit.
            if (std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green()) +
                    std::abs(pixel.blue() - text.blue()) <
                40)
                return contrast(text, background);
        }
    }
    return std::nullopt;
}

QString style_sheet_text()
{
    QFile file(get_resource_path(u"caliora/styles/modern.qss"_s));
    // A sheet that cannot be read comes back as an empty string; initTestCase() turns that into a
    // failure, so the tests do not go on to measure an unstyled window.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QWidget *focus_ring_frame(QWidget *root)
{
    // Looks for the ring by its run-time class name, so the string has to follow a rename of the
    // class or its namespace. A ring that exists but is hidden is passed over, and the null
    // returned then means that no ring is on screen.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (QByteArray(widget->metaObject()->className()) == "caliora::ui::FocusRingFrame" &&
            widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A window of the shipped look in either theme: a light or dark surface, a settings card
// and a calculator card (dark in both themes) holding one widget of every focusable kind.
struct StyledHost
{
    explicit StyledHost(bool light)
    {
        // Style sheet rules that select on a property are evaluated when a widget is polished, so
        // the theme is set before the window has children or is shown. Without the property the
        // window has the dark look.
        if (light)
            window.setProperty("class", u"LightTheme"_s);
        auto *content = new QWidget;
        content->setObjectName(u"content"_s);
        window.setCentralWidget(content);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(20, 20, 20, 20);

        auto *card = new QFrame;
        // The object names in this constructor are what id selectors such as #settings_card match,
        // so a widget without its name would be measured in a look it does not have in the
        // program.
        card->setObjectName(u"settings_card"_s);
        auto *form = new QFormLayout(card);
        add(form, u"button"_s, new QPushButton(u"Refresh"_s));
        auto *primary = new QPushButton(u"Convert"_s);
        primary->setObjectName(u"primary"_s);
        add(form, u"primary button"_s, primary);
        add(form, u"line edit"_s, new QLineEdit(u"ward"_s));
        add(form, u"spin box"_s, new QSpinBox);
        add(form, u"decimal box"_s, new QDoubleSpinBox);
        auto *combo = new QComboBox;
        combo->addItems({u"Dark (Default)"_s, u"Light"_s});
        add(form, u"drop-down"_s, combo);
        add(form, u"check box"_s, new QCheckBox(u"African American"_s));
        auto *tabs = new QTabWidget;
        tabs->addTab(new QWidget, u"Pharmacy"_s);
        tabs->addTab(new QWidget, u"Laboratory"_s);
        tabs->setFixedHeight(60);
        form->addRow(tabs);
        // The tab widget does not go through add(): what takes the keyboard focus is the tab bar
        // inside it, so that is the widget registered under "tabs".
        widgets.insert(u"tabs"_s, tabs->findChild<QTabBar *>());
        auto *table = new QTableWidget(2, 2);
        table->setFixedHeight(90);
        add(form, u"table"_s, table);
        auto *list = new QListWidget;
        list->addItems({u"Mass"_s, u"Length"_s});
        list->setFixedHeight(90);
        add(form, u"list"_s, list);
        auto *text = new QTextEdit(u"Check potassium"_s);
        text->setFixedHeight(70);
        add(form, u"text edit"_s, text);
        auto *result = new QLabel(u"Result: 1000.0000 g"_s);
        result->setObjectName(u"result_label"_s);
        // A plain label takes no focus. Making its text selectable by keyboard changes that, which
        // is why a result label counts as one of the focusable kinds.
        result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        add(form, u"result"_s, result);
        layout->addWidget(card);

        auto *calc = new QFrame;
        calc->setObjectName(u"calc_card"_s);
        // The card brings its own dark colours, whatever the theme of the window, so in the light
        // theme the widgets on it are dark-surface cases inside a light window. The id selector
        // keeps the border and padding from being applied to the widgets inside the card.
        calc->setStyleSheet(
            u"#calc_card { background-color: #2d2d2d; border-radius: 8px; border: 1px solid #3d3d3d; padding: 10px; }"_s);
        auto *calc_form = new QFormLayout(calc);
        add(calc_form, u"card decimal box"_s, new QDoubleSpinBox);
        auto *gender = new QComboBox;
        gender->addItems({u"Male"_s, u"Female"_s});
        add(calc_form, u"card drop-down"_s, gender);
        add(calc_form, u"card check box"_s, new QCheckBox(u"African American"_s));
        auto *calc_button = new QPushButton(u"Calculate BMI"_s);
        calc_button->setObjectName(u"primary"_s);
        add(calc_form, u"card primary button"_s, calc_button);
        add(calc_form, u"card button"_s, new QPushButton(u"Calculate RR"_s));
        auto *calc_result = new QLabel(u"BMI: 24.2 (Normal)"_s);
        calc_result->setStyleSheet(u"font-weight: bold; color: white;"_s);
        calc_result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        add(calc_form, u"card result"_s, calc_result);
        layout->addWidget(calc);

        window.resize(520, 900);
    }

    // Puts `widget` in a row labelled with its kind and registers it under the same word. Kinds
    // have to be unique, since a second insert under one key would replace the first, and have to
    // be spelled as in focus_kinds(). The layout hands the widget to the card, so the map only
    // points to it.
    void add(QFormLayout *form, const QString &kind, QWidget *widget)
    {
        form->addRow(kind + u':', widget);
        widgets.insert(kind, widget);
    }

    // The window owns all the widgets through its children; the pointers in the map are valid only
    // as long as it lives.
    QMainWindow window;
    QHash<QString, QWidget *> widgets;
};

QStringList focus_kinds()
{
    // These are the keys StyledHost registers. They are written out again because the data
    // function of the ring test needs them before a host exists. A name here that the host lacks
    // fails that test, but a kind added only to the host goes untested, so both have to be
    // extended together.
    return {u"button"_s,
            u"primary button"_s,
            u"line edit"_s,
            u"spin box"_s,
            u"decimal box"_s,
            u"drop-down"_s,
            u"check box"_s,
            u"tabs"_s,
            u"table"_s,
            u"list"_s,
            u"text edit"_s,
            u"result"_s,
            u"card decimal box"_s,
            u"card drop-down"_s,
            u"card check box"_s,
            u"card primary button"_s,
            u"card button"_s,
            u"card result"_s};
}

// A fresh SQLite database with its tables and an open session on it, made anew for each test run
// so that no rows carry over from one to the next.
struct PageSession
{
    PageSession()
        : database(db::Dialect::SQLite)
    {
        // The tables are created before the session is opened, so a page that queries while it is
        // being built finds them.
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
    }
    // Declared before the session, which uses this database's engine: members are destroyed in
    // reverse order, so the session goes first.
    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
};

using PageMaker = std::function<QWidget *(db::Session &)>;
// The page's search field.
using SearchFieldOf = std::function<QLineEdit *(QWidget *)>;

template <class Page> PageMaker maker()
{
    // Makes a factory for pages whose constructor takes just the session. The page comes back
    // without a parent, so the caller owns it.
    return [](db::Session &session) { return new Page(session); };
}

template <class Page, class Field> SearchFieldOf field(Field *Page::*member)
{
    // Turns a pointer to member into a function on a plain QWidget, so that pages of different
    // classes fit one test column. The cast is unchecked: each data row must pair a maker and a
    // field of the same page class.
    return [member](QWidget *page) { return static_cast<Page *>(page)->*member; };
}

QString accessible_name(QWidget *widget)
{
    // Asks the accessibility interface, which is what a screen reader gets and can take the name
    // from a label or a button's text. QWidget::accessibleName() would return only a name that was
    // set explicitly.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Two rows in every table that opens a row, each found by the search "Zeta", so that a
// key that opened the first row instead of the current one shows.
void add_two_rows_each(db::Session &session)
{
    // Each pass adds one row to each of six tables. For the suffix B these are "Zeta disease B",
    // the code "Z9B" with the description "Zeta code B", "Zeta drug B", "Zeta poison B", "Zeta
    // analyte B" and "Zeta Begriff B".
    for (const QString &suffix : {u"A"_s, u"B"_s}) {
        db::Disease disease;
        disease.name = u"Zeta disease "_s + suffix;
        session.add(disease);
        db::ICD10Code code;
        code.code = u"Z9"_s + suffix;
        // The code itself does not contain the word Zeta, so the search has to find this row by
        // its description.
        code.description = u"Zeta code "_s + suffix;
        session.add(code);
        db::Drug drug;
        drug.name = u"Zeta drug "_s + suffix;
        session.add(drug);
        db::Antidote antidote;
        antidote.poison = u"Zeta poison "_s + suffix;
        session.add(antidote);
        db::MedicalNormalRange range;
        range.analyte = u"Zeta analyte "_s + suffix;
        range.specimen = u"Serum"_s;
        session.add(range);
        db::MedicalGerman german;
        german.german_term = u"Zeta Begriff "_s + suffix;
        german.english_term = u"Zeta term "_s + suffix;
        session.add(german);
    }
    session.commit();
}

// The item view under `page` that assistive technology knows by `name`.
QAbstractItemView *view_named(QWidget *page, const QString &name)
{
    // Compares the name that was set on the view, with upper and lower case significant: "Normal
    // Values" is a table of the health tools and "Normal values" the one of the page of its own.
    // Without a match it returns null, which a caller can poll on while a page is still filling.
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (view->accessibleName() == name)
            return view;
    }
    return nullptr;
}

// Brings forward the tab that holds `widget`, where one does.
void show_tab_of(QWidget *widget)
{
    // Climbs from the widget to the top and checks each ancestor for being a tab page. A
    // QTabWidget keeps its pages in an inner stacked widget, so it is the grandparent of a page,
    // not its parent. The climb does not stop at the first hit, so with nested tab widgets each
    // level is switched.
    for (QWidget *child = widget; child->parentWidget(); child = child->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(child->parentWidget()->parentWidget());
            tabs && tabs->indexOf(child) >= 0)
            tabs->setCurrentWidget(child);
    }
}

// The row of `view` with a cell that reads `text`, or -1.
int row_reading(const QAbstractItemView *view, const QString &text)
{
    // Compares the displayed text for an exact match and returns the first row that has it in some
    // column. Tests find their row this way instead of by a fixed number, so they do not depend on
    // how a page sorts.
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == text)
                return row;
        }
    }
    return -1;
}

} // namespace

// Test columns store their values through QMetaType. The declarations have to stand at global
// scope, outside the unnamed namespace, and ahead of the addColumn and QFETCH uses below.
Q_DECLARE_METATYPE(PageMaker)
Q_DECLARE_METATYPE(SearchFieldOf)

class TestGuiAccessibility : public QObject
{
    Q_OBJECT

    QString m_savedStyleSheet;

private slots:
    // Runs once before the tests. The style sheet is set on the application, so it reaches windows
    // and dialogs created later as well. If it cannot be read, the check fails and Qt Test runs
    // none of the test functions.
    void initTestCase()
    {
        m_savedStyleSheet = qApp->styleSheet();
        const QString sheet = style_sheet_text();
        QVERIFY(!sheet.isEmpty());
        qApp->setStyleSheet(sheet);
    }

    // The style sheet belongs to the whole application, so the former one is put back for whatever
    // runs next in the same process.
    void cleanupTestCase() { qApp->setStyleSheet(m_savedStyleSheet); }

    // The walker itself: it finds what lacks a name (hidden widgets too) and nothing else.
    void walkerFindsUnnamedWidgets()
    {
        QWidget root;
        auto *form = new QFormLayout(&root);
        auto *age = new QSpinBox;
        form->addRow(u"Age:"_s, age); // the label is its buddy
        auto *search = new QLineEdit;
        search->setPlaceholderText(u"Search..."_s); // a hint, not a name
        form->addRow(search);
        auto *list = new QListWidget;
        form->addRow(list);
        form->addRow(new QPushButton(u"Apply"_s));
        auto *icon_only = new QPushButton;
        form->addRow(icon_only);
        auto *hidden = new QTableWidget(1, 1);
        form->addRow(hidden);
        hidden->hide();
        auto *choice = new QComboBox; // reads out its current item and no label
        choice->addItems({u"Male"_s, u"Female"_s});
        form->addRow(choice);
        form->addRow(new QLabel(u"Plain text"_s));

        const QStringList unnamed = test::unnamed_interactive_widgets(&root);
        // Eight of the widgets added here are a case of their own and five of them must be
        // reported. The spin box has a buddy label, the "Apply" button its text, and the plain
        // label is not interactive. The exact total together with one hit per class rules out both
        // a missed and a surplus report, such as the line edit inside the spin box.
        QCOMPARE(unnamed.size(), 5);
        QVERIFY(unnamed.filter(u"QComboBox"_s).size() == 1);
        QVERIFY(unnamed.filter(u"QLineEdit"_s).size() == 1);
        QVERIFY(unnamed.filter(u"QListWidget"_s).size() == 1);
        QVERIFY(unnamed.filter(u"QPushButton"_s).size() == 1);
        QVERIFY(unnamed.filter(u"QTableWidget"_s).size() == 1);

        search->setAccessibleName(u"Search notes"_s);
        list->setAccessibleName(u"Unit categories"_s);
        icon_only->setAccessibleName(u"Refresh"_s);
        hidden->setAccessibleName(u"Notes"_s);
        auto *choice_label = new QLabel(u"Gender:"_s);
        // Unlike the other four, the drop-down is named through a label: being its buddy is what
        // links the two, not standing next to it.
        choice_label->setBuddy(choice);
        form->addRow(choice_label);
        QCOMPARE(test::unnamed_interactive_widgets(&root), QStringList());
    }

    void pagesNameEveryInteractiveWidget_data()
    {
        // The column holds a factory instead of a page, because Qt Test collects all rows before
        // the first one runs. Each run then builds its own page on its own database.
        QTest::addColumn<PageMaker>("make");
        // Every score card's fields, not only those of the tabs shown so far.
        QTest::newRow("calculators") << PageMaker([](db::Session &s) {
            auto *page = new ui::CalculatorsPage(s);
            page->build_all_score_fields();
            return page;
        });
        QTest::newRow("converter") << PageMaker(
            [](db::Session &s) { return new ui::MedicalConverterView(s); });
        QTest::newRow("settings") << PageMaker([](db::Session &s) { return new ui::SettingsPage(s); });
        QTest::newRow("dashboard") << PageMaker([](db::Session &s) { return new ui::DashboardPage(s); });
        QTest::newRow("health tools") << maker<ui::HealthToolsPage>();
        QTest::newRow("normal values") << maker<ui::NormalValuesPage>();
        QTest::newRow("abbreviations") << maker<ui::MedicalAbbrView>();
        QTest::newRow("German") << maker<ui::MedicalGermanView>();
        QTest::newRow("notes") << maker<ui::NotesPage>();
    }

    void pagesNameEveryInteractiveWidget()
    {
        QFETCH(PageMaker, make);
        // Has to be declared before the page: the page holds on to work with this session, and
        // locals are destroyed in reverse order, so the page goes first.
        PageSession session;
        std::unique_ptr<QWidget> page(make(*session.session));
        CALIORA_VERIFY_ALL_NAMED(page.get());
    }

    // The whole window, every page in it, the sidebar and the scroll areas included.
    void mainWindowNamesEveryInteractiveWidget()
    {
        PageSession session;
        ui::MainWindow window(*session.session);
        // Called on the page inside this window, so that the walk below also meets the score
        // fields that would otherwise be built only when their tab is shown.
        window.calculators_page->build_all_score_fields();
        CALIORA_VERIFY_ALL_NAMED(&window);
    }

    // Each search field is named after what it searches and Escape clears it; each table
    // (of whatever item view class) is named after what it holds.
    void searchFieldsAndTablesNamed_data()
    {
        QTest::addColumn<PageMaker>("make");
        QTest::addColumn<SearchFieldOf>("searchField");
        QTest::addColumn<QString>("searchName");
        QTest::addColumn<QStringList>("tableNames");
        QTest::newRow("health tools")
            << maker<ui::HealthToolsPage>() << field(&ui::HealthToolsPage::search_input)
            << u"Search health tools"_s
            << QStringList{u"Diseases"_s, u"ICD-10"_s, u"Drugs"_s, u"Antidotes"_s, u"Normal Values"_s};
        QTest::newRow("normal values")
            << maker<ui::NormalValuesPage>() << field(&ui::NormalValuesPage::search_input)
            << u"Search normal values"_s << QStringList{u"Normal values"_s};
        QTest::newRow("abbreviations")
            << maker<ui::MedicalAbbrView>() << field(&ui::MedicalAbbrView::search_input)
            << u"Search abbreviations"_s << QStringList{u"Abbreviations"_s};
        QTest::newRow("German") << maker<ui::MedicalGermanView>()
                                << field(&ui::MedicalGermanView::search_input) << u"Search German terms"_s
                                << QStringList{u"German terms"_s};
        QTest::newRow("notes") << maker<ui::NotesPage>() << field(&ui::NotesPage::search_bar)
                               << u"Search notes"_s << QStringList{u"Notes"_s};
    }

    void searchFieldsAndTablesNamed()
    {
        QFETCH(PageMaker, make);
        QFETCH(SearchFieldOf, searchField);
        QFETCH(QString, searchName);
        QFETCH(QStringList, tableNames);
        PageSession session;
        std::unique_ptr<QWidget> page(make(*session.session));
        QLineEdit *search = searchField(page.get());
        QCOMPARE(accessible_name(search), searchName);
        // The page is not shown in this test. QTest sends the keys straight to the widget, so
        // neither a visible window nor the focus is needed.
        QTest::keyClicks(search, u"ab"_s);
        QCOMPARE(search->text(), u"ab"_s);
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(search->text(), QString());

        QStringList names;
        // A header is an item view too, with its table as the parent, and the list of a drop-down
        // sits in a pop-up window of its own. The first is recognised by its parent and the second
        // by window(), which leaves the tables themselves.
        for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
            // Not a table's headers, which it presents itself, nor a drop-down's pop-up list.
            if (!qobject_cast<QAbstractItemView *>(view->parentWidget()) && view->window() == page.get())
                names << accessible_name(view);
        }
        // findChildren() returns views in the order of the widget tree, which does not matter
        // here, so both lists are sorted. As they are compared in full, an extra table, a missing
        // one or one name used twice each fails.
        names.sort();
        tableNames.sort();
        QCOMPARE(names, tableNames);
    }

    // The names assistive technology reads for widgets whose label alone would not do.
    void accessibleNames()
    {
        PageSession session;
        ui::SettingsPage settings(*session.session);
        ui::MedicalConverterView converter(*session.session);
        ui::CalculatorsPage calculators(*session.session);
        const auto name = [](QWidget *widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(name(settings.font_spin), u"Base Font Size:"_s);
        const auto label = [](QWidget *widget) {
            // Asks for the objects that act as this widget's label, the link that a buddy creates.
            // Without one the result is an empty string, so the comparison fails with a readable
            // message instead of reading the first entry of an empty list.
            const auto related = QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
            return related.isEmpty() ? QString() : related.first().first->text(QAccessible::Name);
        };
        QCOMPARE(label(settings.theme_combo), u"Theme:"_s);
        QCOMPARE(name(converter.search_input), u"Search units"_s);
        QCOMPARE(name(converter.category_list), u"Unit categories"_s);
        // Panels are reached by index: 0 has to be Mass and 5 Temperature for the names expected
        // here. A change in the order of the categories has to be followed in these lines.
        QCOMPARE(name(converter.panel(0).value_input), u"Mass value to convert"_s);
        // On Linux a drop-down's name is its current item and the linked label says the
        // rest; elsewhere its own name is read.
        QCOMPARE(converter.panel(0).from_unit->accessibleName(), u"Mass unit to convert from"_s);
        QCOMPARE(converter.panel(5).to_unit->accessibleName(), u"Temperature unit to convert to"_s);
        QCOMPARE(name(calculators.search_input), u"Search calculators"_s);
        QCOMPARE(name(calculators.weight_input), u"Weight (kg):"_s);
        QCOMPARE(name(calculators.is_black), u"African American"_s);
        QCOMPARE(label(calculators.gfr_gender), u"Gender:"_s);
        QCOMPARE(label(calculators.iv_factor), u"Drop Factor:"_s);
        QCOMPARE(label(converter.panel(0).to_unit), u"To:"_s);
        // The card is picked by its position, the twelfth in all_cards, so a card inserted ahead
        // of it shifts the index.
        QCOMPARE(name(calculators.all_cards.at(11).widget), u"IV Drip Rate"_s);
        // Each field's label comes before it among the card's children, the order in which
        // assistive technology walks them.
        const auto label_comes_first = [](QWidget *field) {
            // children() lists widgets in the order in which they were given to the parent, not by
            // their place on screen. A label created after its field would therefore look right
            // and still be read too late. A field without a buddy label among its siblings also
            // gives false.
            const QObjectList siblings = field->parentWidget()->children();
            for (QObject *child : siblings) {
                const auto *text = qobject_cast<QLabel *>(child);
                if (text && text->buddy() == field)
                    return siblings.indexOf(child) < siblings.indexOf(field);
            }
            return false;
        };
        // The list type is spelled out because the fields are pointers to different widget
        // classes, from which no common type could be deduced.
        for (QWidget *field : std::initializer_list<QWidget *>{
                 converter.panel(0).value_input, converter.panel(0).from_unit, converter.panel(5).to_unit,
                 calculators.weight_input, calculators.gfr_gender, calculators.iv_factor})
            QVERIFY2(label_comes_first(field), qPrintable(field->accessibleName()));
    }

    // The ring that shows the keyboard focus stands out from what it is drawn over by at
    // least 3:1, on all four sides, for every focusable kind, on every surface, in both
    // themes; and it surrounds the widget without touching its geometry.
    void focusRingContrast_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("kind");
        // Each kind is run in both themes: 18 kinds give 36 rows, named for example "light spin
        // box".
        for (const bool light : {false, true}) {
            for (const QString &kind : focus_kinds())
                QTest::addRow("%s %s", light ? "light" : "dark", qPrintable(kind)) << light << kind;
        }
    }

    void focusRingContrast()
    {
        QFETCH(bool, light);
        QFETCH(QString, kind);
        StyledHost host(light);
        QWidget *widget = host.widgets.value(kind);
        QVERIFY(widget);
        host.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // Parks the focus on the plain content widget. A window may give the focus to a widget
        // when it is activated, and if that were the one under test, the reference image would
        // already show it focused.
        host.window.centralWidget()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // Taken before the focus moves, to prove later that the ring does not resize or shift the
        // widget.
        const QRect before_geometry = widget->geometry();
        const QImage unfocused = host.window.grab().toImage();

        // The reason matters: it has to be a keyboard one, since focus that comes from a mouse
        // click shows no ring.
        widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(ui::focus_ring_target(), widget);
        QWidget *ring = focus_ring_frame(&host.window);
        QVERIFY(ring);
        QCOMPARE(widget->geometry(), before_geometry);
        const QImage focused = host.window.grab().toImage();

        // Both rectangles are mapped to the window, because the ring and the widget have different
        // parents and the grabbed images start at the window's corner. The coordinates are used as
        // pixel positions below, which holds at a device pixel ratio of 1.
        const QRect around(ring->mapTo(&host.window, QPoint(0, 0)), ring->size());
        const QRect inside(widget->mapTo(&host.window, QPoint(0, 0)), widget->size());
        // The ring has to reach at least two pixels beyond the widget on each side. For a widget
        // covering x 100 to 179 and y 50 to 73 it must cover at least x 98 to 181 and y 48 to 75,
        // so its border lies outside what it surrounds.
        QVERIFY(around.contains(inside.adjusted(-2, -2, 2, 2)));
        // One pixel into the ring's two-pixel border, in the middle of each side.
        const QList<QPoint> sides{{around.center().x(), around.top() + 1},
                                  {around.center().x(), around.bottom() - 1},
                                  {around.left() + 1, around.center().y()},
                                  {around.right() - 1, around.center().y()}};
        for (const QPoint &point : sides) {
            const QColor now(focused.pixel(point));
            const QColor was(unfocused.pixel(point));
            // Compares the same pixel with and without focus, so the ring is measured against what
            // it really covers at that place. If nothing was drawn there, both colours are equal
            // and the ratio is 1, which fails.
            const double ratio = contrast(now, was);
            QVERIFY2(ratio >= 3.0, qPrintable(u"%1 over %2 at (%3, %4): %5:1"_s.arg(now.name(), was.name())
                                                  .arg(point.x())
                                                  .arg(point.y())
                                                  .arg(ratio, 0, 'f', 2)));
        }
    }

    // A click shows where the focus went by itself: no ring then, one again once a key is
    // pressed.
    void focusRingOnlyWithoutTheMouse()
    {
        StyledHost host(false);
        QWidget *spin = host.widgets.value(u"spin box"_s);
        host.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // The click goes near the left edge at half height, onto the text and not the step
        // buttons, which would change the value.
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(10, spin->height() / 2));
        QVERIFY(spin->hasFocus());
        // The target is what the ring logic has chosen and the frame is what is on screen. Both
        // are checked, since either could be out of step with the other.
        QCOMPARE(ui::focus_ring_target(), nullptr);
        QVERIFY(!focus_ring_frame(&host.window));

        QTest::keyClick(spin, Qt::Key_Tab);
        // The next widget is read from the application instead of being named here, so the test
        // does not depend on the tab order of the host.
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && next != spin);
        QCOMPARE(ui::focus_ring_target(), next);
        QVERIFY(focus_ring_frame(&host.window));

        // A click ends the keyboard's turn, also where the focus stays.
        QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ui::focus_ring_target(), nullptr);
        QVERIFY(!focus_ring_frame(&host.window));
        // Any key brings the ring back around the focused widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
        // Shift alone neither types nor moves the focus, so the ring can only have come back
        // because a key was pressed.
        QCOMPARE(ui::focus_ring_target(), QApplication::focusWidget());
    }

    // Text in every dialog the program opens stands out from its background by at least
    // 4.5:1, in both themes; the measured colour is the one drawn.
    void dialogTextContrast_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("dialog");
        // Seven places in two themes make 14 rows. The test picks its branch by the start of the
        // name, "file" or "detail", by "message box" in full, and takes anything else for the
        // drop-down list, so a new name needs a branch of its own.
        for (const bool light : {false, true}) {
            for (const char *dialog : {"file names", "file type", "message box", "detail header",
                                       "detail key", "detail value", "drop-down list"})
                QTest::addRow("%s %s", light ? "light" : "dark", dialog)
                    << light << QString::fromLatin1(dialog);
        }
    }

    void dialogTextContrast()
    {
        QFETCH(bool, light);
        QFETCH(QString, dialog);
        StyledHost host(light);
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        // The file dialog and the message box get this widget as their parent, so that rules which
        // depend on the themed window above them can apply to them.
        QWidget *parent = host.window.centralWidget();

        QWidget *shown = nullptr; // the window to grab
        QWidget *text = nullptr;  // the widget whose text is measured
        QRect area;               // where, in `shown`
        QColor colour;
        // Declared after the host, so a dialog is deleted before the window that is its parent,
        // and it leaves that parent's list of children as it goes. The drop-down branch leaves
        // this empty, because the combo box owns its pop-up.
        std::unique_ptr<QWidget> owned;

        QTemporaryDir folder;
        if (dialog.startsWith(u"file"_s)) {
            // The dialog needs at least one entry whose name can be measured. The file may stay
            // empty, as only its name is drawn.
            QFile file(folder.filePath(u"notes.csv"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            auto *files =
                new QFileDialog(parent, u"Export Notes as CSV"_s, folder.path(), u"CSV Files (*.csv)"_s);
            // Ownership is taken at once, because a failing QVERIFY returns from the function in
            // the middle of the branch.
            owned.reset(files);
            // A native dialog is drawn by the platform: it would ignore the style sheet and have
            // no child widgets to look up.
            files->setOption(QFileDialog::DontUseNativeDialog);
            files->setAcceptMode(QFileDialog::AcceptSave);
            // The detail mode shows the files in a tree view, the class that is searched for
            // below.
            files->setViewMode(QFileDialog::Detail);
            files->resize(700, 420);
            files->show();
            QVERIFY(QTest::qWaitForWindowExposed(files));
            shown = files;
            if (dialog == u"file names") {
                auto *view = files->findChild<QTreeView *>();
                QVERIFY(view);
                // The file system model reads the folder in the background, so right after showing
                // it may still be empty. Rows are counted below the root index because the model
                // covers more than this one folder.
                QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) > 0);
                QCoreApplication::processEvents();
                const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
                text = view->viewport();
                // visualRect() is relative to the viewport, while the grabbed image starts at the
                // dialog's corner, hence the shift.
                area = view->visualRect(first).translated(view->viewport()->mapTo(files, QPoint(0, 0)));
                colour = view->palette().color(QPalette::Text);
            } else {
                // This is the object name Qt itself gives to the file type box of its own dialog.
                auto *types = files->findChild<QComboBox *>(u"fileTypeCombo"_s);
                QVERIFY(types);
                text = types;
                // Leaves out the frame and 24 pixels on the right, where the arrow is drawn, so
                // that a matching pixel comes from the text. A box of 200 by 26 is measured on 174
                // by 22.
                area = QRect(types->mapTo(files, QPoint(0, 0)), types->size()).adjusted(2, 2, -24, -2);
                colour = types->palette().color(QPalette::ButtonText);
            }
        } else if (dialog == u"message box") {
            auto *box =
                new QMessageBox(QMessageBox::Information, u"Export Successful"_s,
                                u"Notes exported to /home/nurse/notes.csv"_s, QMessageBox::Ok, parent);
            owned.reset(box);
            box->setWindowModality(Qt::NonModal); // shown, not run: the test reads it
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            // Finds the message text by the object name Qt gives it, since the icon of the box is
            // a label as well.
            auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
            QVERIFY(label);
            shown = box;
            text = label;
            area = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            colour = label->palette().color(QPalette::WindowText);
        } else if (dialog.startsWith(u"detail"_s)) {
            auto *detail = new ui::DetailDialog(u"Disease Details"_s, QSize(500, 400), u"Hypertension"_s,
                                                QString::fromLatin1(ui::DetailDialog::header_style_large));
            owned.reset(detail);
            // Gives the form a key and a value label; they are read below as row 0 of its layout.
            detail->add_row(u"ICD Code"_s, u"I10"_s);
            detail->show();
            QVERIFY(QTest::qWaitForWindowExposed(detail));
            shown = detail;
            // The header is the default. The two other detail rows replace it with one side of the
            // form row, and a cast that does not find a label gives null, which the check after
            // them catches.
            QLabel *label = detail->header_label;
            if (dialog == u"detail key")
                label =
                    qobject_cast<QLabel *>(detail->form_layout->itemAt(0, QFormLayout::LabelRole)->widget());
            else if (dialog == u"detail value")
                label =
                    qobject_cast<QLabel *>(detail->form_layout->itemAt(0, QFormLayout::FieldRole)->widget());
            QVERIFY(label);
            text = label;
            area = QRect(label->mapTo(detail, QPoint(0, 0)), label->size());
            colour = label->palette().color(QPalette::WindowText);
        } else {
            auto *combo = qobject_cast<QComboBox *>(host.widgets.value(u"card drop-down"_s));
            combo->showPopup();
            QAbstractItemView *view = combo->view();
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            shown = view->window();
            text = view->viewport();
            // Measures the second entry on purpose. The first one is the current item, which the
            // list highlights, so its text may be drawn in the selection colour instead of the
            // palette's text colour.
            area = view->visualRect(view->model()->index(1, 0))
                       .translated(view->viewport()->mapTo(shown, QPoint(0, 0)));
            colour = view->palette().color(QPalette::Text);
        }
        QVERIFY(text && !area.isEmpty());
        const QImage image = shown->grab().toImage();
        // The area is clipped to the image, since reading a pixel outside it is not valid.
        const std::optional<double> ratio =
            drawn_text_contrast(image, area.intersected(image.rect()), colour);
        // The palette may name a colour that the style sheet overrides. If that colour is not
        // found among the drawn pixels, the test fails here instead of approving a ratio that is
        // not on screen. It also guards the dereference below, as a failed check returns.
        QVERIFY2(ratio, qPrintable(u"no text drawn in %1 in the colour %2"_s.arg(dialog, colour.name())));
        QVERIFY2(*ratio >= 4.5,
                 qPrintable(
                     u"%1 on %2: %3:1"_s
                         .arg(colour.name(), most_common_colour(image, area.intersected(image.rect())).name())
                         .arg(*ratio, 0, 'f', 2)));
    }

    // The frame of a drop-down's list takes the theme's colours, also for the converter's
    // boxes, whose own padding reaches the list: no bright edge in the dark theme.
    void dropDownFrameInDarkTheme()
    {
        PageSession session;
        QMainWindow window;
        auto *converter = new ui::MedicalConverterView(*session.session);
        window.setCentralWidget(converter);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QComboBox *units = converter->panel(0).to_unit;
        units->showPopup();
        QWidget *popup = units->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QImage image = popup->grab().toImage();
        // Collects the highest lightness, on a scale of 0 to 255, along the outermost pixels of
        // the pop-up: first the top and bottom rows, then the left and right columns. As it is a
        // maximum, a single bright pixel is enough to fail. A frame of #3d3d3d gives 61 and
        // passes, a white one gives 255.
        int brightest = 0;
        for (int x = 0; x < image.width(); ++x) {
            brightest = std::max({brightest, QColor(image.pixel(x, 0)).lightness(),
                                  QColor(image.pixel(x, image.height() - 1)).lightness()});
        }
        for (int y = 0; y < image.height(); ++y) {
            brightest = std::max({brightest, QColor(image.pixel(0, y)).lightness(),
                                  QColor(image.pixel(image.width() - 1, y)).lightness()});
        }
        // Closed before the check, because a failure returns at once and would leave the pop-up
        // open.
        units->hidePopup();
        QVERIFY2(brightest < 128, qPrintable(QString::number(brightest)));
    }

    // Return or Enter on a reference table opens the detail dialog of its current row, the
    // one a double-click on that row opens, whichever cell of the row is current.
    void returnOpensTheCurrentRow_data()
    {
        // `rowText` serves twice, to find the row and as the header expected in the dialog. It
        // always belongs to the B entry of a pair, so opening the A entry by mistake shows in the
        // header.
        QTest::addColumn<PageMaker>("make");
        QTest::addColumn<SearchFieldOf>("searchField");
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        const auto health = maker<ui::HealthToolsPage>();
        const auto health_search = field(&ui::HealthToolsPage::search_input);
        QTest::newRow("diseases") << health << health_search << u"Diseases"_s << u"Zeta disease B"_s
                                  << int(Qt::Key_Return) << u"Disease Details"_s;
        // The row is identified by its code, not its description, because the code is what this
        // dialog shows as its header.
        QTest::newRow("ICD-10, keypad Enter") << health << health_search << u"ICD-10"_s << u"Z9B"_s
                                              << int(Qt::Key_Enter) << u"ICD-10 Details"_s;
        QTest::newRow("drugs") << health << health_search << u"Drugs"_s << u"Zeta drug B"_s
                               << int(Qt::Key_Return) << u"Drug Details"_s;
        QTest::newRow("antidotes") << health << health_search << u"Antidotes"_s << u"Zeta poison B"_s
                                   << int(Qt::Key_Return) << u"Antidote Details"_s;
        QTest::newRow("health tools normal values")
            << health << health_search << u"Normal Values"_s << u"Zeta analyte B"_s << int(Qt::Key_Return)
            << u"Normal Value Details"_s;
        QTest::newRow("normal values page")
            << maker<ui::NormalValuesPage>() << field(&ui::NormalValuesPage::search_input)
            << u"Normal values"_s << u"Zeta analyte B"_s << int(Qt::Key_Return) << u"Normal Value Details"_s;
        QTest::newRow("German") << maker<ui::MedicalGermanView>()
                                << field(&ui::MedicalGermanView::search_input) << u"German terms"_s
                                << u"Zeta Begriff B"_s << int(Qt::Key_Enter)
                                << u"Medical German Term Details"_s;
    }

    void returnOpensTheCurrentRow()
    {
        QFETCH(PageMaker, make);
        QFETCH(SearchFieldOf, searchField);
        QFETCH(QString, tableName);
        QFETCH(QString, rowText);
        QFETCH(int, key);
        QFETCH(QString, title);
        PageSession session;
        // The rows have to be committed before the page is built and searched.
        add_two_rows_each(*session.session);
        std::unique_ptr<QWidget> page(make(*session.session));
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QLineEdit *search = searchField(page.get());
        search->setText(u"Zeta"_s);
        // The table may fill some time after the search text is set, so this polls. Null is tested
        // first because the view may not be there yet. Exactly two rows means that the filter has
        // been applied and both Zeta entries were found.
        QTRY_VERIFY(view_named(page.get(), tableName) &&
                    view_named(page.get(), tableName)->model()->rowCount() == 2);
        QAbstractItemView *view = view_named(page.get(), tableName);
        const int row = row_reading(view, rowText);
        QVERIFY(row >= 0);
        // A view on a tab in the background is hidden and cannot take the focus, so its tab comes
        // forward first.
        show_tab_of(view);
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());

        // With no current row the key opens nothing.
        view->setCurrentIndex(QModelIndex());
        QVERIFY(!test::capture_detail_dialog([&] { QTest::keyClick(view, Qt::Key(key)); }));

        const QAbstractItemModel *model = view->model();
        // The last column is made current, so a handler that read the text of the current cell
        // instead of that of its row would give a wrong header.
        view->setCurrentIndex(model->index(row, model->columnCount() - 1));
        const auto shown = test::capture_detail_dialog([&] { QTest::keyClick(view, Qt::Key(key)); });
        QVERIFY(shown);
        // One key press must open one dialog; a key handled by two routes at once would count two.
        QCOMPARE(shown->opened, 1);
        QCOMPARE(shown->title, title);
        QCOMPARE(shown->header, rowText);
        // A modified Return is not the key that opens a row.
        QVERIFY(
            !test::capture_detail_dialog([&] { QTest::keyClick(view, Qt::Key(key), Qt::ShiftModifier); }));
    }

    // On the notes list, Return opens the current note in the form, as a double-click does.
    void returnOpensTheCurrentNote()
    {
        PageSession session;
        stores::NotesStore notes(*session.session);
        QVERIFY(notes.save(std::nullopt, u"First"_s, u"one"_s).ok());
        QVERIFY(notes.save(std::nullopt, u"Second"_s, u"two"_s).ok());
        ui::NotesPage page(*session.session);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Looks the second note up by its title, so the order in which the list shows the notes
        // does not matter.
        const int row = row_reading(page.table, u"Second"_s);
        QVERIFY(row >= 0);
        // The list needs at least three columns here: an index out of range is invalid and would
        // leave no current note to open.
        page.table->setCurrentIndex(page.table->model()->index(row, 2));
        page.table->setFocus(Qt::TabFocusReason);
        QVERIFY(page.table->hasFocus());
        QTest::keyClick(page.table, Qt::Key_Return);
        // The form has to be in front and hold both the title and the text of the chosen note; the
        // first note differs in both, so opening the wrong one shows.
        QCOMPARE(page.tabs->currentWidget(), page.tab_add);
        QCOMPARE(page.title_edit->text(), u"Second"_s);
        QCOMPARE(page.content_edit->toPlainText(), u"two"_s);
    }

    // The search field helper: a name, and Escape clears the text once, then passes on.
    void searchFieldHelper()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *field = new QLineEdit;
        layout->addWidget(field);
        ui::setup_search_field(field, u"Search notes"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), u"Search notes"_s);

        QStringList texts;
        // Records each change of the text, so the test sees how often it changed and not just how
        // it ended.
        connect(field, &QLineEdit::textChanged, this, [&texts](const QString &text) { texts << text; });
        QTest::keyClicks(field, u"ab"_s);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        // One change for each typed letter and a single one for Escape.
        QCOMPARE(texts, (QStringList{u"a"_s, u"ab"_s, QString()}));

        // An empty field leaves Escape to the widgets around it.
        bool reached_parent = false;
        struct EscapeWatcher : QObject
        {
            bool *seen;
            explicit EscapeWatcher(bool *s)
                : seen(s)
            {
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                    *seen = true;
                // Returning false lets the event go on as usual, so the watcher observes without
                // altering what it tests.
                return false;
            }
        } watcher(&reached_parent);
        // Qt passes a key press on to the parent widget only if the field ignores it. The filter
        // sits on the parent, so seeing Escape there proves that the empty field let it through.
        host.installEventFilter(&watcher);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(reached_parent);
        // Still three: the second Escape did not report another change of the text.
        QCOMPARE(texts.size(), 3);
    }
};

CALIORA_TEST_MAIN(TestGuiAccessibility)
#include "test_gui_accessibility.moc"
