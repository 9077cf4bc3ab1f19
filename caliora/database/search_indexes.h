#pragma once

// Optional trigram indexes for a team database on PostgreSQL. The searches match with
// ILIKE '%text%', which no ordinary index can serve, so every keystroke scans the searched
// tables; a GIN index of the pg_trgm extension on each searched column lets the server
// find the rows of a text of three letters or more without the scan. They are made only on
// request (caliora-data create-search-indexes) and never by the creation of the tables.
// The searches' rows and their order are the same with them: a GIN index offers only
// bitmap scans, which read the table in its physical order, as a sequential scan does.

#include "database/engine.h"
#include "database/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace caliora::db {

// A column that a search matches with ILIKE on PostgreSQL.
struct SearchedColumn
{
    const Table *table = nullptr;
    QString column;
};

// "trgm_<table>_<column>", beside the tables' own "ix_<table>_<column>".
QString search_index_name(const Table &table, const QString &column);

// Whether the server has pg_trgm: installed in the database, available to install, or
// missing from the server altogether.
enum class ExtensionState { Installed, Available, Missing };
ExtensionState extension_state(Engine &engine, const QString &extension);

struct SearchIndexChange
{
    bool extensionCreated = false;
    QStringList changed;   // indexes created, or dropped
    QStringList unchanged; // indexes to create that were there already
};

// Creates the missing tables, then in one transaction the pg_trgm extension when the
// database lacks it and a GIN trigram index on each column (each given once) that has none
// of that name. PostgreSQL only. Throws DatabaseError, with nothing changed, when the
// extension is missing or may not be created, or the role may not index the tables.
SearchIndexChange create_search_indexes(Engine &engine, const QList<SearchedColumn> &columns);

// Drops, in one transaction, every index named as search_index_name() gives for a column
// of the ten tables, so that an index of a column no longer searched goes too. Leaves the
// extension, which other objects of the database may use. DROP INDEX waits for every open
// transaction that has used the table (a refresh in progress, a client inside BEGIN; a
// running Caliora holds none between its writes); after a few seconds it gives up with a
// DatabaseError that says so, with nothing changed.
SearchIndexChange drop_search_indexes(Engine &engine);

} // namespace caliora::db
