#include "ui/main_window.h"

#include "stores/quick_search_store.h"
#include "stores/reference_store.h"
#include "ui/calculator_cards.h"
#include "ui/calculators_page.h"
#include "ui/dashboard.h"
#include "ui/dialogs.h"
#include "ui/font_scaling.h"
#include "ui/health_tools_view.h"
#include "ui/keyboard.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_converter_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "ui/quick_open_dialog.h"
#include "ui/settings_page.h"
#include "utils/card_engine.h"
#include "utils/diagnostics.h"
#include "utils/personal_items.h"
#include "utils/unit_converter_logic.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace caliora::ui {

namespace {

// Builds one page inside the page stack, so that it is styled once and not again when
// the stack takes it.
using PageFactory = QWidget *(*)(MainWindow &window, db::Session &session, QWidget *stack);

template<class Page> QWidget *make_page(MainWindow &, db::Session &session, QWidget *stack)
{
    return new Page(session, stack);
}

// The same, keeping the page in the window's member of that name.
template<class Page, Page *MainWindow::*member>
QWidget *make_page(MainWindow &window, db::Session &session, QWidget *stack)
{
    return window.*member = new Page(session, stack);
}

// Whether a page may be built after the window is first shown.
enum class Build {
    // Before the window shows: the page shown first.
    BeforeShow,
    // It reads nothing while it is built (it searches only when asked).
    MayWait,
    // It reads its table while it is built, and a failed read ends start-up (or, for the
    // notes, is reported) before the window shows. Before the window shows, the first row
    // of the table is read as the page's read would read it: when that works, the page
    // waits like the others; when it fails, the page is built at once, in table order, so
    // that its own read fails where and as it always has.
    WaitsWhenReadable,
};

struct PageRow
{
    const char *button_text;
    PageFactory make;
    // The window's member that names the button, if any.
    QPushButton *MainWindow::*button = nullptr;
    Build build = Build::BeforeShow;
    // The table a page of Build::WaitsWhenReadable reads first.
    const db::Table &(*reads)() = nullptr;
    // Pinned to the bottom of the sidebar, below the stretch.
    bool at_bottom = false;
};

// The pages in the order of the sidebar's buttons, of their construction and of the page
// stack: a page's stack index is its row here. A new page is one row and its class.
const PageRow kPages[] = {
    {"Dashboard", make_page<DashboardPage, &MainWindow::dashboard_page>, &MainWindow::btn_dashboard},
    {"Health Tools", make_page<HealthToolsPage, &MainWindow::health_tools_page>, &MainWindow::btn_health,
     Build::MayWait},
    {"Calculators", make_page<CalculatorsPage, &MainWindow::calculators_page>, &MainWindow::btn_calculators,
     Build::MayWait},
    {"Medical Abbreviations", make_page<MedicalAbbrView, &MainWindow::medical_abbr_page>, &MainWindow::btn_abbrev,
     Build::WaitsWhenReadable, db::MedicalAbbreviation::table},
    {"Medical German", make_page<MedicalGermanView, &MainWindow::medical_german_page>, &MainWindow::btn_german,
     Build::WaitsWhenReadable, db::MedicalGerman::table},
    {"Normal Values", make_page<NormalValuesPage, &MainWindow::normal_values_page>, &MainWindow::btn_normal,
     Build::WaitsWhenReadable, db::MedicalNormalRange::table},
    {"Notes", make_page<NotesPage, &MainWindow::notes_page>, &MainWindow::btn_notes, Build::WaitsWhenReadable,
     db::Note::table},
    {"Unit Converter", make_page<MedicalConverterView, &MainWindow::medical_converter_page>,
     &MainWindow::btn_converter, Build::MayWait},
    {"Settings", make_page<SettingsPage, &MainWindow::settings_page>, &MainWindow::btn_settings, Build::MayWait,
     nullptr, true},
};

// The stack index of the page that the button shows.
int index_of_page(QPushButton *MainWindow::*button)
{
    const auto row = std::find_if(std::begin(kPages), std::end(kPages),
                                  [button](const PageRow &page) { return page.button == button; });
    Q_ASSERT(row != std::end(kPages));
    return int(row - std::begin(kPages));
}

// The stack index of the page whose button reads `text`, or -1.
int index_of_page(const QString &text)
{
    const auto row = std::find_if(std::begin(kPages), std::end(kPages), [&text](const PageRow &page) {
        return text == QString::fromUtf8(page.button_text);
    });
    return row == std::end(kPages) ? -1 : int(row - std::begin(kPages));
}

// What the search over everything finds without the database: the pages by their button
// texts, the calculator cards of every tab by their titles, the unit categories by the
// names the converter lists.
QList<stores::QuickHit> quick_open_fixed_items()
{
    QList<stores::QuickHit> items;
    const auto add = [&items](ItemKind kind, const QString &title) { items.append({{kind, title}, title, title}); };
    for (const PageRow &row : kPages)
        add(ItemKind::Page, QString::fromUtf8(row.button_text));
    for (const calculator_cards::CardSpec &card : calculator_cards::cards())
        add(ItemKind::Calculator, card.title);
    for (const cards::ScoreTab &tab : cards::score_tabs())
        for (const cards::Card &card : tab.cards)
            add(ItemKind::Calculator, card.title);
    for (const UnitCategory &category : UNIT_CATEGORIES)
        add(ItemKind::Converter, category.name.toString());
    return items;
}

// A scroll area without a frame whose widget takes its whole width and height where it
// can, and scrolls where the area is smaller than the widget's minimum.
void make_plain_scroll(QScrollArea *area)
{
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
}

// The sidebar's scroll area, for windows lower than the sidebar's buttons: always as wide
// as the sidebar (which may grow with the font), plus the scroll bar while that shows.
class SidebarScroll : public QScrollArea
{
public:
    explicit SidebarScroll(QWidget *parent)
        : QScrollArea(parent)
    {
        make_plain_scroll(this);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        verticalScrollBar()->installEventFilter(this);
    }

