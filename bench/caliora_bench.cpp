// caliora-bench: times start-up, the search and filter paths of the reference pages, the
// notes list, and the formatter, formulas and conversions, on one or more databases, and
// prints one table of medians.
//
//   caliora-bench --database NAME=FILE [--database NAME=FILE ...] [--runs N]
//                 [--startup-runs N] [--benchmark_filter=REGEX ...]
//
// Each database file is copied into a temporary folder first, so that nothing here can
// change it. Start-up runs the program's own start-up path (bench/startup_caliora.cpp)
// from a copy laid out as an installed bundle with that database, next to a Qt Widgets
// window that does nothing (bench/startup_minimal.cpp), as child processes; everything
// else runs in this process, on the pages of one main window shown under the platform the
// environment chooses (scripts/bench.sh sets the offscreen one). A page time is from the
// change (text set, filter pass begun) until the event loop is idle again, so it includes
// the table's layout and the painting of the new rows.

#include "database.h"
#include "ready_probe.h"
#include "ui/application.h"
#include "ui/health_tools_view.h"
#include "ui/main_window.h"
#include "ui/medical_abbr_view.h"
#include "ui/medical_german_view.h"
#include "ui/normal_values_page.h"
#include "ui/notes_view.h"
#include "utils/calc_logic.h"
#include "utils/ui_utils.h"
#include "utils/unit_converter_logic.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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

struct CaseInfo
{
    std::string key;   // benchmark name after "<database>/"
    std::string label; // what the table shows
    std::string unit;
};

std::vector<CaseInfo> &cases()
{
    static std::vector<CaseInfo> list;
    return list;
}

