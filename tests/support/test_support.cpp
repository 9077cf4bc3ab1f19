#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <iostream>

namespace caliora::test {

bool watchdog_fired = false;

TemporarySettings::TemporarySettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    clear();
}

TemporarySettings::~TemporarySettings()
{
    clear();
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

void adminExec(const QString &sql)
{
    const QString name = QStringLiteral("caliora-test-admin");
    {
        QSqlDatabase admin = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const db::ConnectionTarget target = serverTarget(QStringLiteral("postgres"));
        admin.setHostName(target.host);
        admin.setPort(target.port.toInt());
        admin.setUserName(target.user);
        admin.setPassword(target.password);
        admin.setDatabaseName(target.dbname);
        if (!admin.isOpen() && !admin.open())
            throw std::runtime_error("cannot reach the PostgreSQL test server: "
                                     + admin.lastError().text().toStdString());
        QSqlQuery query(admin);
        if (!query.exec(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
    }
}

} // namespace

TestDatabase::TestDatabase(db::Dialect dialect)
{
    if (dialect == db::Dialect::SQLite) {
        m_target.dialect = db::Dialect::SQLite;
        m_target.sqlitePath = QDir(m_dir.path()).filePath(QStringLiteral("emr_local.db"));
        m_target.url = QStringLiteral("sqlite:///") + m_target.sqlitePath;
    } else {
        m_pgDatabase = QStringLiteral("caliora_test_%1")
                           .arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase));
        m_target = serverTarget(m_pgDatabase);
        m_target.url = QStringLiteral("postgresql://%1@%2:%3/%4")
                           .arg(m_target.user, m_target.host, m_target.port, m_target.dbname);
    }
    m_engine = std::make_unique<db::Engine>(m_target);
}

TestDatabase::~TestDatabase()
{
    m_engine.reset();
    if (!m_pgDatabase.isEmpty()) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        } catch (const std::exception &error) {
            std::cerr << "could not drop test database: " << error.what() << std::endl;
        }
    }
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

QStringList column_texts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<no cell>"));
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
