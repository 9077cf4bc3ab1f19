// caliora-bench: times start-up, the search and filter paths of the reference pages, the
// notes list, and the formatter, formulas and conversions, on one or more databases, and
// prints one table of medians.
//
//   caliora-bench --database NAME=FILE [--database NAME=FILE ...] [--postgresql NAME]
//                 [--runs N] [--startup-runs N] [--benchmark_filter=REGEX ...]
//
// Each database file is copied into a temporary folder first, so that nothing here can
// change it. --postgresql NAME measures the PostgreSQL database that the settings store
// selects twice: as NAME without the optional trigram indexes (database/search_indexes.h)
// and as NAME-trgm with them; it drops and creates them itself, so it is meant for a
// throwaway database (scripts/bench.sh starts a cluster for it). Start-up runs the program's own start-up path (bench/startup_caliora.cpp)
// from a copy laid out as an installed bundle with that database, next to a Qt Widgets
// window that does nothing (bench/startup_minimal.cpp), as child processes; everything
// else runs in this process, on the pages of one main window shown under the platform the
// environment chooses (scripts/bench.sh sets the offscreen one). A page time is from the
// change (text set, filter pass begun) until the event loop is idle again, so it includes
// the table's layout and the painting of the new rows.

#include "database/data_store.h"
#include "database/records.h"
#include "database/search_indexes.h"
#include "ready_probe.h"
#include "stores/notes_store.h"
#include "stores/quick_search_store.h"
#include "stores/reference_store.h"
#include "ui/application.h"
#include "ui/calculators_page.h"
#include "ui/health_tools_view.h"
#include "ui/main_window.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "utils/calc_logic.h"
#include "utils/card_engine.h"
#include "utils/ui_utils.h"
#include "utils/unit_converter_logic.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLayout>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace caliora;

namespace {

// ---------------------------------------------------------------------------------------
// The rows of the final table

enum class CaseKind {
    Startup, // the program beside the minimal window, with peak memory
    Page,    // wall and CPU time of one change, and the rows it shows
    PerCall, // wall and CPU time of one call
};

struct CaseInfo
{
    std::string key;   // benchmark name after "<database>/" (or "-/" when per call)
    std::string label; // what the table shows
    CaseKind kind;
};

std::vector<CaseInfo> &cases()
{
    static std::vector<CaseInfo> list;
    return list;
}

void addCase(const std::string &key, const std::string &label, CaseKind kind)
{
    for (const CaseInfo &c : cases()) {
        if (c.key == key)
            return;
    }
    cases().push_back({key, label, kind});
}

// ---------------------------------------------------------------------------------------
// Event loop helpers

// Runs the event loop until it has nothing left to do: layouts, paints and posted events
// that the last change caused are all handled.
void settle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    loop.exec();
}

// Wall time and this thread's CPU time of one measured change. The machine may be shared:
// CPU time shows what the change costs, wall time what the user waits.
class Stopwatch
{
public:
    Stopwatch()
    {
        m_cpu = threadCpuNs();
        m_wall.start();
    }
    void stop(benchmark::State &state) const
    {
        const qint64 wall = m_wall.nsecsElapsed();
        state.SetIterationTime(double(wall) / 1e9);
        state.counters["cpu_ms"] = double(threadCpuNs() - m_cpu) / 1e6;
    }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};

// ---------------------------------------------------------------------------------------
// One database under test

struct Database;
std::vector<std::unique_ptr<Database>> &databases();

struct Database
{
    std::string name;
    QString source;          // the SQLite file; empty for the settings' PostgreSQL database
    bool postgres = false;
    bool trigramIndexes = false; // PostgreSQL: measured with the optional trigram indexes
    std::unique_ptr<QTemporaryDir> folder;
    QString bundle;   // a folder in the packaged layout: probe executable, style sheet, database
    QString database; // the copy in the bundle (SQLite)
    std::unique_ptr<db::Engine> engine;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<ui::MainWindow> window;

    db::ConnectionTarget target() const
    {
        if (postgres)
            return db::build_connection_target();
        db::ConnectionTarget target;
        target.dialect = db::Dialect::SQLite;
        target.sqlitePath = database;
        target.url = QStringLiteral("sqlite:///") + database;
        return target;
    }

    // The one session of the database's windows; on PostgreSQL with the trigram indexes
    // made or dropped first, as this column wants them.
    db::Session &databaseSession()
    {
        applyIndexes();
        if (!session) {
            engine = std::make_unique<db::Engine>(target());
            session = std::make_unique<db::Session>(*engine);
        }
        return *session;
    }

    // The main window with its nine pages, built and shown once.
    ui::MainWindow &mainWindow()
    {
        applyIndexes();
        if (!window) {
            window = std::make_unique<ui::MainWindow>(databaseSession());
            window->show();
            settle();
        }
        return *window;
    }

private:
    void applyIndexes()
    {
        // The indexes' state in the one PostgreSQL database, unknown until first set.
        static std::optional<bool> present;
        if (!postgres || present == trigramIndexes)
            return;
        // Dropping an index waits for every open transaction on its table; a window's session
        // holds one only while a write is pending, which no case should leave behind.
        for (const auto &other : databases()) {
            if (other->session)
                other->session->rollback();
        }
        db::Engine admin(target());
        if (trigramIndexes)
            db::create_search_indexes(admin, stores::ReferenceStore::server_searched_columns());
        else
            db::drop_search_indexes(admin);
        present = trigramIndexes;
    }
};

