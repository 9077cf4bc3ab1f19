#pragma once

// Whether rows read earlier through a session are still what a query would return now,
// so that a store may answer from a copy instead of reading them again.

#include "database/session.h"

#include <QtGlobal>

#include <optional>

namespace caliora::stores {

// On SQLite, a stamp of the database as the session's connection sees it. It changes when
// another connection commits (PRAGMA data_version, which a connection's own commits leave
// alone) and when this connection changes rows (total_changes()) or tables (schema_version),
// through the session or any other path. Equal stamps mean a query would return what a
// copy read under the earlier stamp holds; a stamp taken just before that read errs on the
// side of reading again.
class ChangeStamp
{
public:
    // The current stamp. None on PostgreSQL, where a shared server is asked every time, and
    // while the session holds uncommitted writes, which a rollback may still undo. Throws
    // db::DatabaseError when the database cannot be asked.
    static std::optional<ChangeStamp> of(db::Session &session);

    friend bool operator==(const ChangeStamp &, const ChangeStamp &) = default;

private:
    ChangeStamp() = default;

    qint64 m_dataVersion = 0;
    qint64 m_ownChanges = 0;
    qint64 m_schemaVersion = 0;
};

} // namespace caliora::stores
