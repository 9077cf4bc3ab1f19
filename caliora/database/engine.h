#pragma once

// The connection target built from the settings store, and the engine that owns the one
// connection of a run.

#include "database/schema.h"
#include "utils/config_manager.h"

#include <QSqlDatabase>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace caliora::db {

struct ConnectionTarget
{
    Dialect dialect = Dialect::SQLite;
    QString url; // the URI text; it may hold the password, so it is never printed
    QString sqlitePath;
    QString host, port, user, password, dbname;
    // Absent: the PostgreSQL client's own default (its environment, then "prefer" and
    // ~/.postgresql/root.crt).
    std::optional<QString> sslmode, sslrootcert;
};

// How long a statement waits for a lock that another connection or program holds before
// it fails, in milliseconds: long enough for another client's short write, short enough
// that the window does not seem frozen.
inline constexpr int kLockWaitMs = 2000;

// The PostgreSQL client parameters beyond host, port, user, password and database, as the
// text the Qt driver appends to its connection string. Throws std::invalid_argument for a
// TLS setting that cannot be passed as it is: an sslmode that is not one of the client's
// words, or a root certificate path holding ';' (the driver turns every ';' into a space,
// even inside quotes) or a NUL character.
QString postgres_connect_options(const ConnectionTarget &target);

// Builds the target from the settings store. Never fails.
ConnectionTarget build_connection_target(const ConfigManager &config = config_manager);

// The connection target as URI text, read from the settings store afresh.
QString get_database_url();

// Owns the one connection of a run. Making it opens nothing; the first statement does.
class Engine
{
public:
    // Throws std::invalid_argument when the target cannot be used (a port that is not a
    // whole number, or not one of 1 to 65535; TLS settings as postgres_connect_options).
    explicit Engine(ConnectionTarget target);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    Dialect dialect() const { return m_target.dialect; }
    const ConnectionTarget &target() const { return m_target; }

    // The open connection; opens it when needed. Throws DatabaseError when it cannot.
    QSqlDatabase connection();

    QStringList existing_tables();

    // Counts the events after which this connection may read other data although SQLite's
    // own counters (PRAGMA data_version, schema_version, total_changes()) stay as they
    // were: the connection was opened (again), or a transaction on it was rolled back.
    quint64 local_serial() const { return m_localSerial; }
    void note_rollback() { ++m_localSerial; }

    // The writes this connection made to each table through a Session, and the rows they
    // changed in all: what it read of the other tables stays current across them, which
    // total_changes() alone cannot tell (a saved note would make every table look changed).
    void note_write(const QString &table, qint64 rows)
    {
        ++m_writeSerials[table];
        m_trackedChanges += qMax<qint64>(rows, 0);
    }
    // A write a Session ran without naming its table (Session::execute): any table may differ.
    void note_untracked_write() { ++m_untrackedWrites; }
    quint64 write_serial(const QString &table) const { return m_writeSerials.value(table); }
    qint64 tracked_changes() const { return m_trackedChanges; }
    quint64 untracked_writes() const { return m_untrackedWrites; }
    // PostgreSQL: the ids of the transactions in which this connection wrote, so that a
    // change stamp can tell the server's snapshot moving by them from others' commits.
    void note_own_transaction(qint64 xid) { m_ownTransactions.insert(xid); }
    const QSet<qint64> &own_transactions() const { return m_ownTransactions; }

private:
    ConnectionTarget m_target;
    quint64 m_localSerial = 0;
    QHash<QString, quint64> m_writeSerials;
    qint64 m_trackedChanges = 0;
    quint64 m_untrackedWrites = 0;
    QSet<qint64> m_ownTransactions;
    int m_port = 0;
    QString m_connectOptions;
    QString m_connectionName;
};

} // namespace caliora::db