std::vector<std::unique_ptr<Database>> &databases()
{
    static std::vector<std::unique_ptr<Database>> list;
    return list;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from) | QFile::WriteOwner);
}

// ---------------------------------------------------------------------------------------
// Start-up, measured on child processes

struct ChildRun
{
    bool ok = false;
    double seconds = 0;    // from just before the spawn to the child's "ready" mark
    double peakMemoryMb = 0; // the child's peak resident set when it was ready
    double cpuSeconds = 0;   // the child's CPU time until then
    // The same at its "settled" mark (every page built), for a child that gives one.
    std::optional<double> settledSeconds, settledPeakMemoryMb, settledCpuSeconds;
    std::string problem;
};

// With `settingsFolder` empty the child reads the settings this process reads (the
// PostgreSQL database measured); otherwise those of that folder.
std::vector<std::string> childEnvironment(const QString &settingsFolder)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0
            || (!settingsFolder.isEmpty() && entry.rfind("XDG_CONFIG_HOME=", 0) == 0))
            continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // Empty settings: the program takes the SQLite file of its bundle.
    if (!settingsFolder.isEmpty())
        env.push_back("XDG_CONFIG_HOME=" + settingsFolder.toStdString());
    return env;
}

ChildRun runChild(const QString &program, const std::vector<std::string> &environment)
{
    ChildRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.problem = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

    const std::string path = program.toStdString();
    std::vector<char *> argv{const_cast<char *>(path.c_str()), nullptr};
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const qint64 started = bench::monotonic_ns();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        run.problem = "cannot start " + path + ": " + std::strerror(spawned);
        return run;
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        output.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    const std::size_t mark = output.find("ready ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || mark == std::string::npos) {
        run.problem = path + " did not report a shown window (exit status "
            + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "): " + output;
        return run;
    }
    long long ready = 0;
    long peakKb = 0;
    long long cpuNs = 0;
    if (std::sscanf(output.c_str() + mark, "ready %lld %ld %lld", &ready, &peakKb, &cpuNs) != 3 || peakKb <= 0) {
        run.problem = path + " gave no peak memory: " + output;
        return run;
    }
    run.ok = true;
    run.seconds = double(ready - started) / 1e9;
    run.peakMemoryMb = double(peakKb) / 1024.0;
    run.cpuSeconds = double(cpuNs) / 1e9;
    if (const std::size_t settled = output.find("settled "); settled != std::string::npos) {
        if (std::sscanf(output.c_str() + settled, "settled %lld %ld %lld", &ready, &peakKb, &cpuNs) == 3) {
            run.settledSeconds = double(ready - started) / 1e9;
            run.settledPeakMemoryMb = double(peakKb) / 1024.0;
            run.settledCpuSeconds = double(cpuNs) / 1e9;
        }
    }
    return run;
}

