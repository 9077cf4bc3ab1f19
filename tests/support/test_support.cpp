#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <clocale>
#include <iostream>

namespace caliora::test {

bool watchdog_fired = false;

TemporarySettings::TemporarySettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    // The user's own files (favourites, word list) go to the configuration folder, found
    // through XDG_CONFIG_HOME: the same temporary folder, never the real one.
    m_old_config_home = qEnvironmentVariable("XDG_CONFIG_HOME");
    m_had_config_home = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    clear();
}

TemporarySettings::~TemporarySettings()
{
    clear();
    if (m_had_config_home)
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_old_config_home));
    else
        qunsetenv("XDG_CONFIG_HOME");
}

void TemporarySettings::set(const QString &key, const QVariant &value)
{
    QSettings settings(QStringLiteral("Solvantra"), QStringLiteral("SolvantraDesktop"));
    settings.setValue(key, value);
    settings.sync();
}

void TemporarySettings::clear()
{
    QSettings settings(QStringLiteral("Solvantra"), QStringLiteral("SolvantraDesktop"));
    settings.clear();
    settings.sync();
}

CapturedOutput::CapturedOutput()
    : m_oldOut(std::cout.rdbuf(m_out.rdbuf()))
    , m_oldErr(std::cerr.rdbuf(m_err.rdbuf()))
{
}

CapturedOutput::~CapturedOutput()
{
    std::cout.rdbuf(m_oldOut);
    std::cerr.rdbuf(m_oldErr);
}

QString CapturedOutput::out() const
{
    return QString::fromStdString(m_out.str());
}

QString CapturedOutput::err() const
{
    return QString::fromStdString(m_err.str());
}

