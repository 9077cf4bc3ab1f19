#pragma once

// The connection target built from the settings store, and the engine that owns the one
// connection of a run.

#include "database/schema.h"
#include "utils/config_manager.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace caliora::db {

struct ConnectionTarget
{
    Dialect dialect = Dialect::SQLite;
    QString url; // the URI text; it may hold the password, so it is never printed
    QString sqlitePath;
    QString host, port, user, password, dbname;
};

// Builds the target from the settings store. Never fails.
ConnectionTarget build_connection_target(const ConfigManager &config = config_manager);

// The connection target as URI text, read from the settings store afresh.
QString get_database_url();

// Owns the one connection of a run. Making it opens nothing; the first statement does.
class Engine
{
public:
    // Throws std::invalid_argument when the target cannot be used (a port that is not a
    // whole number, or not one of 1 to 65535).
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

private:
    ConnectionTarget m_target;
    quint64 m_localSerial = 0;
    int m_port = 0;
    QString m_connectionName;
};

} // namespace caliora::db