void addCase(const std::string &key, const std::string &label, const std::string &unit)
{
    for (const CaseInfo &c : cases()) {
        if (c.key == key)
            return;
    }
    cases().push_back({key, label, unit});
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

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// ---------------------------------------------------------------------------------------
// One database under test

struct Database
{
    std::string name;
    QString source;
    std::unique_ptr<QTemporaryDir> folder;
    QString bundle;   // a folder in the packaged layout: probe executable, style sheet, database
    QString database; // the copy in the bundle
    std::unique_ptr<db::Engine> engine;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<ui::MainWindow> window;

    // The main window with its nine pages, built and shown once.
    ui::MainWindow &mainWindow()
    {
        if (!window) {
            db::ConnectionTarget target;
            target.dialect = db::Dialect::SQLite;
            target.sqlitePath = database;
            target.url = QStringLiteral("sqlite:///") + database;
            engine = std::make_unique<db::Engine>(target);
            session = std::make_unique<db::Session>(*engine);
            window = std::make_unique<ui::MainWindow>(*session);
            window->show();
            settle();
        }
        return *window;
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
    std::string problem;
};

std::vector<std::string> childEnvironment(const QString &settingsFolder)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // Empty settings: the program takes the SQLite file of its bundle.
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
    if (std::sscanf(output.c_str() + mark, "ready %lld %ld", &ready, &peakKb) != 2 || peakKb <= 0) {
        run.problem = path + " gave no peak memory: " + output;
        return run;
    }
    run.ok = true;
    run.seconds = double(ready - started) / 1e9;
    run.peakMemoryMb = double(peakKb) / 1024.0;
    return run;
}

void benchStartup(benchmark::State &state, Database *database)
{
    QTemporaryDir settings;
    const std::vector<std::string> env = childEnvironment(settings.path());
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
        state.counters["minimal_ms"] = minimal.seconds * 1e3;
        state.counters["time_ratio"] = caliora.seconds / minimal.seconds;
        state.counters["peak_mb"] = caliora.peakMemoryMb;
        state.counters["minimal_peak_mb"] = minimal.peakMemoryMb;
        state.counters["memory_ratio"] = caliora.peakMemoryMb / minimal.peakMemoryMb;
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

int totalRows(std::initializer_list<const QTableWidget *> tables)
{
    int rows = 0;
    for (const QTableWidget *table : tables)
        rows += table->rowCount();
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
        QElapsedTimer timer;
        timer.start();
        field->setText(text);
        settle();
        state.SetIterationTime(secondsSince(timer));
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

void benchNormalValues(benchmark::State &state, Database *database, QString before, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_normal, &ui::MainWindow::normal_values_page);
    timeKeystroke(state, page, page.search_input, before, text);
    state.counters["rows"] = page.table->rowCount();
}

// One filter pass of a page with a delayed in-memory filter, from the result for `before`
// to the result for `text`; the delay itself is left out.
template<class Page> void timeFilterPass(benchmark::State &state, Page &page, const QString &before,
                                         const QString &text)
{
    for (auto _ : state) {
        page.search_input->setText(before);
        page.search_timer->stop();
        page.filter_data();
        settle();
        page.search_input->setText(text);
        page.search_timer->stop();
        QElapsedTimer timer;
        timer.start();
        page.filter_data();
        settle();
        state.SetIterationTime(secondsSince(timer));
    }
    state.counters["rows"] = page.table->rowCount();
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
        QElapsedTimer timer;
        timer.start();
        page.refresh_btn->click();
        settle();
        state.SetIterationTime(secondsSince(timer));
    }
    state.counters["rows"] = page.table->rowCount();
}

void benchNotesSearch(benchmark::State &state, Database *database, QString text)
{
    auto &page = showPage(database, &ui::MainWindow::btn_notes, &ui::MainWindow::notes_page);
    timeKeystroke(state, page, page.search_bar, text.chopped(1), text);
    state.counters["rows"] = page.table->rowCount();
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
    bool ReportContext(const Context &) override { return true; }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                std::fprintf(stderr, "  %s: %s\n", name.c_str(), run.error_message.c_str());
                m_failed[name] = run.error_message;
                continue;
            }
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            std::fprintf(stderr, "  %s done\n", name.c_str());
            Result result;
            result.time = run.GetAdjustedRealTime();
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
        std::printf("\n%-58s", "Median of the runs");
        for (const std::string &column : columns)
            std::printf(" %12s", column.c_str());
        std::printf("\n");
        for (const CaseInfo &c : cases()) {
            const bool perDatabase = c.key.rfind("-/", 0) != 0;
            std::printf("%-58s", (c.label + " (" + c.unit + ")").c_str());
            if (!perDatabase) {
                printCell(c.key, c.unit);
            } else {
                for (const std::string &column : columns)
                    printCell(column + "/" + c.key, c.unit);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    struct Result
    {
        double time = 0;
        std::map<std::string, double> counters;
    };

    // A unit starting with "#" names a counter of the run instead of its time.
    void printCell(const std::string &name, const std::string &unit)
    {
        const auto found = m_results.find(timeName(name));
        if (found == m_results.end()) {
            std::printf(" %12s", m_failed.count(timeName(name)) ? "failed" : "-");
            return;
        }
        const std::string counter = counterName(name);
        double value = found->second.time;
        if (!counter.empty()) {
            const auto c = found->second.counters.find(counter);
            if (c == found->second.counters.end()) {
                std::printf(" %12s", "-");
                return;
            }
            value = c->second;
        }
        std::printf(" %12.*f", unit == "rows" ? 0 : (value < 10 ? 2 : 1), value);
    }
    // Case keys "<benchmark>#<counter>" show a counter of the benchmark <benchmark>.
    static std::string timeName(const std::string &name) { return name.substr(0, name.find('#')); }
    static std::string counterName(const std::string &name)
    {
        const std::size_t hash = name.find('#');
        return hash == std::string::npos ? std::string() : name.substr(hash + 1);
    }

    std::map<std::string, Result> m_results;
    std::map<std::string, std::string> m_failed;
};

// ---------------------------------------------------------------------------------------
// Registration

template<class F, class... Args>
benchmark::internal::Benchmark *pageCase(Database *database, const std::string &key, const std::string &label,
                                         int runs, F function, Args... args)
{
    addCase(key, label, "ms");
    addCase(key + "#rows", label + ", rows shown", "rows");
    return benchmark::RegisterBenchmark((database->name + "/" + key).c_str(),
                                        [=](benchmark::State &state) { function(state, database, args...); })
        ->Iterations(1)
        ->Repetitions(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true);
}

void registerDatabaseCases(Database *database, int runs, int startupRuns)
{
    addCase("startup", "Start-up to shown and idle: Caliora", "ms");
    addCase("startup#minimal_ms", "Start-up to shown and idle: minimal window", "ms");
    addCase("startup#time_ratio", "Start-up time ratio", "x");
    addCase("startup#peak_mb", "Peak memory: Caliora", "MB");
    addCase("startup#minimal_peak_mb", "Peak memory: minimal window", "MB");
    addCase("startup#memory_ratio", "Peak memory ratio", "x");
    benchmark::RegisterBenchmark((database->name + "/startup").c_str(),
                                 [=](benchmark::State &state) { benchStartup(state, database); })
        ->Iterations(1)
        ->Repetitions(startupRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true);

    // A clinician typing "anemia": the one-letter text matches most rows of every table.
    for (const char *text : {"a", "an", "ane", "anemia"}) {
        const std::string t(text);
        pageCase(database, "health_tools/" + t, "Health Tools keystroke \"" + t + "\"", runs, benchHealthTools,
                 QString::fromUtf8(text));
    }
    struct Search
    {
        const char *before;
        const char *text;
        const char *label;
    };
    for (const Search &s : {Search{"glu", "", "Normal Values search \"\" (from \"glu\")"},
                            Search{"", "a", "Normal Values search \"a\""},
                            Search{"gl", "glu", "Normal Values search \"glu\""}}) {
        pageCase(database, std::string("normal_values/") + s.text, s.label, runs, benchNormalValues,
                 QString::fromUtf8(s.before), QString::fromUtf8(s.text));
    }
    for (const Search &s : {Search{"", "a", "Abbreviations filter pass \"a\""},
                            Search{"", "card", "Abbreviations filter pass \"card\""},
                            Search{"card", "", "Abbreviations filter pass \"\" (from \"card\")"}}) {
        pageCase(database, std::string("abbreviations/") + s.text, s.label, runs, benchAbbreviations,
                 QString::fromUtf8(s.before), QString::fromUtf8(s.text));
    }
    for (const Search &s : {Search{"", "e", "German filter pass \"e\""},
                            Search{"", "herz", "German filter pass \"herz\""},
                            Search{"herz", "", "German filter pass \"\" (from \"herz\")"}}) {
        pageCase(database, std::string("german/") + s.text, s.label, runs, benchGerman,
                 QString::fromUtf8(s.before), QString::fromUtf8(s.text));
    }
    pageCase(database, "notes/load", "Notes list load", runs, benchNotesLoad);
    pageCase(database, "notes/bp", "Notes search keystroke \"bp\"", runs, benchNotesSearch, QStringLiteral("bp"));
    pageCase(database, "notes/ward", "Notes search keystroke \"ward\"", runs, benchNotesSearch,
             QStringLiteral("ward"));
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
        addCase(key, p.label, "ns");
        benchmark::RegisterBenchmark(key.c_str(), p.function)
            ->Repetitions(runs)
            ->MinTime(0.05)
            ->Unit(benchmark::kNanosecond)
            ->ReportAggregatesOnly(true);
    }
}

// Copies the database and lays out a bundle that the start-up probe runs from.
bool prepareDatabase(Database &database)
{
    if (!QFileInfo(database.source).isFile()) {
        std::fprintf(stderr, "caliora-bench: no database at %s\n", qPrintable(database.source));
        return false;
    }
    database.folder = std::make_unique<QTemporaryDir>();
    database.bundle = database.folder->filePath(QStringLiteral("bundle"));
    database.database = QDir(database.bundle).filePath(QStringLiteral("emr_local.db"));
    QDir().mkpath(database.bundle + QStringLiteral("/styles"));
    return copyFile(database.source, database.database)
        && copyFile(QStringLiteral(CALIORA_BENCH_STYLE_SHEET), database.bundle + QStringLiteral("/styles/modern.qss"))
        && copyFile(QStringLiteral(CALIORA_BENCH_STARTUP_APP), database.bundle + QStringLiteral("/bench_startup_caliora"));
}

const char *const kUsage =
    "usage: caliora-bench --database NAME=FILE [--database NAME=FILE ...] [--runs N] [--startup-runs N]\n"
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
            const std::string spec(argv[++i]);
            const std::size_t equals = spec.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            auto database = std::make_unique<Database>();
            database->name = spec.substr(0, equals);
            database->source = QString::fromStdString(spec.substr(equals + 1));
            databases().push_back(std::move(database));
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

    MedianTable table;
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