QStringList CapturedOutput::outLines() const
{
    return out().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool postgres_available()
{
    return !qEnvironmentVariableIsEmpty("CALIORA_TEST_PG_PORT");
}

bool running_in_ci()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

void add_dialect_rows()
{
    QTest::addColumn<db::Dialect>("dialect");
    QTest::newRow("sqlite") << db::Dialect::SQLite;
    QTest::newRow("postgresql") << db::Dialect::PostgreSQL;
}

bool require_postgres()
{
    if (postgres_available())
        return true;
    if (running_in_ci())
        QTest::qFail("PostgreSQL test server not configured (CALIORA_TEST_PG_*) in CI", __FILE__, __LINE__);
    else
        QTest::qSkip("PostgreSQL test server not configured", __FILE__, __LINE__);
    return false;
}

db::Dialect current_dialect()
{
    QFETCH_GLOBAL(db::Dialect, dialect);
    return dialect;
}

void DialectTest::initTestCase_data()
{
    add_dialect_rows();
}

void DialectTest::init()
{
    if (current_dialect() == db::Dialect::PostgreSQL)
        require_postgres();
}

namespace {

db::ConnectionTarget serverTarget(const QString &database)
{
    db::ConnectionTarget target;
    target.dialect = db::Dialect::PostgreSQL;
    target.host = qEnvironmentVariable("CALIORA_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    target.port = qEnvironmentVariable("CALIORA_TEST_PG_PORT");
    target.user = qEnvironmentVariable("CALIORA_TEST_PG_USER", QStringLiteral("postgres"));
    target.password = qEnvironmentVariable("CALIORA_TEST_PG_PASSWORD");
    target.dbname = database;
    return target;
}

// Runs one statement on the test server, in `database`, through a connection of the
// fixture's own that stays open for the life of the process; gives the first value.
QVariant serverExec(const QString &database, const QString &sql)
{
    const QString name = QStringLiteral("caliora-test-fixture-") + database;
    QSqlDatabase connection = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!connection.isOpen()) {
        const db::ConnectionTarget target = serverTarget(database);
        connection.setHostName(target.host);
        connection.setPort(target.port.toInt());
        connection.setUserName(target.user);
        connection.setPassword(target.password);
        connection.setDatabaseName(target.dbname);
        if (!connection.open())
            throw std::runtime_error("cannot reach the PostgreSQL test server: "
                                     + connection.lastError().text().toStdString());
        // No notice for each table that emptying a database drops.
        QSqlQuery(connection).exec(QStringLiteral("SET client_min_messages = warning"));
    }
    QSqlQuery query(connection);
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    return query.next() ? query.value(0) : QVariant();
}

// The public schema's owner, rights and comment, which the tests see as a new database's.
QString publicSchema(const QString &database)
{
    return serverExec(database, QStringLiteral("SELECT nspowner::regrole || ' ' || coalesce(nspacl::text, '') || ' ' "
                                               "|| coalesce(obj_description(oid, 'pg_namespace'), '') "
                                               "FROM pg_namespace WHERE nspname = 'public'"))
        .toString();
}

// The server databases of this process; `taken` marks those a TestDatabase holds.
struct ServerDatabase
{
    QString name;
    bool taken = false;
};

QList<ServerDatabase> &serverDatabases()
{
    static QList<ServerDatabase> databases;
    return databases;
}

const QString kAdminDatabase = QStringLiteral("postgres");

void dropServerDatabases()
{
    for (const ServerDatabase &database : std::as_const(serverDatabases())) {
        QSqlDatabase::removeDatabase(QStringLiteral("caliora-test-fixture-") + database.name);
        try {
            serverExec(kAdminDatabase, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database.name));
        } catch (const std::exception &error) {
            std::cerr << "could not drop test database: " << error.what() << std::endl;
        }
    }
    serverDatabases().clear();
    QSqlDatabase::removeDatabase(QStringLiteral("caliora-test-fixture-") + kAdminDatabase);
}

// A server database as a new one is: the first one free, emptied by dropping its public
// schema with every table, index and sequence in it (so ids start at 1 again) and making
// the schema again as the server's initdb does, or a new one. Cheaper than a database
// per test, which costs a checkpoint.
QString takeServerDatabase()
{
    static QString newSchema;
    for (ServerDatabase &database : serverDatabases()) {
        if (database.taken)
            continue;
        // A connection left open by an earlier test must not hold a lock on the tables.
        serverExec(database.name, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                                 "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        serverExec(database.name, QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
        serverExec(database.name, QStringLiteral("CREATE SCHEMA public AUTHORIZATION pg_database_owner"));
        serverExec(database.name, QStringLiteral("GRANT USAGE ON SCHEMA public TO PUBLIC"));
        serverExec(database.name, QStringLiteral("COMMENT ON SCHEMA public IS 'standard public schema'"));
        // A server whose new databases differ would give the tests another starting state.
        if (publicSchema(database.name) != newSchema)
            throw std::runtime_error("the emptied test database differs from a new one: " + newSchema.toStdString()
                                     + " / " + publicSchema(database.name).toStdString());
        database.taken = true;
        return database.name;
    }
    const QString name = QStringLiteral("caliora_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    serverExec(kAdminDatabase, QStringLiteral("CREATE DATABASE %1").arg(name));
    if (serverDatabases().isEmpty()) {
        newSchema = publicSchema(name);
        qAddPostRoutine(dropServerDatabases);
    }
    serverDatabases().append({name, true});
    return name;
}

void giveBackServerDatabase(const QString &name)
{
    for (ServerDatabase &database : serverDatabases()) {
        if (database.name == name)
            database.taken = false;
    }
}

// A memory-backed folder where there is one: each table that a test creates is a commit,
// and on a disk each commit waits for its sync (over 300 ms for the tables of one test
// on a busy machine, against 3 ms here). SQLite works the same on either.
QString sqliteFolderTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString parent = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/caliora-test-XXXXXX");
}

} // namespace

TestDatabase::TestDatabase(db::Dialect dialect)
    : m_dir(sqliteFolderTemplate())
{
    if (dialect == db::Dialect::SQLite) {
        m_target.dialect = db::Dialect::SQLite;
        m_target.sqlitePath = QDir(m_dir.path()).filePath(QStringLiteral("emr_local.db"));
        m_target.url = QStringLiteral("sqlite:///") + m_target.sqlitePath;
    } else {
        m_pgDatabase = takeServerDatabase();
        m_target = serverTarget(m_pgDatabase);
        m_target.url = QStringLiteral("postgresql://%1@%2:%3/%4")
                           .arg(m_target.user, m_target.host, m_target.port, m_target.dbname);
    }
    m_engine = std::make_unique<db::Engine>(m_target);
}

TestDatabase::~TestDatabase()
{
    m_engine.reset();
    if (!m_pgDatabase.isEmpty())
        giveBackServerDatabase(m_pgDatabase);
}

void TestDatabase::create_tables()
{
    db::init_db(*m_engine);
}

void TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_engine->connection());
    if (values.isEmpty()) {
        // DDL cannot go through PostgreSQL's prepared statements.
        if (!query.exec(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
        return;
    }
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    for (const auto &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

void TestDatabase::write_settings(TemporarySettings &settings) const
{
    if (m_target.dialect == db::Dialect::SQLite) {
        settings.set(QStringLiteral("db_type"), QStringLiteral("sqlite"));
        return;
    }
    settings.set(QStringLiteral("db_type"), QStringLiteral("postgresql"));
    settings.set(QStringLiteral("pg_host"), m_target.host);
    settings.set(QStringLiteral("pg_port"), m_target.port);
    settings.set(QStringLiteral("pg_user"), m_target.user);
    settings.set(QStringLiteral("pg_password"), m_target.password);
    settings.set(QStringLiteral("pg_dbname"), m_target.dbname);
}

HeldLock::HeldLock(const db::ConnectionTarget &target, const QStringList &statements)
    : m_engine(target)
{
    for (const QString &sql : statements) {
        QSqlQuery query(m_engine.connection());
        if (!query.exec(sql))
            throw std::runtime_error(sql.toStdString() + ": " + query.lastError().text().toStdString());
    }
}

HeldLock::~HeldLock()
{
    QSqlQuery(m_engine.connection()).exec(QStringLiteral("ROLLBACK"));
}

QStringList HeldLock::on_notes(db::Dialect dialect, bool exclusive, std::optional<qint64> id)
{
    if (dialect == db::Dialect::SQLite) {
        // SQLite locks the whole file: a pending write holds off other writers, an
        // exclusive lock readers too.
        if (exclusive)
            return {QStringLiteral("BEGIN EXCLUSIVE")};
        return {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("UPDATE notes SET title = title")};
    }
    if (exclusive)
        return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE notes IN ACCESS EXCLUSIVE MODE")};
    if (id)
        return {QStringLiteral("BEGIN"), QStringLiteral("SELECT id FROM notes WHERE id = %1 FOR UPDATE").arg(*id)};
    return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE notes IN SHARE MODE")};
}

QString HeldLock::timeout_error(db::Dialect dialect)
{
    return dialect == db::Dialect::SQLite ? QStringLiteral("database is locked")
                                          : QStringLiteral("canceling statement due to lock timeout");
}

GermanLocale::GermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8")) {
        static bool told = false;
        if (!told)
            qInfo("No German C library locale here; only Qt's default locale is German");
        told = true;
    }
}

GermanLocale::~GermanLocale()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

int row_count(const QTableView *table)
{
    return table->model()->rowCount();
}

QString cell_text(const QTableView *table, int row, int column)
{
    const QVariant text = table->model()->index(row, column).data(Qt::DisplayRole);
    return text.isValid() ? text.toString() : QStringLiteral("<no cell>");
}

QStringList column_texts(const QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < row_count(table); ++row)
        texts << cell_text(table, row, column);
    return texts;
}

ProcessResult run_program(const QString &program, const QStringList &arguments,
                          const QString &settingsFolder, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsFolder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted(10000))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void prepare_gui_test_process()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
}

void start_modal_watchdog()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            std::cerr << "FAIL: unexpected modal window '" << modal->windowTitle().toStdString()
                      << "' was closed by the watchdog" << std::endl;
            modal->close();
            watchdog_fired = true;
        }
    });
    timer->start(2000);
}

} // namespace caliora::test
