// The pages at the base font sizes the settings page offers: no text cut off, sizes as
// written at the default size, titles and results above body text at the largest.

#include "support/detail_dialog_probe.h"
#include "support/test_support.h"

#include "stores/notes_store.h"
#include "ui/calculators_page.h"
#include "ui/dashboard.h"
#include "ui/detail_dialog.h"
#include "ui/font_scaling.h"
#include "ui/health_tools_view.h"
#include "ui/main_window.h"
#include "ui/medical_converter_view.h"
#include "ui/settings_page.h"
#include "utils/resource_utils.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>

using namespace caliora;
using namespace Qt::StringLiterals;
namespace font_scaling = caliora::ui::font_scaling;

namespace {

using PageMaker = std::function<QWidget *(db::Session &)>;

// Every state in which a page shows other widgets: each calculator tab, each converter
// category. Called with the state's number until it returns false.
using ShowState = std::function<bool(QWidget *, int)>;

bool single_state(QWidget *, int state)
{
    return state == 0;
}

bool calculator_tab(QWidget *page, int state)
{
    auto *calculators = static_cast<ui::CalculatorsPage *>(page);
    if (state >= calculators->tabs->count())
        return false;
    calculators->tabs->setCurrentIndex(state);
    return true;
}

bool converter_category(QWidget *page, int state)
{
    auto *converter = static_cast<ui::MedicalConverterView *>(page);
    if (state >= converter->category_list->count())
        return false;
    converter->category_list->setCurrentRow(state);
    return true;
}

QString describe(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *box = qobject_cast<const QAbstractSpinBox *>(widget))
        text = box->text();
    else if (auto *combo = qobject_cast<const QComboBox *>(widget))
        text = combo->currentText();
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

QString too_small(const QWidget *widget, QSize needed)
{
    return u"%1: %2x%3, needs %4x%5"_s.arg(describe(widget))
        .arg(widget->width())
        .arg(widget->height())
        .arg(needed.width())
        .arg(needed.height());
}

// How number boxes and drop-downs are judged: by their own minimum size hint, or, where
// they are narrower than that, by whether their edit field shows their longest text (the
// largest value, the longest item). A layout short of room gives them the minimum width
// the style sheet writes, which is below the hint but may still show every text.
enum class FieldRule { SizeHint, ShownText };

// The longest text of a number box or a drop-down that its edit field cannot show whole,
// or nothing.
std::optional<QString> hidden_field_text(QWidget *widget)
{
    QString longest;
    int room = 0;
    const QFontMetrics metrics(widget->font());
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        room = combo->style()
                   ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                   .width();
        for (int i = 0; i < combo->count(); ++i) {
            if (metrics.horizontalAdvance(combo->itemText(i)) > metrics.horizontalAdvance(longest))
                longest = combo->itemText(i);
        }
    } else if (auto *box = qobject_cast<QAbstractSpinBox *>(widget)) {
        if (auto *spin = qobject_cast<QSpinBox *>(box))
            longest = spin->prefix() + QString::number(spin->maximum()) + spin->suffix();
        else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(box))
            longest = decimal->prefix() + QString::number(decimal->maximum(), 'f', decimal->decimals()) +
                      decimal->suffix();
        const QLineEdit *edit = box->findChild<QLineEdit *>();
        if (!edit)
            return u"no edit field"_s;
        // A line edit keeps two pixels free on either side of its text.
        const QMargins margins = edit->textMargins();
        room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    }
    if (metrics.horizontalAdvance(longest) <= room)
        return std::nullopt;
    return u"\"%1\" in %2 px"_s.arg(longest).arg(room);
}