void benchStartup(benchmark::State &state, Database *database)
{
    QTemporaryDir settings;
    const std::vector<std::string> env = childEnvironment(database->postgres ? QString() : settings.path());
    const QString app = QDir(database->bundle).filePath(QStringLiteral("bench_startup_caliora"));
    for (auto _ : state) {
        // Back to back in each run, so that both see the same state of the machine.
        const ChildRun minimal = runChild(QStringLiteral(CALIORA_BENCH_STARTUP_MINIMAL), env);
        const ChildRun caliora = runChild(app, env);
        if (!minimal.ok || !caliora.ok) {
            state.SkipWithError((minimal.ok ? caliora.problem : minimal.problem).c_str());
            break;
        }
        state.SetIterationTime(caliora.seconds);
        state.counters["cpu_ms"] = caliora.cpuSeconds * 1e3;
        state.counters["peak_mb"] = caliora.peakMemoryMb;
        state.counters["minimal_ms"] = minimal.seconds * 1e3;
        state.counters["minimal_cpu_ms"] = minimal.cpuSeconds * 1e3;
        state.counters["minimal_peak_mb"] = minimal.peakMemoryMb;
        // Ratios per run, so that each compares two processes started side by side.
        state.counters["time_ratio"] = caliora.seconds / minimal.seconds;
        state.counters["cpu_ratio"] = caliora.cpuSeconds / minimal.cpuSeconds;
        state.counters["memory_ratio"] = caliora.peakMemoryMb / minimal.peakMemoryMb;
        // Once the pages built after the first paint are there too.
        if (caliora.settledSeconds) {
            state.counters["settled_ms"] = *caliora.settledSeconds * 1e3;
            state.counters["settled_cpu_ms"] = *caliora.settledCpuSeconds * 1e3;
            state.counters["settled_peak_mb"] = *caliora.settledPeakMemoryMb;
            state.counters["settled_time_ratio"] = *caliora.settledSeconds / minimal.seconds;
            state.counters["settled_memory_ratio"] = *caliora.settledPeakMemoryMb / minimal.peakMemoryMb;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Pages

// Shows page `button` of the main window and returns it settled.
template<class Page> Page &showPage(Database *database, QPushButton *ui::MainWindow::*button,
                                    Page *ui::MainWindow::*page)
{
    ui::MainWindow &window = database->mainWindow();
    (window.*button)->click();
    settle();
    return *(window.*page);
}

int totalRows(std::initializer_list<const QTableView *> tables)
{
    int rows = 0;
    for (const QTableView *table : tables)
        rows += table->model()->rowCount();
    return rows;
}

// One keystroke: the field holds `before`, then `text` is set; timed until idle.
template<class Page>
void timeKeystroke(benchmark::State &state, Page &page, QLineEdit *field, const QString &before,
                   const QString &text)
{
    for (auto _ : state) {
        field->setText(before);
        settle();
        const Stopwatch watch;
        field->setText(text);
        settle();
        watch.stop(state);
    }
    Q_UNUSED(page);
}

void benchHealthTools(benchmark::State &state, Database *database, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_health, &ui::MainWindow::health_tools_page);
    timeKeystroke(state, page, page.search_input, text.chopped(1), text);
    state.counters["rows"] = totalRows({page.disease_table, page.icd_table, page.drug_table,
                                        page.antidote_table, page.normal_values_table});
}

// Another program commits a change to one row of `table`: the text of `column` in its first
// row gains a trailing space, or loses it again. On SQLite every copy is read again as stored
// (which table changed cannot be told), and only that row is converted; on PostgreSQL every
// copy is read again (another transaction committed).
void touchDatabase(const Database &database, const QString &table = QStringLiteral("medical_normal_ranges"),
                   const QString &column = QStringLiteral("analyte"))
{
    try {
        db::Engine writerEngine(database.target());
        db::Session writer(writerEngine);
        writer.execute(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN %2 LIKE '%% ' THEN rtrim(%2) ELSE %2 || ' ' END "
                                      "WHERE id = (SELECT min(id) FROM %1)")
                           .arg(table, column),
                       {}, true);
        writer.commit();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "caliora-bench: cannot write to %s: %s\n", database.name.c_str(), error.what());
    }
}

// The session saves a note, as the notes page does: the copies of the reference tables stay.
void saveNoteHere(Database &database)
{
    stores::NotesStore notes(database.databaseSession());
    const auto saved = notes.save(std::nullopt, QStringLiteral("Bench note"), QStringLiteral("Saved between two keystrokes"));
    if (!saved.ok())
        std::fprintf(stderr, "caliora-bench: cannot save a note: %s\n", qPrintable(saved.error()));
}

// The first keystroke after another program changed a row of `table` (`ownSave` false):
// the Health Tools searches read their copies of the tables again before they answer. Or
// the first keystroke after the user saved a note in this window (`ownSave`).
void benchHealthToolsReread(benchmark::State &state, Database *database, QString text, bool ownSave,
                            QString table = QStringLiteral("medical_normal_ranges"),
                            QString column = QStringLiteral("analyte"))
{
    auto &page = showPage(database, &ui::MainWindow::btn_health, &ui::MainWindow::health_tools_page);
    for (auto _ : state) {
        page.search_input->setText(QString());
        settle();
        if (ownSave)
            saveNoteHere(*database);
        else
            touchDatabase(*database, table, column);
        const Stopwatch watch;
        page.search_input->setText(text);
        settle();
        watch.stop(state);
    }
    state.counters["rows"] = totalRows({page.disease_table, page.icd_table, page.drug_table,
                                        page.antidote_table, page.normal_values_table});
}

// The five searches of a Health Tools keystroke through the store alone, with no page: the
// database's share of the keystroke (the server's and the driver's on PostgreSQL).
void benchHealthToolsQueries(benchmark::State &state, Database *database, QString text)
{
    database->mainWindow(); // the session, and the trigram indexes as this column wants them
    stores::ReferenceStore store(*database->session);
    const QList<stores::HealthDomain> domains{stores::HealthDomain::Diseases, stores::HealthDomain::Icd10Codes,
                                              stores::HealthDomain::Drugs, stores::HealthDomain::Antidotes,
                                              stores::HealthDomain::NormalValues};
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = 0;
        const Stopwatch watch;
        for (const stores::HealthDomain domain : domains) {
            const auto found =
                store.search(domain, text, stores::ReferenceStore::table_of(domain).columnNames());
            if (!found.ok()) {
                state.SkipWithError(found.error().toStdString().c_str());
                return;
            }
            rows += found->size();
        }
        watch.stop(state);
    }
    state.counters["rows"] = double(rows);
}

