#pragma once

// Shared fixtures: settings in a temporary folder, fresh databases on SQLite and on the
// PostgreSQL server the test command starts, test classes run once per database, a German
// locale pin, captured standard streams, and a test main for widget tests (offscreen
// platform, C locale, dialogs answered by the test).

#include "database/data_store.h"
#include "database/records.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

class QTableView;

#include <memory>
#include <optional>
#include <sstream>

Q_DECLARE_METATYPE(caliora::db::Dialect)

namespace caliora::test {

// Points Qt's settings store and the configuration folder (XDG_CONFIG_HOME) at a temporary
// folder for the life of the object, so tests never read or write the user's real settings
// nor their own files.
class TemporarySettings
{
public:
    TemporarySettings();
    ~TemporarySettings();
    void set(const QString &key, const QVariant &value);
    void clear();
    // The folder to hand to a subprocess as XDG_CONFIG_HOME.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_old_config_home;
    bool m_had_config_home = false;
};

// Redirects std::cout and std::cerr while alive.
class CapturedOutput
{
public:
    CapturedOutput();
    ~CapturedOutput();
    QString out() const;
    QString err() const;
    QStringList outLines() const;

private:
    std::ostringstream m_out, m_err;
    std::streambuf *m_oldOut, *m_oldErr;
};

// The PostgreSQL server of the test command, from CALIORA_TEST_PG_HOST/PORT/USER/PASSWORD.
bool postgres_available();
bool running_in_ci();

// Adds the column "dialect" with a row for SQLite and one for PostgreSQL.
void add_dialect_rows();

// Skips the current test (locally) or fails it (in CI) when no PostgreSQL test server is
// configured; true when the test may go on.
bool require_postgres();

// A test class whose every test function runs once on SQLite and once on PostgreSQL:
// Qt Test's global data rows "sqlite" and "postgresql", read in a test with
// QFETCH_GLOBAL(db::Dialect, dialect). Without the test server the postgresql rows are
// skipped, and fail in CI. A class with an init() of its own calls DialectTest::init()
// first. Cases about one database alone say so with CALIORA_ONLY_ON.
class DialectTest : public QObject
{
    Q_OBJECT

protected slots:
    void init();

private slots:
    void initTestCase_data();
};

// The database of the current global row of a DialectTest.
db::Dialect current_dialect();

// A fresh, empty database for one test: an SQLite file in a temporary folder (in memory
// where the system has /dev/shm), or a database on the test server with nothing in it. The server databases are made once per
// test process (one for each TestDatabase alive at the same time), emptied of all tables
// when taken again, and dropped when the process ends.
class TestDatabase
{
public:
    explicit TestDatabase(db::Dialect dialect);
    ~TestDatabase();

    db::Dialect dialect() const { return m_target.dialect; }
    const db::ConnectionTarget &target() const { return m_target; }
    db::Engine &engine() { return *m_engine; }
    // Creates all tables.
    void create_tables();
    // Runs SQL directly (fixtures); throws on failure.
    void exec(const QString &sql, const QVariantList &values = {});
    // Settings that select this database for a subprocess.
    void write_settings(TemporarySettings &settings) const;
    QString sqlite_folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    db::ConnectionTarget m_target;
    QString m_pgDatabase;
    std::unique_ptr<db::Engine> m_engine;
};

// Another client's transaction on the database of `target`, left open while the object
// lives and rolled back after: it runs `statements` (a BEGIN and what takes the lock) on a
// connection of its own. Throws when one fails.
class HeldLock
{
public:
    HeldLock(const db::ConnectionTarget &target, const QStringList &statements);
    ~HeldLock();
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    // The statements that hold a lock on the notes table, or on the note `id`, of either
    // database. A write lock: reads go on, a write of the note (or, with no id, any insert)
    // waits. An exclusive lock: reads wait too.
    static QStringList on_notes(db::Dialect dialect, bool exclusive, std::optional<qint64> id = {});
    // The text of the error a statement gives after waiting out its lock timeout.
    static QString timeout_error(db::Dialect dialect);

private:
    db::Engine m_engine;
};

// Pins a German locale, whose decimal separator is a comma and which groups digits, for
// Qt and (where installed) for the C library, while alive; then the C locale again.
class GermanLocale
{
public:
    GermanLocale();
    ~GermanLocale();
    GermanLocale(const GermanLocale &) = delete;
    GermanLocale &operator=(const GermanLocale &) = delete;
};

// A fresh database with the tables, filled by `fill`, and one page built on it: the
// fixture of the page tests.
template<class Page> struct PageFixture
{
    PageFixture(db::Dialect dialect, void (*fill)(db::Session &))
        : database(dialect)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        fill(*session);
        page = std::make_unique<Page>(*session);
    }
    TestDatabase database;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<Page> page;
};

struct ProcessResult
{
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// Runs a program with its settings in `settingsFolder` and the offscreen platform.
// The texts of one column of a table (an item table or a view over a model), "<no cell>"
// where a row has no cell there.
QStringList column_texts(const QTableView *table, int column = 0);
// The number of rows of a table.
int row_count(const QTableView *table);
// The text of one cell, "<no cell>" where there is none.
QString cell_text(const QTableView *table, int row, int column);

ProcessResult run_program(const QString &program, const QStringList &arguments,
                          const QString &settingsFolder, int timeoutMs = 60000);

} // namespace caliora::test

// In a test of a class that is not a DialectTest: the rest needs the PostgreSQL test
// server, and is skipped (locally) or fails (in CI) without it.
#define CALIORA_REQUIRE_POSTGRES()                                                            \
    do {                                                                                      \
        if (!caliora::test::require_postgres())                                               \
            return;                                                                           \
    } while (false)

// In a test of a DialectTest class: the rest runs on that database's row only; the other
// row is skipped, with `why`.
#define CALIORA_ONLY_ON(which, why)                                                           \
    do {                                                                                      \
        if (caliora::test::current_dialect() != (which))                                      \
            QSKIP(why);                                                                       \
    } while (false)

// In a test of a DialectTest class that uses no database: runs once, on the first row.
#define CALIORA_NEEDS_NO_DATABASE()                                                           \
    CALIORA_ONLY_ON(caliora::db::Dialect::SQLite, "uses no database: runs on the first row only")

namespace caliora::test {
// Sets up the process for a widget test; called before the application object exists.
void prepare_gui_test_process();
// Closes any modal window that a test left open by mistake; the run then fails.
void start_modal_watchdog();
extern bool watchdog_fired;
} // namespace caliora::test

// A test main with the program's own application class (errors escaping handlers go to
// standard error), the offscreen platform, the C locale, temporary settings and the
// dialog seam in test mode.
#define CALIORA_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        caliora::test::prepare_gui_test_process();                                           \
        caliora::Application app(argc, argv);                                                \
        caliora::test::TemporarySettings settings;                                            \
        caliora::ui::dialogs::set_test_mode(true);                                           \
        caliora::test::start_modal_watchdog();                                               \
        TestClass tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        const int status = QTest::qExec(&tc, argc, argv);                                    \
        return caliora::test::watchdog_fired ? 1 : status;                                    \
    }