// The visible widgets under `root` whose text does not fit: narrower or lower than their
// text needs (labels, buttons, check boxes, the value range of a number box, the items of
// a drop-down or a list, a section title), or a tab narrower than its label.
QStringList cut_text(QWidget *root, FieldRule fields = FieldRule::SizeHint)
{
    QStringList cut;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        QSize needed(-1, -1);
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            needed = label->wordWrap()
                         ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                         : label->sizeHint();
        } else if (qobject_cast<QAbstractButton *>(widget) &&
                   !qobject_cast<QTabBar *>(widget->parentWidget())) {
            needed = widget->sizeHint();
        } else if (qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QComboBox *>(widget)) {
            if (fields == FieldRule::ShownText) {
                const auto hidden = widget->width() < widget->minimumSizeHint().width()
                                        ? hidden_field_text(widget)
                                        : std::nullopt;
                if (hidden)
                    cut << describe(widget) + u": "_s + *hidden;
                needed = QSize(0, widget->sizeHint().height());
            } else {
                needed = QSize(widget->minimumSizeHint().width(), widget->sizeHint().height());
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                continue;
            needed = QSize(0, edit->sizeHint().height());
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            if (view->viewport()->width() < view->sizeHintForColumn(0))
                cut << u"%1: items need %2, the list shows %3"_s.arg(describe(view))
                           .arg(view->sizeHintForColumn(0))
                           .arg(view->viewport()->width());
            continue;
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            // The label in bold, as the current tab shows it.
            QFont bold = bar->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            for (int i = 0; i < bar->count(); ++i) {
                const int text = metrics.horizontalAdvance(bar->tabText(i));
                if (bar->tabRect(i).width() < text)
                    cut << u"tab \"%1\": %2 wide, its text %3"_s.arg(bar->tabText(i))
                               .arg(bar->tabRect(i).width())
                               .arg(text);
            }
            continue;
        } else if (qobject_cast<QGroupBox *>(widget)) {
            needed = QSize(widget->minimumSizeHint().width(), 0);
        } else {
            continue;
        }
        if (widget->width() < needed.width() || widget->height() < needed.height())
            cut << too_small(widget, needed);
    }
    return cut;
}

// Widgets of the page, not the ring and not the parts Qt adds to a scroll area itself (the
// scroll bars' containers), whose sizes follow the style of the scroll bars.
bool page_widget(const QWidget *widget)
{
    if (QByteArray(widget->metaObject()->className()) == "caliora::ui::FocusRingFrame")
        return false;
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return !area || area->viewport() == widget;
}

// Every widget's minimum and maximum size and own style sheet.
QStringList written_sizes(QWidget *root)
{
    QStringList sizes;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (const QWidget *widget : std::as_const(widgets)) {
        if (!page_widget(widget))
            continue;
        sizes << u"%1 min %2x%3 max %4x%5 sheet [%6]"_s.arg(describe(widget))
                     .arg(widget->minimumWidth())
                     .arg(widget->minimumHeight())
                     .arg(widget->maximumWidth())
                     .arg(widget->maximumHeight())
                     .arg(widget->styleSheet());
    }
    return sizes;
}

// Where every widget on screen lies.
QStringList geometries(QWidget *root)
{
    QStringList result;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!page_widget(widget) || !widget->isVisible())
            continue;
        const QRect r = widget->geometry();
        result
            << u"%1 %2,%3 %4x%5"_s.arg(describe(widget)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return result;
}

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the main window does when "Apply" is pressed: the application font, the style
// sheet set anew, then the pages fitted to the new size.
void apply_base_size(QWidget *root, int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
    qApp->setStyleSheet(qApp->styleSheet());
    font_scaling::apply_base_font_size(root, points);
    settle();
}

int body_pixels()
{
    return QFontInfo(QApplication::font()).pixelSize();
}

// The page in a window of the content area's size in a 1200 by 800 main window.
struct HostedPage
{
    HostedPage(const PageMaker &make)
        : database(db::Dialect::SQLite)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        page = make(*session);
        window.setCentralWidget(page);
        window.resize(910, 730);
    }
    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
    QMainWindow window;
    QWidget *page = nullptr;
};

void add_page_rows(const std::function<void(const char *, const PageMaker &, const ShowState &)> &add)
{
    add(
        "calculators", [](db::Session &s) { return new ui::CalculatorsPage(s); }, calculator_tab);
    add(
        "converter", [](db::Session &s) { return new ui::MedicalConverterView(s); }, converter_category);
    add(
        "settings", [](db::Session &s) { return new ui::SettingsPage(s); }, single_state);
    add(
        "dashboard", [](db::Session &s) { return new ui::DashboardPage(s); }, single_state);
}

// The main window on a database that `fill` has written, empty by default.
struct HostedWindow
{
    explicit HostedWindow(void (*fill)(db::Session &) = nullptr)
        : database(db::Dialect::SQLite)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        if (fill)
            fill(*session);
        window = std::make_unique<ui::MainWindow>(*session);
    }
    ~HostedWindow() { window.reset(); }

    // What the settings page does when "Apply" is pressed with `points` in the box.
    void apply_font(int points)
    {
        window->settings_page->font_spin->setValue(points);
        window->settings_page->apply_font_btn->click();
        settle();
    }

    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<ui::MainWindow> window;
};