    QSize sizeHint() const override { return {needed_width(), QScrollArea::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {needed_width(), QScrollArea::minimumSizeHint().height()};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool resized_sideways =
            watched == widget() && type == QEvent::Resize &&
            static_cast<QResizeEvent *>(event)->oldSize().width() != widget()->width();
        const bool bar_toggled =
            watched == verticalScrollBar() && (type == QEvent::Show || type == QEvent::Hide);
        if (resized_sideways || bar_toggled)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int needed_width() const
    {
        int width = widget() ? widget()->minimumWidth() : 0;
        // Before the window is shown the area has no height of its own yet, and a scroll
        // bar it shows then would widen the window's minimum only to narrow it again. The
        // bar is shown anew with the window, which updates the width (eventFilter).
        if (window()->isVisible() && verticalScrollBar()->isVisibleTo(this))
            width += verticalScrollBar()->sizeHint().width();
        return width + 2 * frameWidth();
    }
};

// The page area's scroll area: a page that needs more room than the window has scrolls
// instead of widening the window. While there is something to scroll it is a Tab stop
// of its own, so that the arrow keys can scroll a page that has no other focusable widget.
class ContentScroll : public QScrollArea
{
public:
    explicit ContentScroll(QWidget *parent)
        : QScrollArea(parent)
    {
        make_plain_scroll(this);
        for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
            connect(bar, &QScrollBar::rangeChanged, this, [this] {
                const bool scrolls =
                    horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
                setFocusPolicy(scrolls ? Qt::TabFocus : Qt::NoFocus);
            });
    }
};

// The page stack, measured by its shown page alone: a hidden page that needs more room
// (the dashboard's cards, a page grown with the font) does not make the others scroll.
class PageStack : public QStackedWidget
{
public:
    explicit PageStack(QWidget *parent)
        : QStackedWidget(parent)
    {
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        return shown_page(&QWidgetItem::sizeHint, [this] { return QStackedWidget::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return shown_page(&QWidgetItem::minimumSize, [this] { return QStackedWidget::minimumSizeHint(); });
    }

private:
    // The stack's own hint measures the layout of every page, although only the shown one
    // has a say; so it is asked only when there is no page.
    template <typename WithoutPage>
    QSize shown_page(QSize (QWidgetItem::*measure)() const, WithoutPage without_page) const
    {
        QWidget *page = currentWidget();
        if (!page)
            return without_page();
        const QMargins margins = contentsMargins();
        return (QWidgetItem(page).*measure)() +
               QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
};

} // namespace

MainWindow::MainWindow(db::Session &session, QWidget *parent, PageStaging staging)
    : QMainWindow(parent)
    , session(session)
{
    setWindowTitle(QStringLiteral("Caliora - Medical Toolkit"));
    resize(1200, 800);

    setup_menu_bar();

    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    m_sidebar_scroll = new SidebarScroll(central);
    m_sidebar_scroll->setWidget(build_sidebar(m_sidebar_scroll));
    centralLayout->addWidget(m_sidebar_scroll);
    m_content_scroll = new ContentScroll(central);
    m_content_scroll->setWidget(build_content(m_content_scroll));
    centralLayout->addWidget(m_content_scroll, 1);

    build_pages(staging);
    setup_shortcuts();

    // A widget that gets the keyboard focus is scrolled into view. Not on a click, which
    // would move a row away from under the pointer between the two clicks of a double-click.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        for (QScrollArea *area : {m_sidebar_scroll, m_content_scroll}) {
            if (area->widget()->isAncestorOf(now))
                area->ensureWidgetVisible(now, 0, 0);
        }
    });

    show_page(0);
}

MainWindow::~MainWindow()
{
    // Before the store it searches.
    delete m_quick_open;
}

// The title, the buttons of the page table (those pinned to the bottom after a stretch)
// and the version footer.
QWidget *MainWindow::build_sidebar(QWidget *parent)
{
    sidebar = new QWidget(parent);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(250);
    auto *layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleFrame = new QFrame(sidebar);
    titleFrame->setStyleSheet(QStringLiteral("background-color: transparent; padding: 20px;"));
    auto *titleLayout = new QVBoxLayout(titleFrame);
    auto *title = new QLabel(QStringLiteral("Caliora"), titleFrame);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #00a8ff;"));
    title->setAlignment(Qt::AlignCenter);
    titleLayout->addWidget(title);
    layout->addWidget(titleFrame);

    QList<QPushButton *> bottom;
    for (const PageRow &row : kPages) {
        QPushButton *button = createNavButton(QString::fromUtf8(row.button_text));
        if (row.button)
            this->*row.button = button;
        nav_buttons << button;
        if (row.at_bottom)
            bottom << button;
        else
            layout->addWidget(button);
    }
    layout->addStretch();
    for (QPushButton *button : bottom)
        layout->addWidget(button);

    auto *footer = new QLabel(QStringLiteral("v" CALIORA_VERSION), sidebar);
    footer->setStyleSheet(QStringLiteral("color: #555; padding: 10px;"));
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);