// The fixed items of the quick search as the window hands them in: the sidebar's pages,
// the score cards and the unit categories.
QList<stores::QuickHit> quickSearchFixedItems()
{
    QList<stores::QuickHit> items;
    const auto add = [&](ItemKind kind, const QString &title) { items.append({{kind, title}, title, title}); };
    for (const char *page : {"Dashboard", "Health Tools", "Calculators", "Abbreviations", "German", "Normal Values",
                             "Notes", "Unit Converter", "Settings"})
        add(ItemKind::Page, QString::fromLatin1(page));
    for (const cards::ScoreTab &tab : cards::score_tabs()) {
        for (const cards::Card &card : tab.cards)
            add(ItemKind::Calculator, card.title);
    }
    for (const UnitCategory &category : UNIT_CATEGORIES)
        add(ItemKind::Converter, category.name.toString());
    return items;
}

// One keystroke of the quick search through its store, five hits a kind as the dialog
// asks: `before` (the text one letter shorter) is searched first, untimed, as typing does.
// Warm: a search of another text reads any copy that is not current yet. Cold: another
// program has just written, so the first search reads the copies again (SQLite only).
void benchQuickSearch(benchmark::State &state, Database *database, QString before, QString text, bool cold)
{
    database->mainWindow(); // the session, and the trigram indexes as this column wants them
    stores::QuickSearchStore store(*database->session, quickSearchFixedItems());
    qsizetype hits = 0;
    for (auto _ : state) {
        if (cold)
            touchDatabase(*database);
        else
            store.search(QStringLiteral("zzq"), 5);
        if (!before.isEmpty())
            store.search(before, 5);
        const Stopwatch watch;
        const auto groups = store.search(text, 5);
        watch.stop(state);
        if (!groups.ok()) {
            state.SkipWithError(groups.error().toStdString().c_str());
            return;
        }
        hits = 0;
        for (const stores::QuickGroup &group : *groups)
            hits += group.hits.size();
    }
    state.counters["rows"] = double(hits);
}

void benchNormalValues(benchmark::State &state, Database *database, QString before, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_normal, &ui::MainWindow::normal_values_page);
    timeKeystroke(state, page, page.search_input, before, text);
    state.counters["rows"] = totalRows({page.table});
}

// One filter pass of a page with a delayed in-memory filter, from the result for `before`
// to the result for `text`; the delay itself is left out.
template<class Page> void timeFilterPass(benchmark::State &state, Page &page, const QString &before,
                                         const QString &text)
{
    for (auto _ : state) {
        // The state before is built from an empty table, so that reaching it costs the same
        // whatever the page showed.
        page.update_table({});
        page.search_input->setText(before);
        page.search_timer->stop();
        page.filter_data();
        settle();
        page.search_input->setText(text);
        page.search_timer->stop();
        const Stopwatch watch;
        page.filter_data();
        settle();
        watch.stop(state);
    }
    state.counters["rows"] = totalRows({page.table});
}

void benchAbbreviations(benchmark::State &state, Database *database, QString before, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_abbrev, &ui::MainWindow::medical_abbr_page);
    timeFilterPass(state, page, before, text);
}

void benchGerman(benchmark::State &state, Database *database, QString before, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_german, &ui::MainWindow::medical_german_page);
    timeFilterPass(state, page, before, text);
}

void benchNotesLoad(benchmark::State &state, Database *database)
{
    auto &page = showPage(database, &ui::MainWindow::btn_notes, &ui::MainWindow::notes_page);
    page.search_bar->setText(QString());
    settle();
    for (auto _ : state) {
        const Stopwatch watch;
        page.refresh_btn->click();
        settle();
        watch.stop(state);
    }
    state.counters["rows"] = totalRows({page.table});
}

// The same after another program changed a row of `table`: on SQLite the notes as stored
// tell which of the notes read last still hold, and only the others are read again.
void benchNotesLoadReread(benchmark::State &state, Database *database, QString table, QString column)
{
    auto &page = showPage(database, &ui::MainWindow::btn_notes, &ui::MainWindow::notes_page);
    page.search_bar->setText(QString());
    settle();
    for (auto _ : state) {
        touchDatabase(*database, table, column);
        const Stopwatch watch;
        page.refresh_btn->click();
        settle();
        watch.stop(state);
    }
    state.counters["rows"] = totalRows({page.table});
}

void benchNotesSearch(benchmark::State &state, Database *database, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_notes, &ui::MainWindow::notes_page);
    timeKeystroke(state, page, page.search_bar, text.chopped(1), text);
    state.counters["rows"] = totalRows({page.table});
}

// Shows a main window built as the program builds it and returns once every page is built
// and the event loop idle.
void showWithEveryPage(ui::MainWindow &window)
{
    window.show();
    while (!window.all_pages_built())
        settle();
    settle();
}

// The first visit of a page: a window with every page built (showWithEveryPage), then the
// page's sidebar button is clicked. Each run has a window of its own, as a page is visited
// for the first time only once.
void benchFirstVisit(benchmark::State &state, Database *database, int index)
{
    for (auto _ : state) {
        ui::MainWindow window(database->databaseSession(), nullptr, ui::MainWindow::PageStaging::AfterFirstPaint);
        showWithEveryPage(window);
        const Stopwatch watch;
        window.nav_buttons[index]->click();
        settle();
        watch.stop(state);
    }
}