QScrollArea *scroll_area_around(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    }
    return nullptr;
}

// Empty when every part of the area's widget can be seen: the widget is not squeezed
// below the size its layout needs, and the scroll bars reach its far edges.
QString unreachable_part(const QScrollArea *area)
{
    const QWidget *inner = area->widget();
    const QSize needed = inner->minimumSizeHint().expandedTo(inner->minimumSize());
    const QSize view = area->viewport()->size();
    QStringList faults;
    if (inner->width() < needed.width() || inner->height() < needed.height())
        faults << u"squeezed to %1x%2, needs %3x%4"_s.arg(inner->width())
                      .arg(inner->height())
                      .arg(needed.width())
                      .arg(needed.height());
    if (area->horizontalScrollBar()->maximum() < inner->width() - view.width())
        faults << u"scrolls %1 of %2 px sideways"_s.arg(area->horizontalScrollBar()->maximum())
                      .arg(inner->width() - view.width());
    if (area->verticalScrollBar()->maximum() < inner->height() - view.height())
        faults << u"scrolls %1 of %2 px down"_s.arg(area->verticalScrollBar()->maximum())
                      .arg(inner->height() - view.height());
    return faults.join(u", "_s);
}

// The shown page's faults in the window's page area: a part it cannot scroll to, or
// scrolling further than the page needs, as when a hidden page's size counts.
QString page_scroll_faults(ui::MainWindow &window)
{
    const QScrollArea *area = scroll_area_around(window.stack);
    QStringList faults;
    if (const QString hidden = unreachable_part(area); !hidden.isEmpty())
        faults << hidden;
    const QMargins margins = area->widget()->layout()->contentsMargins();
    const QSize needed = window.stack->currentWidget()->minimumSizeHint() +
                         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize view = area->viewport()->size();
    if (area->horizontalScrollBar()->maximum() > std::max(0, needed.width() - view.width()) ||
        area->verticalScrollBar()->maximum() > std::max(0, needed.height() - view.height()))
        faults << u"scrolls %1x%2 px for a page of %3x%4 in %5x%6"_s
                      .arg(area->horizontalScrollBar()->maximum())
                      .arg(area->verticalScrollBar()->maximum())
                      .arg(needed.width())
                      .arg(needed.height())
                      .arg(view.width())
                      .arg(view.height());
    return faults.join(u", "_s);
}

// A row in every table of the window, with a search that lists it where a page lists
// rows only on a search.
void add_a_row_each(db::Session &session)
{
    db::Disease disease;
    disease.name = u"Gastroenteritis"_s;
    disease.symptoms = u"Diarrhoea"_s;
    session.add(disease);
    db::MedicalAbbreviation abbreviation;
    abbreviation.abbreviation = u"BP"_s;
    abbreviation.term = u"Blood pressure"_s;
    session.add(abbreviation);
    db::MedicalGerman german;
    german.german_term = u"Übelkeit"_s;
    german.english_term = u"Nausea"_s;
    session.add(german);
    db::MedicalNormalRange range;
    range.analyte = u"Glucose"_s;
    range.value_range = u"70-99 mg/dL"_s;
    session.add(range);
    session.commit();
    QVERIFY(stores::NotesStore(session).save(std::nullopt, u"Ward round"_s, u"Bed 4"_s).ok());
}

