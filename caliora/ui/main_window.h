#pragma once

#include <QList>
#include <QMainWindow>

#include <memory>

class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace caliora {
struct ItemRef;
}

namespace caliora::db {
class Session;
}

namespace caliora::stores {
class QuickSearchStore;
}

namespace caliora::ui {

class DashboardPage;
class HealthToolsPage;
class CalculatorsPage;
class MedicalAbbrView;
class MedicalGermanView;
class NormalValuesPage;
class NotesPage;
class MedicalConverterView;
class QuickOpenDialog;
class SettingsPage;

// The program's only top-level window: the sidebar of navigation buttons, the page
// stack with the nine pages, and the Help menu. The pages, their buttons and their order
// come from one table in main_window.cpp; the members below are filled from it. The
// sidebar and the page area scroll when the window is smaller than they need, so the
// window fits small screens and large fonts without growing. Shortcuts: Ctrl+F goes to
// the shown page's search field, Ctrl+N starts a new note, Ctrl+S saves the note form,
// Ctrl+K opens the search over everything (QuickOpenDialog), whose items open here.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // When the pages are built.
    enum class PageStaging {
        AllAtOnce,
        // Only the dashboard is built before the window shows. The pages that read nothing
        // while they are built (Health Tools, calculators, converter, settings) and those whose
        // table answers a first read (abbreviations, German, normal values, notes: checked in
        // the constructor, in table order) hold a placeholder in the stack until the window
        // has painted once and the event loop is idle; then they are built one per idle
        // moment, in table order. Showing one before that builds it at once. A page whose
        // first read fails is built in the constructor, so that its read fails as it always
        // has: the abbreviations, German and normal values pages stop start-up before the
        // window shows, the notes page reports the error and the window opens. Members of
        // pages not built yet are null.
        AfterFirstPaint,
    };

    explicit MainWindow(db::Session &session, QWidget *parent = nullptr,
                        PageStaging staging = PageStaging::AllAtOnce);
    ~MainWindow() override;

    // Builds every page that is not built yet, in table order.
    void build_remaining_pages();
    bool all_pages_built() const;

    // Shows the search over everything (Ctrl+K) with an empty field.
    void show_quick_open();
    // Opens an item where it lives: its page shown (built first if need be), then the card,
    // category, record or note on it. The item goes to the recent items. False when the page
    // or the item is not there (a record deleted since, a note the user kept from replacing
    // unsaved text).
    bool open_item(const ItemRef &ref);

    db::Session &session;
    QWidget *sidebar = nullptr;
    QStackedWidget *stack = nullptr;

    QPushButton *btn_dashboard = nullptr;
    QPushButton *btn_health = nullptr;
    QPushButton *btn_calculators = nullptr;
    QPushButton *btn_abbrev = nullptr;
    QPushButton *btn_german = nullptr;
    QPushButton *btn_normal = nullptr;
    QPushButton *btn_notes = nullptr;
    QPushButton *btn_converter = nullptr;
    QPushButton *btn_settings = nullptr;
    QList<QPushButton *> nav_buttons;

    DashboardPage *dashboard_page = nullptr;
    HealthToolsPage *health_tools_page = nullptr;
    CalculatorsPage *calculators_page = nullptr;
    MedicalAbbrView *medical_abbr_page = nullptr;
    MedicalGermanView *medical_german_page = nullptr;
    NormalValuesPage *normal_values_page = nullptr;
    NotesPage *notes_page = nullptr;
    MedicalConverterView *medical_converter_page = nullptr;
    SettingsPage *settings_page = nullptr;

    void handle_nav_click();
    void handle_theme_change(const QString &theme);
    void handle_font_change(int size);

    void setup_menu_bar();
    void show_help_info();
    void show_about();
    void check_for_updates();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *build_sidebar(QWidget *parent);
    QWidget *build_content(QWidget *parent);
    void build_pages(PageStaging staging);
    // Whether the page of that stack index may be built after the first paint (PageStaging).
    bool may_wait(int index);
    // Builds the page of that stack index in place of its placeholder; nothing when it exists.
    // A page that fails to build is reported and stays a placeholder, still to build.
    void build_page(int index);
    void connect_settings_page();
    void connect_calculators_page();
    void build_next_page_when_idle();
    void setup_shortcuts();
    QPushButton *createNavButton(const QString &text);
    // Shows the page at `index` of the stack and checks its button alone.
    void show_page(int index);
    void reapplyStyleSheet();

    // The stack index of every page still to build, in table order.
    QList<int> m_pendingPages;
    // Pages still to build whose build failed: built only when shown.
    QList<int> m_failedPages;
    bool m_painted = false;
    bool m_buildQueued = false;

    QScrollArea *m_sidebar_scroll = nullptr;
    QScrollArea *m_content_scroll = nullptr;

    // Made on the first Ctrl+K.
    std::unique_ptr<stores::QuickSearchStore> m_quick_search;
    QuickOpenDialog *m_quick_open = nullptr;
};

} // namespace caliora::ui