// The first view of the calculators' tab `tab`: the page shown in a window with every page
// built and the event loop idle, then the tab chosen; a score tab makes its cards' fields
// then. Each run has a window of its own.
void benchFirstTabView(benchmark::State &state, Database *database, int tab)
{
    for (auto _ : state) {
        ui::MainWindow window(database->databaseSession(), nullptr, ui::MainWindow::PageStaging::AfterFirstPaint);
        showWithEveryPage(window);
        window.nav_buttons[2]->click();
        settle();
        const Stopwatch watch;
        window.calculators_page->tabs->setCurrentIndex(tab);
        settle();
        watch.stop(state);
    }
}

// Whether a widget has had a paint event since the watch began.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen = true;
        return false;
    }

private:
    bool m_seen = false;
};

// The same for a page that waits for the first paint, clicked so early that it is not built
// yet: the click builds it. "rows" counts the other pages built meanwhile (0 when the time
// is this page's alone).
void benchFirstVisitUnbuilt(benchmark::State &state, Database *database, int index)
{
    double othersBuilt = 0;
    for (auto _ : state) {
        ui::MainWindow window(database->databaseSession(), nullptr, ui::MainWindow::PageStaging::AfterFirstPaint);
        window.show();
        // Up to the first paint, without letting the loop wait, which is when the pages
        // that wait start being built.
        while (!window.windowHandle() || !window.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QStackedWidget *stack = window.stack;
        const auto builtCount = [&] {
            int built = 0;
            for (int i = 0; i < stack->count(); ++i)
                built += stack->widget(i)->layout() != nullptr;
            return built;
        };
        if (stack->widget(index)->layout()) {
            state.SkipWithError("the page was built before the click");
            break;
        }
        const int before = builtCount();
        const Stopwatch watch;
        window.nav_buttons[index]->click();
        // Until the page has painted, and the work it queued for then (a table's delayed
        // layout) is done: events handled without waiting, so that the window builds none
        // of its other waiting pages (it does that when the loop waits).
        PaintWatch painted(stack->widget(index));
        while (!painted.seen())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        watch.stop(state);
        othersBuilt = builtCount() - before - 1;
    }
    state.counters["rows"] = othersBuilt;
}

// ---------------------------------------------------------------------------------------
// Per call

const QVariant kListLiteral(QStringLiteral("['Primary hyperlipidemia', 'Mixed dyslipidemia', "
                                           "'Homozygous familial hypercholesterolemia']"));
const QVariant kPlainText(QStringLiteral("Type 2 diabetes mellitus without complications"));

void benchFormatComma(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(format_list_data(kListLiteral));
}
void benchFormatBullet(benchmark::State &state)
{
    const QString mode = QStringLiteral("bullet");
    for (auto _ : state)
        benchmark::DoNotOptimize(format_list_data(kListLiteral, mode));
}
void benchFormatPlain(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(format_list_data(kPlainText));
}
void benchBmi(benchmark::State &state)
{
    double weight = 70.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calc_logic::calculate_bmi(weight, 175.0));
        benchmark::ClobberMemory();
    }
}
void benchGfr(benchmark::State &state)
{
    const QString gender = QStringLiteral("Female");
    for (auto _ : state)
        benchmark::DoNotOptimize(calc_logic::calculate_gfr(1.1, 64, gender, false));
}
void benchDosage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc_logic::calculate_pediatric_dosage(18.5, 40.0, 3));
}
void benchConvertMass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(convert_mass(70.0, u"kg", u"lb"));
}
void benchConvertTemperature(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(convert_temperature(37.0, u"C", u"F"));
}
void benchConvertPressure(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(convert_pressure(120.0, u"mmHg", u"kPa"));
}

// ---------------------------------------------------------------------------------------
// Output: one table of medians

class MedianTable : public benchmark::BenchmarkReporter
{
public:
    explicit MedianTable(int runs, int startupRuns)
        : m_runs(runs)
        , m_startupRuns(startupRuns)
    {
    }