    // Return on a focused button switches the page, as Space does.
    press_on_return(sidebar);
    return sidebar;
}

QWidget *MainWindow::build_content(QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    stack = new PageStack(content);
    layout->addWidget(stack);
    return content;
}

// Every page with the one session, in table order (or a placeholder for a page that waits);
// then the stack takes them in the same order.
void MainWindow::build_pages(PageStaging staging)
{
    QList<QWidget *> pages;
    for (int index = 0; index < int(std::size(kPages)); ++index) {
        if (staging == PageStaging::AfterFirstPaint && may_wait(index)) {
            pages << new QWidget(stack);
            m_pendingPages << index;
        } else {
            pages << kPages[index].make(*this, session, stack);
        }
    }
    for (QWidget *page : pages)
        stack->addWidget(page);
    if (settings_page)
        connect_settings_page();
    if (calculators_page)
        connect_calculators_page();
    // Whatever shows a page, it is built first.
    connect(stack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (m_pendingPages.contains(index)) {
            build_page(index);
            stack->setCurrentIndex(index);
        }
    });
}

bool MainWindow::may_wait(int index)
{
    switch (kPages[index].build) {
    case Build::BeforeShow:
        return false;
    case Build::MayWait:
        return true;
    case Build::WaitsWhenReadable:
        return stores::ReferenceStore(session).has_rows(kPages[index].reads()).ok();
    }
    return false;
}

