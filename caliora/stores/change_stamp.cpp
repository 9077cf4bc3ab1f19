#include "stores/change_stamp.h"

#include <QSqlError>

namespace caliora::stores {

std::optional<ChangeStamp> ChangeStamp::of(db::Session &session)
{
    if (session.dialect() != db::Dialect::SQLite || session.in_transaction())
        return std::nullopt;
    // One statement: it costs a few microseconds, against milliseconds for the rows.
    QSqlQuery query = session.execute(QStringLiteral(
        "SELECT (SELECT data_version FROM pragma_data_version), total_changes(), "
        "(SELECT schema_version FROM pragma_schema_version)"));
    if (!query.next())
        throw db::DatabaseError(db::sql_error_text(query.lastError()));
    ChangeStamp stamp;
    stamp.m_dataVersion = query.value(0).toLongLong();
    stamp.m_ownChanges = query.value(1).toLongLong();
    stamp.m_schemaVersion = query.value(2).toLongLong();
    return stamp;
}

} // namespace caliora::stores
