#include "database/engine.h"

#include "database/errors.h"
#include "utils/private_file.h"
#include "utils/resource_utils.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace caliora::db {

ConnectionTarget build_connection_target(const ConfigManager &config)
{
    ConnectionTarget target;
    if (config.get_db_type() == QLatin1String("postgresql")) {
        const QVariantMap pg = config.get_pg_config();
        target.dialect = Dialect::PostgreSQL;
        target.user = pg.value(QStringLiteral("user")).toString();
        target.password = pg.value(QStringLiteral("password")).toString();
        target.host = pg.value(QStringLiteral("host")).toString();
        target.port = pg.value(QStringLiteral("port")).toString();
        target.dbname = pg.value(QStringLiteral("dbname")).toString();
        const QString credentials = target.password.isEmpty()
            ? target.user
            : target.user + QLatin1Char(':') + target.password;
        const QVariantMap tls = config.get_pg_tls_config();
        if (tls.contains(QStringLiteral("sslmode")))
            target.sslmode = tls.value(QStringLiteral("sslmode")).toString();
        if (tls.contains(QStringLiteral("sslrootcert")))
            target.sslrootcert = tls.value(QStringLiteral("sslrootcert")).toString();
        target.url = QStringLiteral("postgresql://") + credentials + QLatin1Char('@') + target.host
            + QLatin1Char(':') + target.port + QLatin1Char('/') + target.dbname;
    } else {
        target.dialect = Dialect::SQLite;
        target.sqlitePath = get_resource_path(QStringLiteral("caliora/emr_local.db"));
        target.url = QStringLiteral("sqlite:///") + target.sqlitePath;
    }
    return target;
}

QString get_database_url()
{
    return build_connection_target().url;
}

namespace {

// A value in the client's connection string: single quotes, with backslash and quote
// escaped by a backslash, so that spaces, '=' or quotes stay inside the value.
QString conninfo_quoted(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QString postgres_connect_options(const ConnectionTarget &target)
{
    // A server that is down should fail within seconds, not freeze the window; so should a
    // statement that waits for a row or table another session holds.
    QStringList options{QStringLiteral("connect_timeout=5"),
                        QStringLiteral("options=") + conninfo_quoted(QStringLiteral("-c lock_timeout=%1").arg(kLockWaitMs))};
    if (target.sslmode) {
        static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),
                                       QStringLiteral("prefer"),  QStringLiteral("require"),
                                       QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        if (!modes.contains(*target.sslmode))
            throw std::invalid_argument("invalid pg_sslmode '" + target.sslmode->toStdString()
                                        + "': use one of " + modes.join(QStringLiteral(", ")).toStdString());
        options << QStringLiteral("sslmode=") + *target.sslmode;
    }
    if (target.sslrootcert && !target.sslrootcert->isEmpty()) {
        const QString &path = *target.sslrootcert;
        if (path.contains(QLatin1Char(';')))
            throw std::invalid_argument("pg_sslrootcert cannot contain ';', which the PostgreSQL driver "
                                        "reads as a separator: '" + path.toStdString() + "'");
        if (path.contains(QChar(u'\0')))
            throw std::invalid_argument("pg_sslrootcert cannot contain a NUL character");
        options << QStringLiteral("sslrootcert=") + conninfo_quoted(path);
    }
    return options.join(QLatin1Char(';'));
}

Engine::Engine(ConnectionTarget target)
    : m_target(std::move(target))
{
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("caliora-engine-%1").arg(counter.fetchAndAddRelaxed(1));
    if (m_target.dialect == Dialect::PostgreSQL) {
        bool ok = false;
        m_port = m_target.port.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument("invalid literal for the PostgreSQL port: '"
                                        + m_target.port.toStdString() + "'");
        if (m_port < 1 || m_port > 65535)
            throw std::invalid_argument("PostgreSQL port out of range 1-65535: '"
                                        + m_target.port.toStdString() + "'");
        m_connectOptions = postgres_connect_options(m_target);
    }
}

Engine::~Engine()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase Engine::connection()
{
    // Added lazily: Qt loads the SQL driver plugins only once the application object exists.
    if (!QSqlDatabase::contains(m_connectionName)) {
        if (m_target.dialect == Dialect::SQLite) {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            database.setDatabaseName(m_target.sqlitePath);
            // Another program's write lock fails a statement after this long instead of
            // the driver's five seconds, so the window never seems frozen.
            database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitMs));
        } else {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
            // Discrete parameters, so that "@", ":" or "/" in a value cannot change their meaning.
            database.setHostName(m_target.host);
            database.setPort(m_port);
            database.setUserName(m_target.user);
            database.setPassword(m_target.password);
            database.setDatabaseName(m_target.dbname);
            database.setConnectOptions(m_connectOptions);
        }
    }
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.isValid())
        throw DatabaseError(QStringLiteral("database driver not available"));
    // The notes may hold patient details: SQLite would make a missing file world-readable.
    if (!database.isOpen() && m_target.dialect == Dialect::SQLite)
        create_owner_only_file(m_target.sqlitePath);
    if (!database.isOpen()) {
        ++m_localSerial;
        m_trackedChanges = 0; // a new connection counts its total_changes() from zero
        if (!database.open())
            throw DatabaseError(sql_error_text(database.lastError()));
    }
    return database;
}

QStringList Engine::existing_tables()
{
    QSqlDatabase database = connection();
    QSqlQuery query(database);
    const QString sql = m_target.dialect == Dialect::SQLite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
        : QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema = current_schema()");
    if (!query.exec(sql))
        throw DatabaseError(sql_error_text(query.lastError()));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace caliora::db