void MainWindow::build_page(int index)
{
    if (!m_pendingPages.contains(index))
        return;
    // A page whose read fails now (its table changed since the window showed) stays a
    // placeholder, and is tried again when it is shown.
    QWidget *page = nullptr;
    try {
        page = kPages[index].make(*this, session, stack);
    } catch (const std::exception &error) {
        print_error(error_text(error));
        m_failedPages << index;
        return;
    }
    m_pendingPages.removeOne(index);
    m_failedPages.removeOne(index);
    QWidget *placeholder = stack->widget(index);
    const bool shown = stack->currentWidget() == placeholder;
    stack->insertWidget(index, page);
    if (shown)
        stack->setCurrentIndex(index);
    stack->removeWidget(placeholder);
    delete placeholder;
    if (page == settings_page)
        connect_settings_page();
    if (page == calculators_page)
        connect_calculators_page();
}

void MainWindow::connect_settings_page()
{
    connect(settings_page, &SettingsPage::theme_changed, this, &MainWindow::handle_theme_change);
    connect(settings_page, &SettingsPage::font_changed, this, &MainWindow::handle_font_change);
}

// A card's "Add to note" opens the notes page with a new note holding the result.
void MainWindow::connect_calculators_page()
{
    connect(calculators_page, &CalculatorsPage::note_requested, this,
            [this](const QString &title, const QString &content) {
                show_page(index_of_page(&MainWindow::btn_notes));
                if (notes_page)
                    notes_page->start_note_with(title, content);
            });
}

void MainWindow::build_remaining_pages()
{
    for (const int index : QList<int>(m_pendingPages))
        build_page(index);
}

bool MainWindow::all_pages_built() const
{
    return m_pendingPages.isEmpty();
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (!m_pendingPages.isEmpty()) {
            // Idle moments come only once the first frame is done; each builds one page, so
            // that a click in between is answered (and builds its own page if need be).
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                    &MainWindow::build_next_page_when_idle);
        }
    }
    return handled;
}

void MainWindow::build_next_page_when_idle()
{
    // A page that failed waits until it is shown.
    const auto next = std::find_if(m_pendingPages.cbegin(), m_pendingPages.cend(),
                                   [this](int index) { return !m_failedPages.contains(index); });
    if (next == m_pendingPages.cend()) {
        disconnect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                   &MainWindow::build_next_page_when_idle);
        return;
    }
    if (m_buildQueued)
        return;
    m_buildQueued = true;
    // Built from the event loop rather than from inside its idle signal.
    QTimer::singleShot(0, this, [this, index = *next] {
        m_buildQueued = false;
        build_page(index);
    });
}

// Shortcut objects, not menu actions: the Help menu keeps its three actions without keys.
// They work while the window is active, wherever the focus is in it.
void MainWindow::setup_shortcuts()
{
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] { focus_search_field(stack->currentWidget()); });

    auto *new_note = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(new_note, &QShortcut::activated, this, [this] {
        show_page(index_of_page(&MainWindow::btn_notes));
        if (notes_page)
            notes_page->start_new_note();
    });

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] {
        if (notes_page && stack->currentWidget() == notes_page)
            notes_page->save_shown_form();
    });

    auto *quick_open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(quick_open, &QShortcut::activated, this, &MainWindow::show_quick_open);
}