// The tables shown in the window's current page, with how far each falls short: a first
// row lower than a line of its text, a column narrower than its label, a header lower
// than its labels.
QStringList cut_tables(ui::MainWindow &window, int *tables_with_rows)
{
    QStringList cut;
    for (QTableView *table : window.stack->currentWidget()->findChildren<QTableView *>()) {
        if (!table->isVisible() || table->model()->rowCount() == 0)
            continue;
        ++*tables_with_rows;
        const QString name = table->accessibleName();
        // Each cell's text on one line, as the widest column shows it; narrower columns wrap
        // long text at any size.
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.widget = table;
        option.font = table->font();
        int row_needs = 0;
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            if (!table->isColumnHidden(column))
                row_needs = std::max(
                    row_needs,
                    table->itemDelegate()->sizeHint(option, table->model()->index(0, column)).height());
        }
        if (table->rowHeight(0) < row_needs)
            cut << u"%1: row %2 px high, its text needs %3"_s.arg(name)
                       .arg(table->rowHeight(0))
                       .arg(row_needs);
        const QHeaderView *header = table->horizontalHeader();
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            QStyleOptionHeader label;
            label.initFrom(header);
            QFont bold = header->font(); // as the style sheet draws the labels
            bold.setBold(true);
            label.fontMetrics = QFontMetrics(bold);
            label.orientation = Qt::Horizontal;
            label.section = section;
            label.text = table->model()->headerData(section, Qt::Horizontal).toString();
            const int needs =
                header->style()->sizeFromContents(QStyle::CT_HeaderSection, &label, QSize(), header).width();
            if (header->sectionSize(section) < needs)
                cut << u"%1: column \"%2\" %3 px wide, its label needs %4"_s.arg(name, label.text)
                           .arg(header->sectionSize(section))
                           .arg(needs);
        }
        if (header->height() < header->sizeHint().height())
            cut << u"%1: header %2 px high, its labels need %3"_s.arg(name)
                       .arg(header->height())
                       .arg(header->sizeHint().height());
    }
    return cut;
}

// Whether all of `widget` lies inside the visible part of the scroll area around it.
bool shown_whole(QWidget *widget)
{
    const QScrollArea *area = scroll_area_around(widget);
    const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return area->viewport()->rect().contains(shown);
}

} // namespace

Q_DECLARE_METATYPE(PageMaker)
Q_DECLARE_METATYPE(ShowState)

class TestGuiFontSizes : public QObject
{
    Q_OBJECT

    QString m_savedStyleSheet;
    QFont m_savedFont;

private slots:
    void initTestCase()
    {
        m_savedStyleSheet = qApp->styleSheet();
        m_savedFont = QApplication::font();
        QFile file(get_resource_path(u"caliora/styles/modern.qss"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }

    void cleanup()
    {
        font_scaling::apply_base_font_size(nullptr, font_scaling::reference_point_size);
        QApplication::setFont(m_savedFont);
    }

    void cleanupTestCase() { qApp->setStyleSheet(m_savedStyleSheet); }

    void nothingIsCut_data()
    {
        QTest::addColumn<PageMaker>("make");
        QTest::addColumn<ShowState>("show");
        QTest::addColumn<int>("points");
        for (const int points : {10, 12, 24}) {
            add_page_rows([points](const char *name, const PageMaker &make, const ShowState &show) {
                QTest::addRow("%s at %d", name, points) << make << show << points;
            });
        }
    }

    void nothingIsCut()
    {
        QFETCH(PageMaker, make);
        QFETCH(ShowState, show);
        QFETCH(int, points);
        HostedPage hosted(make);
        hosted.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.window));
        apply_base_size(&hosted.window, points);
        for (int state = 0; show(hosted.page, state); ++state) {
            settle();
            const QStringList cut = cut_text(hosted.page);
            QVERIFY2(cut.isEmpty(), qPrintable(u"view %1: "_s.arg(state) + cut.join(u"; "_s)));
        }
    }

    // At the default size every size and style sheet is as written, also after a visit to
    // the largest size, and the page is laid out as before.
    void defaultSizeKeepsWhatIsWritten_data()
    {
        QTest::addColumn<PageMaker>("make");
        QTest::addColumn<ShowState>("show");
        add_page_rows([](const char *name, const PageMaker &make, const ShowState &show) {
            QTest::newRow(name) << make << show;
        });
    }