    bool ReportContext(const Context &) override { return true; }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                std::fprintf(stderr, "  %s: %s\n", name.c_str(), run.error_message.c_str());
                m_failed.insert(name);
                continue;
            }
            // One run gives no aggregates: it is its own median.
            const bool median = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                                  : run.repetitions == 1;
            if (!median)
                continue;
            std::fprintf(stderr, "  %s done\n", name.c_str());
            Result result;
            result.wall = run.GetAdjustedRealTime();
            result.cpu = run.GetAdjustedCPUTime();
            for (const auto &[counter, value] : run.counters)
                result.counters[counter] = value.value;
            m_results[name] = result;
        }
    }

    void Finalize() override
    {
        std::vector<std::string> columns;
        for (const auto &database : databases())
            columns.push_back(database->name);

        std::printf("\nMedians of %d runs (start-up: %d runs). wall: elapsed time; cpu: CPU time of the\n"
                    "measured process (start-up) or of the GUI thread (pages).\n\n",
                    m_runs, m_startupRuns);
        std::printf("%-44s", "");
        for (const std::string &column : columns)
            std::printf(" | %-30s", column.c_str());
        std::printf("\n");

        printSection("Start-up, to shown and idle", "wall ms", "cpu ms", "peak MB");
        printStartupRow(columns, "Caliora", "", "cpu_ms", "peak_mb");
        printStartupRow(columns, "minimal Qt Widgets window", "minimal_ms", "minimal_cpu_ms", "minimal_peak_mb");
        printStartupRow(columns, "ratio Caliora / minimal (x)", "time_ratio", "cpu_ratio", "memory_ratio");
        printStartupRow(columns, "Caliora, every page built", "settled_ms", "settled_cpu_ms", "settled_peak_mb");
        printStartupRow(columns, "ratio every page built / minimal (x)", "settled_time_ratio", nullptr,
                        "settled_memory_ratio");

        printSection("Pages, from the change to idle", "wall ms", "cpu ms", "rows");
        for (const CaseInfo &c : cases()) {
            if (c.kind != CaseKind::Page)
                continue;
            std::printf("  %-42s", c.label.c_str());
            for (const std::string &column : columns) {
                const Result *r = find(column + "/" + c.key);
                printCell(r ? &r->wall : nullptr, 2, column + "/" + c.key);
                printCell(r ? counter(*r, "cpu_ms") : nullptr, 2, {});
                printCell(r ? counter(*r, "rows") : nullptr, 0, {});
            }
            std::printf("\n");
        }

        std::printf("\n%-44s | %9s %9s\n", "Per call", "wall ns", "cpu ns");
        for (const CaseInfo &c : cases()) {
            if (c.kind != CaseKind::PerCall)
                continue;
            std::printf("  %-42s", c.label.c_str());
            const Result *r = find(c.key);
            std::printf(" |");
            printNumber(r ? &r->wall : nullptr, 1, m_failed.count(c.key) != 0);
            printNumber(r ? &r->cpu : nullptr, 1, false);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    struct Result
    {
        double wall = 0;
        double cpu = 0;
        std::map<std::string, double> counters;
    };

    const Result *find(const std::string &name) const
    {
        const auto found = m_results.find(name);
        return found == m_results.end() ? nullptr : &found->second;
    }
    static const double *counter(const Result &result, const std::string &name)
    {
        const auto found = result.counters.find(name);
        return found == result.counters.end() ? nullptr : &found->second;
    }

    void printSection(const char *title, const char *first, const char *second, const char *third) const
    {
        std::printf("\n%-44s", title);
        for (std::size_t i = 0; i < databases().size(); ++i)
            std::printf(" | %9s %9s %9s", first, second, third);
        std::printf("\n");
    }

    void printStartupRow(const std::vector<std::string> &columns, const char *label, const char *wall,
                         const char *cpu, const char *memory) const
    {
        std::printf("  %-42s", label);
        for (const std::string &column : columns) {
            const std::string name = column + "/startup";
            const Result *r = find(name);
            const double *wallValue = r ? (*wall ? counter(*r, wall) : &r->wall) : nullptr;
            printCell(wallValue, 2, name);
            printCell(r && cpu ? counter(*r, cpu) : nullptr, 2, {});
            printCell(r ? counter(*r, memory) : nullptr, 2, {});
        }
        std::printf("\n");
    }

    // The first cell of a database's block opens it with a separator.
    void printCell(const double *value, int places, const std::string &blockName) const
    {
        if (!blockName.empty())
            std::printf(" |");
        printNumber(value, places, !blockName.empty() && m_failed.count(blockName) != 0);
    }

    static void printNumber(const double *value, int places, bool failed)
    {
        if (!value) {
            std::printf(" %9s", failed ? "failed" : "-");
            return;
        }
        // Two decimals below 10, one below 1000, none above: medians of noisy runs.
        if (places > 0)
            places = *value < 10 ? 2 : (*value < 1000 ? 1 : 0);
        std::printf(" %9.*f", places, *value);
    }

    int m_runs;
    int m_startupRuns;
    std::map<std::string, Result> m_results;
    std::set<std::string> m_failed;
};

// ---------------------------------------------------------------------------------------
// Registration

template<class F, class... Args>
void pageCase(Database *database, const std::string &key, const std::string &label, int runs, F function,
              Args... args)
{
    addCase(key, label, CaseKind::Page);
    benchmark::RegisterBenchmark((database->name + "/" + key).c_str(),
                                 [=](benchmark::State &state) { function(state, database, args...); })
        ->Iterations(1)
        ->Repetitions(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true);
}

void registerDatabaseCases(Database *database, int runs, int startupRuns)
{
    // Start-up reads no search: the indexes cannot change it.
    if (!database->trigramIndexes) {
        addCase("startup", "Start-up", CaseKind::Startup);
        benchmark::RegisterBenchmark((database->name + "/startup").c_str(),
                                     [=](benchmark::State &state) { benchStartup(state, database); })
            ->Iterations(1)
            ->Repetitions(startupRuns)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->ReportAggregatesOnly(true);
    }

    // A clinician typing "anemia": the one-letter text matches most rows of every table.
    pageCase(database, "health_tools/a_reread", "Health Tools keystroke \"a\", another program changed a range", runs,
             benchHealthToolsReread, QStringLiteral("a"), false, QStringLiteral("medical_normal_ranges"),
             QStringLiteral("analyte"));
    pageCase(database, "health_tools/a_reread_code", "Health Tools keystroke \"a\", another program changed a code",
             runs, benchHealthToolsReread, QStringLiteral("a"), false, QStringLiteral("icd10_codes"),
             QStringLiteral("description"));
    pageCase(database, "health_tools/a_own_save", "Health Tools keystroke \"a\", a note saved here", runs,
             benchHealthToolsReread, QStringLiteral("a"), true, QString(), QString());
    for (const char *text : {"a", "an", "ane", "anemia"}) {
        const std::string t(text);
        pageCase(database, "health_tools/" + t, "Health Tools keystroke \"" + t + "\"", runs, benchHealthTools,
                 QString::fromUtf8(text));
    }
    for (const char *text : {"a", "ane", "anemia"}) {
        const std::string t(text);
        pageCase(database, "health_tools_query/" + t, "Health Tools queries only \"" + t + "\"", runs,
                 benchHealthToolsQueries, QString::fromUtf8(text));
    }
    // Ctrl+K: the letters of "anemia" typed one by one, and a text that finds nothing.
    if (!database->postgres) {
        pageCase(database, "quick_search/a_reread", "Quick search \"a\", another program changed a range", runs, benchQuickSearch,
                 QString(), QStringLiteral("a"), true);
    }
    for (const char *text : {"a", "an", "ane", "anem", "zzq"}) {
        const std::string t(text);
        const QString typed = QString::fromLatin1(text);
        pageCase(database, "quick_search/" + t, "Quick search \"" + t + "\"", runs, benchQuickSearch,
                 typed.chopped(1), typed, false);
    }
    struct Search
    {
        const char *key;
        const char *before;
        const char *text;
        const char *label;
    };
    for (const Search &s : {Search{"all", "glu", "", "Normal Values search \"\" (from \"glu\")"},
                            Search{"a", "", "a", "Normal Values search \"a\""},
                            Search{"glu", "gl", "glu", "Normal Values search \"glu\""}}) {
        pageCase(database, std::string("normal_values/") + s.key, s.label, runs, benchNormalValues,
                 QString::fromUtf8(s.before), QString::fromUtf8(s.text));
    }
    for (const Search &s : {Search{"a", "", "a", "Abbreviations filter pass \"a\""},
                            Search{"card", "", "card", "Abbreviations filter pass \"card\""},
                            Search{"all", "card", "", "Abbreviations filter pass \"\" (from \"card\")"},
                            // A letter typed and deleted within the delay: every row shown again.
                            Search{"all_again", "", "", "Abbreviations filter pass \"\" (all shown)"}}) {
        pageCase(database, std::string("abbreviations/") + s.key, s.label, runs, benchAbbreviations,
                 QString::fromUtf8(s.before), QString::fromUtf8(s.text));
    }
    for (const Search &s : {Search{"e", "", "e", "German filter pass \"e\""},
                            Search{"herz", "", "herz", "German filter pass \"herz\""},
                            Search{"all", "herz", "", "German filter pass \"\" (from \"herz\")"},
                            Search{"all_again", "", "", "German filter pass \"\" (all shown)"}}) {
        pageCase(database, std::string("german/") + s.key, s.label, runs, benchGerman,
                 QString::fromUtf8(s.before), QString::fromUtf8(s.text));
    }
    pageCase(database, "notes/load", "Notes list load", runs, benchNotesLoad);
    pageCase(database, "notes/load_reread", "Notes list load, another program changed a range", runs,
             benchNotesLoadReread, QStringLiteral("medical_normal_ranges"), QStringLiteral("analyte"));
    pageCase(database, "notes/load_reread_note", "Notes list load, another program changed a note", runs,
             benchNotesLoadReread, QStringLiteral("notes"), QStringLiteral("title"));
    pageCase(database, "notes/bp", "Notes search keystroke \"bp\"", runs, benchNotesSearch, QStringLiteral("bp"));
    pageCase(database, "notes/ward", "Notes search keystroke \"ward\"", runs, benchNotesSearch,
             QStringLiteral("ward"));

    const char *const pageKeys[] = {"dashboard", "health_tools", "calculators", "abbreviations", "german",
                                    "normal_values", "notes", "converter", "settings"};
    for (int index = 0; index < int(std::size(pageKeys)); ++index) {
        const std::string key(pageKeys[index]);
        pageCase(database, "first_visit/" + key, "First visit: " + key, runs, benchFirstVisit, index);
    }
    for (const int index : {1, 2, 3, 4, 5, 6, 7, 8}) {
        const std::string key(pageKeys[index]);
        pageCase(database, "first_visit/" + key + "_unbuilt", "First visit: " + key + ", not built yet", runs,
                 benchFirstVisitUnbuilt, index);
    }
    // The calculators' first tab after theirs, and each score tab (after the four older ones).
    const std::vector<cards::ScoreTab> &scoreTabs = cards::score_tabs();
    pageCase(database, "first_tab_view/pharmacy", "First view of a calculator tab: Pharmacy", runs,
             benchFirstTabView, 1);
    for (std::size_t i = 0; i < scoreTabs.size(); ++i) {
        const std::string label = scoreTabs[i].label.toStdString();
        pageCase(database, "first_tab_view/score_" + std::to_string(i),
                 "First view of a calculator tab: " + label, runs, benchFirstTabView, 4 + int(i));
    }
}

void registerPerCallCases(int runs)
{
    struct PerCall
    {
        const char *key;
        const char *label;
        void (*function)(benchmark::State &);
    };
    for (const PerCall &p : {PerCall{"format_comma", "format_list_data, list literal, comma", benchFormatComma},
                             PerCall{"format_bullet", "format_list_data, list literal, bullet", benchFormatBullet},
                             PerCall{"format_plain", "format_list_data, plain text", benchFormatPlain},
                             PerCall{"bmi", "calculate_bmi", benchBmi},
                             PerCall{"gfr", "calculate_gfr", benchGfr},
                             PerCall{"dosage", "calculate_pediatric_dosage", benchDosage},
                             PerCall{"convert_mass", "convert_mass", benchConvertMass},
                             PerCall{"convert_temperature", "convert_temperature", benchConvertTemperature},
                             PerCall{"convert_pressure", "convert_pressure", benchConvertPressure}}) {
        const std::string key = std::string("-/") + p.key;
        addCase(key, p.label, CaseKind::PerCall);
        benchmark::RegisterBenchmark(key.c_str(), p.function)
            ->Repetitions(runs)
            ->MinTime(0.05)
            ->Unit(benchmark::kNanosecond)
            ->ReportAggregatesOnly(true);
    }
}

// Copies the database and lays out a bundle that the start-up probe runs from (without a
// database file for PostgreSQL, which the settings select).
bool prepareDatabase(Database &database)
{
    if (database.postgres) {
        if (db::build_connection_target().dialect != db::Dialect::PostgreSQL) {
            std::fprintf(stderr, "caliora-bench: --postgresql %s: the settings store does not select PostgreSQL\n",
                         database.name.c_str());
            return false;
        }
    } else if (!QFileInfo(database.source).isFile()) {
        std::fprintf(stderr, "caliora-bench: no database at %s\n", qPrintable(database.source));
        return false;
    }
    database.folder = std::make_unique<QTemporaryDir>();
    database.bundle = database.folder->filePath(QStringLiteral("bundle"));
    database.database = QDir(database.bundle).filePath(QStringLiteral("emr_local.db"));
    QDir().mkpath(database.bundle + QStringLiteral("/styles"));
    return (database.postgres || copyFile(database.source, database.database))
        && copyFile(QStringLiteral(CALIORA_BENCH_STYLE_SHEET), database.bundle + QStringLiteral("/styles/modern.qss"))
        && copyFile(QStringLiteral(CALIORA_BENCH_STARTUP_APP), database.bundle + QStringLiteral("/bench_startup_caliora"));
}

const char *const kUsage =
    "usage: caliora-bench --database NAME=FILE [--database NAME=FILE ...] [--postgresql NAME]\n"
    "                     [--runs N] [--startup-runs N]\n"
    "                     [Google Benchmark options, e.g. --benchmark_filter=REGEX]\n";

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    int runs = 15;
    int startupRuns = 15;
    std::vector<char *> qtArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--database" && hasValue) {
            const std::string argument(argv[++i]);
            const std::size_t equals = argument.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            auto database = std::make_unique<Database>();
            database->name = argument.substr(0, equals);
            database->source = QString::fromStdString(argument.substr(equals + 1));
            databases().push_back(std::move(database));
        } else if (arg == "--postgresql" && hasValue) {
            const std::string name(argv[++i]);
            for (const bool indexes : {false, true}) {
                auto database = std::make_unique<Database>();
                database->name = indexes ? name + "-trgm" : name;
                database->postgres = true;
                database->trigramIndexes = indexes;
                databases().push_back(std::move(database));
            }
        } else if (arg == "--runs" && hasValue) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--startup-runs" && hasValue) {
            startupRuns = std::max(1, std::atoi(argv[++i]));
        } else if (arg.rfind("-", 0) == 0 && arg.rfind("-platform", 0) != 0) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            qtArguments.push_back(argv[i]);
        }
    }
    if (databases().empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    int qtArgc = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    Application app(qtArgc, qtArguments.data());
    // The look of the real program: style sheets cost time when widgets are painted.
    QFile styleSheet(QStringLiteral(CALIORA_BENCH_STYLE_SHEET));
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    for (const auto &database : databases()) {
        if (!prepareDatabase(*database))
            return 1;
        registerDatabaseCases(database.get(), runs, startupRuns);
    }
    registerPerCallCases(runs);

    MedianTable table(runs, startupRuns);
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    // The pages go before the sessions they hold, and those before their engines.
    for (const auto &database : databases()) {
        database->window.reset();
        database->session.reset();
        database->engine.reset();
    }
    return 0;
}