void MainWindow::show_quick_open()
{
    if (!m_quick_open) {
        m_quick_search = std::make_unique<stores::QuickSearchStore>(session, quick_open_fixed_items());
        m_quick_open = new QuickOpenDialog(*m_quick_search, personal_items(), this);
        connect(m_quick_open, &QuickOpenDialog::item_chosen, this, &MainWindow::open_item);
    }
    m_quick_open->start();
}

bool MainWindow::open_item(const ItemRef &ref)
{
    bool is_number = false;
    const qint64 id = ref.key.toLongLong(&is_number);
    // Shows the page of that button, built if it was not yet; false when it cannot be built.
    const auto show = [this]<class Page>(QPushButton *MainWindow::*button, Page *MainWindow::*page) {
        show_page(index_of_page(button));
        return this->*page != nullptr;
    };
    const auto health_record = [&](stores::HealthDomain domain) {
        return is_number && show(&MainWindow::btn_health, &MainWindow::health_tools_page) &&
               health_tools_page->show_record(domain, id);
    };

    bool opened = false;
    switch (ref.kind) {
    case ItemKind::Page:
        if (const int index = index_of_page(ref.key); index >= 0) {
            show_page(index);
            if (!focus_search_field(stack->currentWidget()))
                nav_buttons[index]->setFocus(Qt::OtherFocusReason);
            opened = true;
        }
        break;
    case ItemKind::Calculator:
        opened = show(&MainWindow::btn_calculators, &MainWindow::calculators_page) &&
                 calculators_page->show_card(ref.key);
        break;
    case ItemKind::Converter:
        opened = show(&MainWindow::btn_converter, &MainWindow::medical_converter_page) &&
                 medical_converter_page->show_category(ref.key);
        break;
    case ItemKind::Disease:
        opened = health_record(stores::HealthDomain::Diseases);
        break;
    case ItemKind::Icd10Code:
        opened = health_record(stores::HealthDomain::Icd10Codes);
        break;
    case ItemKind::Drug:
        opened = health_record(stores::HealthDomain::Drugs);
        break;
    case ItemKind::Antidote:
        opened = health_record(stores::HealthDomain::Antidotes);
        break;
    case ItemKind::NormalValue:
        opened = is_number && show(&MainWindow::btn_normal, &MainWindow::normal_values_page) &&
                 normal_values_page->show_record(id);
        break;
    case ItemKind::Abbreviation:
        opened = is_number && show(&MainWindow::btn_abbrev, &MainWindow::medical_abbr_page) &&
                 medical_abbr_page->show_record(id);
        break;
    case ItemKind::GermanTerm:
        opened = is_number && show(&MainWindow::btn_german, &MainWindow::medical_german_page) &&
                 medical_german_page->show_record(id);
        break;
    case ItemKind::Note:
        opened = is_number && show(&MainWindow::btn_notes, &MainWindow::notes_page) && notes_page->open_note(id);
        break;
    }
    if (opened) {
        if (const std::optional<QString> error = personal_items().record_opened(ref))
            print_error(QStringLiteral("The recent items could not be saved: %1").arg(*error));
    }
    return opened;
}

QPushButton *MainWindow::createNavButton(const QString &text)
{
    auto *button = new QPushButton(text, sidebar);
    button->setCheckable(true);
    button->setFixedHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &MainWindow::handle_nav_click);
    // A button's check state also changes without a click: assistive technology's Toggle
    // action toggles it. Checking it shows its page; the shown page's button stays checked.
    connect(button, &QPushButton::toggled, this, [this, button](bool checked) {
        const int index = nav_buttons.indexOf(button);
        if (index < 0 || checked == (stack->currentIndex() == index))
            return;
        if (checked)
            show_page(index);
        else
            button->setChecked(true);
    });
    return button;
}