    void defaultSizeKeepsWhatIsWritten()
    {
        QFETCH(PageMaker, make);
        HostedPage hosted(make);
        hosted.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.window));
        settle();
        const QStringList written = written_sizes(hosted.page);

        apply_base_size(&hosted.window, 12);
        QCOMPARE(written_sizes(hosted.page), written);
        const QStringList laid_out = geometries(hosted.page);

        apply_base_size(&hosted.window, 24);
        QVERIFY(written_sizes(hosted.page) != written);
        apply_base_size(&hosted.window, 12);
        hosted.window.resize(910, 730);
        settle();
        QCOMPARE(written_sizes(hosted.page), written);
        QCOMPARE(geometries(hosted.page), laid_out);
    }

    // Text with a pixel size of its own (titles, results, figures) stands in the same
    // proportion to body text at 24 points as at 12.
    void titlesAndResultsKeepTheirRank_data() { defaultSizeKeepsWhatIsWritten_data(); }

    void titlesAndResultsKeepTheirRank()
    {
        QFETCH(PageMaker, make);
        QFETCH(ShowState, show);
        HostedPage hosted(make);
        hosted.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hosted.window));
        apply_base_size(&hosted.window, 12);
        QHash<QLabel *, double> at_default;
        for (QLabel *label : hosted.page->findChildren<QLabel *>()) {
            if (label->font().pixelSize() > 0)
                at_default.insert(label, double(QFontInfo(label->font()).pixelSize()) / body_pixels());
        }
        QVERIFY(!at_default.isEmpty());

        apply_base_size(&hosted.window, 24);
        for (int state = 0; show(hosted.page, state); ++state)
            settle();
        for (auto it = at_default.cbegin(); it != at_default.cend(); ++it) {
            const double ratio = double(QFontInfo(it.key()->font()).pixelSize()) / body_pixels();
            QVERIFY2(ratio >= it.value() - 0.05,
                     qPrintable(u"%1: %2 of body text at 24, %3 at 12"_s.arg(describe(it.key()))
                                    .arg(ratio, 0, 'f', 2)
                                    .arg(it.value(), 0, 'f', 2)));
        }
    }

    // At the largest size the window keeps its size on every page: a page that needs more
    // room scrolls instead, as far as it needs, and the sidebar's texts are whole.
    void windowKeepsItsSizeOnEveryPage()
    {
        HostedWindow hosted;
        ui::MainWindow &w = *hosted.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        hosted.apply_font(24);
        QCOMPARE(w.size(), QSize(1200, 800));
        for (QPushButton *button : w.nav_buttons) {
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            QVERIFY2(w.size() == QSize(1200, 800),
                     qPrintable(u"%1: %2x%3"_s.arg(button->text()).arg(w.width()).arg(w.height())));
            const QString faults = page_scroll_faults(w);
            QVERIFY2(faults.isEmpty(), qPrintable(button->text() + u": "_s + faults));
        }
        QVERIFY2(cut_text(w.sidebar).isEmpty(), qPrintable(cut_text(w.sidebar).join(u"; "_s)));
    }

    // Table rows, column labels and headers grow with the font, wherever a table is, on the
    // smallest screen the window fits, for rows listed before and after the change; back at
    // the default size rows have their heights from before.
    void tableRowsFollowTheFont()
    {
        HostedWindow hosted(add_a_row_each);
        ui::MainWindow &w = *hosted.window;
        w.resize(1024, 600); // the least room the window is made for
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.health_tools_page->search_input->setText(u"Gastro"_s);
        // The rows of every table, in an order that does not depend on the widget tree.
        const auto table_sizes = [&w] {
            QStringList sizes;
            for (QTableView *table : w.findChildren<QTableView *>())
                sizes << u"%1 %2, first row %3"_s.arg(table->accessibleName())
                             .arg(table->verticalHeader()->defaultSectionSize())
                             .arg(table->model()->rowCount() ? table->rowHeight(0) : -1);
            sizes.sort();
            return sizes;
        };
        const QStringList at_default = table_sizes();

        hosted.apply_font(24);
        int tables_with_rows = 0;
        for (QPushButton *button : w.nav_buttons) {
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            const QStringList cut = cut_tables(w, &tables_with_rows);
            QVERIFY2(cut.isEmpty(), qPrintable(button->text() + u": "_s + cut.join(u"; "_s)));
        }
        QCOMPARE(tables_with_rows, 5); // health tools' first tab, the three reference pages, notes
        QVERIFY(table_sizes() != at_default);
        // Rows listed anew at the larger size, then back at the default size.
        w.health_tools_page->search_input->setText(u"Gastroent"_s);
        const QList<QTableView *> tables = w.health_tools_page->findChildren<QTableView *>();
        const auto diseases = std::find_if(tables.cbegin(), tables.cend(), [](const QTableView *t) {
            return t->accessibleName() == u"Diseases"_s;
        });
        QVERIFY(diseases != tables.cend());
        QCOMPARE((*diseases)->model()->rowCount(), 1);

        hosted.apply_font(font_scaling::reference_point_size);
        w.health_tools_page->search_input->setText(u"Gastro"_s);
        QCOMPARE(table_sizes(), at_default);
    }

    // A 1024x600 screen holds the window, also less a window manager's frame and title
    // bar, and at the largest font: every page is whole or scrolls to every part (and no
    // further), and nothing is cut, the sidebar's title included.
    void windowFitsASmallScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("points");
        QTest::newRow("1024x600") << QSize(1024, 600) << 12;
        QTest::newRow("1024x600 less a frame") << QSize(1016, 560) << 12;
        QTest::newRow("1024x600 at 24 points") << QSize(1024, 600) << 24;
    }

    void windowFitsASmallScreen()
    {
        QFETCH(QSize, size);
        QFETCH(int, points);
        HostedWindow hosted;
        ui::MainWindow &w = *hosted.window;
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (points != font_scaling::reference_point_size)
            hosted.apply_font(points);
        for (QPushButton *button : w.nav_buttons) {
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            QCOMPARE(w.size(), size);
            const QString faults = page_scroll_faults(w);
            QVERIFY2(faults.isEmpty(), qPrintable(button->text() + u": "_s + faults));
            const QStringList cut = cut_text(w.stack->currentWidget(), FieldRule::ShownText);
            QVERIFY2(cut.isEmpty(), qPrintable(button->text() + u": "_s + cut.join(u"; "_s)));
        }

        QScrollArea *sidebar_area = scroll_area_around(w.sidebar);
        QVERIFY2(unreachable_part(sidebar_area).isEmpty(), qPrintable(unreachable_part(sidebar_area)));
        QVERIFY2(cut_text(w.sidebar).isEmpty(), qPrintable(cut_text(w.sidebar).join(u"; "_s)));
        // The sidebar's title shows whole at the top.
        sidebar_area->verticalScrollBar()->setValue(0);
        const QList<QLabel *> labels = w.sidebar->findChildren<QLabel *>();
        auto title = std::find_if(labels.cbegin(), labels.cend(),
                                  [](const QLabel *label) { return label->text() == u"Caliora"_s; });
        QVERIFY(title != labels.cend());
        QVERIFY(shown_whole(*title));
        // Tab runs down the sidebar, and each button it reaches is scrolled into view.
        w.nav_buttons.first()->setFocus(Qt::TabFocusReason);
        for (QPushButton *button : w.nav_buttons) {
            QCOMPARE(QApplication::focusWidget(), button);
            QVERIFY2(shown_whole(button), qPrintable(button->text()));
            QTest::keyClick(button, Qt::Key_Tab);
        }
    }

    // A page built after the change, and a detail dialog opened then, come up at the new
    // size; at the default size a detail dialog keeps its written sizes.
    void laterWidgetsFollow()
    {
        HostedPage first([](db::Session &s) { return new ui::SettingsPage(s); });
        apply_base_size(&first.window, 24);

        HostedPage later([](db::Session &s) { return new ui::MedicalConverterView(s); });
        later.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later.window));
        settle();
        auto *converter = static_cast<ui::MedicalConverterView *>(later.page);
        QCOMPARE(converter->panel(0).result_label->font().pixelSize(), 40); // 20 px at 12 points
        QVERIFY2(cut_text(later.page).isEmpty(), qPrintable(cut_text(later.page).join(u"; "_s)));

        const auto open = [] {
            ui::DetailDialog dialog(u"Disease Details"_s, QSize(500, 400), u"Hypertension"_s,
                                    QString::fromLatin1(ui::DetailDialog::header_style_large));
            dialog.add_row(u"ICD Code"_s, u"I10"_s);
            ui::run_detail_dialog(dialog);
        };
        int header_px = 0;
        ui::set_detail_dialog_runner([&header_px](ui::DetailDialog &dialog) {
            dialog.ensurePolished();
            header_px = dialog.header_label->font().pixelSize();
        });
        open();
        QCOMPARE(header_px, 36); // 18 px at 12 points

        apply_base_size(&first.window, 12);
        const auto shown = test::capture_detail_dialog(open);
        QVERIFY(shown);
        QCOMPARE(shown->header_style, QString::fromLatin1(ui::DetailDialog::header_style_large));
        ui::set_detail_dialog_runner([&header_px](ui::DetailDialog &dialog) {
            dialog.ensurePolished();
            header_px = dialog.header_label->font().pixelSize();
        });
        open();
        ui::set_detail_dialog_runner({});
        QCOMPARE(header_px, 18);
    }
};

CALIORA_TEST_MAIN(TestGuiFontSizes)
#include "test_gui_font_sizes.moc"