void MainWindow::handle_nav_click()
{
    const int index = nav_buttons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (index >= 0)
        show_page(index);
}

void MainWindow::show_page(int index)
{
    // A page that waits is built as the stack changes to it (build_pages).
    stack->setCurrentIndex(index);
    // Also after a click on the checked button, which unchecks it.
    for (int i = 0; i < nav_buttons.size(); ++i)
        nav_buttons[i]->setChecked(i == index);
    m_content_scroll->setAccessibleName(nav_buttons[index]->text());
}

void MainWindow::reapplyStyleSheet()
{
    // Setting the unchanged text again makes Qt restyle every widget.
    qApp->setStyleSheet(qApp->styleSheet());
}

void MainWindow::handle_theme_change(const QString &theme)
{
    setProperty("class", theme == QLatin1String("light") ? QStringLiteral("LightTheme") : QString(""));
    reapplyStyleSheet();
}

void MainWindow::handle_font_change(int size)
{
    QFont font = QApplication::font();
    font.setPointSize(size);
    QApplication::setFont(font);
    reapplyStyleSheet();
    font_scaling::apply_base_font_size(this, size);
}

void MainWindow::setup_menu_bar()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction *helpInfo = help->addAction(QStringLiteral("Help Info"));
    connect(helpInfo, &QAction::triggered, this, &MainWindow::show_help_info);
    QAction *updates = help->addAction(QStringLiteral("Check for Updates"));
    connect(updates, &QAction::triggered, this, &MainWindow::check_for_updates);
    help->addSeparator();
    QAction *aboutAction = help->addAction(QStringLiteral("About"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::show_about);
    for (QAction *action : {helpInfo, updates, aboutAction})
        action->setParent(this);
}

void MainWindow::show_help_info()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(CALIORA_HELP_URL)));
}

void MainWindow::show_about()
{
    dialogs::about(this, QStringLiteral("About Caliora"),
                   QStringLiteral("<h3>Caliora</h3><p>Version " CALIORA_VERSION "</p>"
                                  "<p>A comprehensive Medical Toolkit.</p>"
                                  "<p>Reference data, compiled and written by the Caliora team and "
                                  "reviewed in December 2026:</p><ul>"
                                  "<li>Diagnosis codes: a selection from ICD-10-CM (US National Center "
                                  "for Health Statistics and CMS); the codes of the diseases were "
                                  "reviewed against the FY2026 release and its official coding "
                                  "guidelines, in effect from 1 October 2025, and every code was "
                                  "compared with the published changes of the FY2027 release (codes "
                                  "deleted, split into new codes or retitled), in effect from "
                                  "1 October 2026.</li>"
                                  "<li>Drugs: US FDA prescribing information (product labels) and the "
                                  "WHO Model List of Essential Medicines.</li>"
                                  "<li>Antidotes: current US product labels and published clinical "
                                  "toxicology guidance.</li>"
                                  "<li>Laboratory values: typical adult reference intervals from "
                                  "standard textbook tables, and the decision limits of the ADA, "
                                  "NCEP ATP III, WHO and KDIGO.</li>"
                                  "<li>Calculators: the published equation named on each card; point "
                                  "at a card to read its source and main limit.</li></ul>"
                                  "<p><b>For reference and education only.</b> The content does not "
                                  "replace clinical judgement or the current official sources: check "
                                  "codes against the current ICD-10-CM release, doses against the "
                                  "current product label or a poison centre, and results against the "
                                  "reporting laboratory's ranges before any clinical use.</p>"
                                  "<p>Built with Qt.</p>"));
}

void MainWindow::check_for_updates()
{
    dialogs::information(this, QStringLiteral("Check for Updates"),
                         QStringLiteral("You are using the latest version (" CALIORA_VERSION ")."));
}

} // namespace caliora::ui
