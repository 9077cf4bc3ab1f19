#include "database/session.h"

#include "utils/date_time.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

namespace caliora::db {

namespace {

// A row's place in a PostgreSQL table, from its ctid "(block,offset)", as one number that
// sorts as the places do (the offset has 16 bits).
quint64 tuple_place(const QString &tid)
{
    const qsizetype comma = tid.indexOf(QLatin1Char(','));
    const quint64 block = QStringView(tid).mid(1, comma - 1).toULongLong();
    const quint64 offset = QStringView(tid).mid(comma + 1, tid.size() - comma - 2).toULongLong();
    return (block << 16) | offset;
}

// The positions 0..n-1 in the order of `places`, or none when they are in order already.
std::optional<QList<qsizetype>> place_order(const QList<quint64> &places)
{
    if (std::is_sorted(places.begin(), places.end()))
        return std::nullopt;
    QList<qsizetype> order(places.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return places[a] < places[b]; });
    return order;
}

// The server's snapshot "xmin:xmax:running,..." as it would read had this connection's
// transactions not been: xmax less their number (each took an id below it) and the running
// ones without them. Two snapshots then read the same exactly when no other transaction
// took an id or ended between them: one that took an id raises xmax, and one that ended was
// running (listed) before. Every write takes an id, so nothing else was committed.
QString without_own_transactions(const QString &snapshot, const QSet<qint64> &own)
{
    const QStringList parts = snapshot.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return snapshot;
    QStringList running;
    for (const QString &id : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!own.contains(id.toLongLong()))
            running << id;
    }
    return QString::number(parts[1].toLongLong() - own.size()) + QLatin1Char(':') + running.join(QLatin1Char(','));
}

// The connection's handle in Qt's SQLite driver, which uses the same system library.
sqlite3 *sqlite_handle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("the SQLite driver's handle is not available"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The text as the driver reads it: SQLite's own conversion to UTF-16. Stored UTF-8 that is
// valid converts the same way with Qt's, which is quicker and needs no second buffer.
QString sqlite_text(sqlite3_stmt *statement, int column)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const QUtf8StringView view(utf8, sqlite3_column_bytes(statement, column));
    if (view.isValidUtf8())
        return view.toString();
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(statement, column));
    return QString(text, sqlite3_column_bytes16(statement, column) / int(sizeof(QChar)));
}

// A result value as Qt's SQLite driver hands it over with its default precision policy, so
// that reading it through either gives the same value.
QVariant sqlite_value(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return sqlite_text(statement, column);
    }
}

// Appends a result value as SQLite holds it: its type, then its bytes (an integer's or a
// real's eight, a text's or a blob's length and content), so that two values append the
// same bytes exactly when they are the same value. Nothing is converted. A std::string,
// whose appends are plain copies: this runs for every value of every row of a scan.
void append_stored_value(std::string &out, sqlite3_stmt *statement, int column)
{
    const int type = sqlite3_column_type(statement, column);
    out.push_back(char(type));
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        out.append(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        out.append(reinterpret_cast<const char *>(&value), sizeof value);
        break;
    }
    case SQLITE_NULL:
        break;
    default: {
        // A text's bytes in the database's encoding, as stored: asking for them as a blob
        // converts nothing.
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const qint32 length = sqlite3_column_bytes(statement, column);
        out.append(reinterpret_cast<const char *>(&length), sizeof length);
        if (length > 0)
            out.append(bytes, std::size_t(length));
        break;
    }
    }
}

static_assert(StoredValue::Integer == SQLITE_INTEGER && StoredValue::Float == SQLITE_FLOAT
              && StoredValue::Text == SQLITE_TEXT && StoredValue::Blob == SQLITE_BLOB
              && StoredValue::Null == SQLITE_NULL);

QString sqlite_error(sqlite3 *handle)
{
    return sql_error_text(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle))));
}

// Runs a statement without bound values through SQLite's own interface and hands each row
// to `take`. The driver's query turns every column of every row into a value first: reading
// the 74,000 codes again after another program's commit took half as long again that way.
void each_sqlite_row(const QSqlDatabase &database, const QString &sql, const std::function<bool(sqlite3_stmt *)> &take)
{
    sqlite3 *handle = sqlite_handle(database);
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        const QString error = sqlite_error(handle);
        sqlite3_finalize(statement);
        throw DatabaseError(error);
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalized(statement, sqlite3_finalize);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!take(statement))
            return;
    }
    if (step != SQLITE_DONE)
        throw DatabaseError(sqlite_error(handle));
}

} // namespace

Session::Session(Engine &engine)
    : m_engine(engine)
{
}

Session::~Session()
{
    try {
        rollback();
    } catch (const std::exception &) {
        // Nothing to undo on a connection that is gone.
    }
}

QSqlQuery Session::execute(const QString &sql, const QVariantList &values, bool isWrite)
{
    QSqlQuery query = run(sql, values, isWrite);
    if (isWrite)
        m_engine.note_untracked_write();
    return query;
}

QSqlQuery Session::run(const QString &sql, const QVariantList &values, bool isWrite)
{
    QSqlDatabase database = m_engine.connection();
    if (!m_inTransaction && isWrite) {
        if (!database.transaction())
            throw DatabaseError(sql_error_text(database.lastError()));
        m_inTransaction = true;
        if (dialect() == Dialect::PostgreSQL) {
            // The id the transaction writes under (given now rather than at its first
            // write): see change_stamp().
            QSqlQuery id(database);
            if (!id.exec(QStringLiteral("SELECT txid_current()")) || !id.next())
                throw DatabaseError(sql_error_text(id.lastError()));
            m_engine.note_own_transaction(id.value(0).toLongLong());
        }
    }
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(sql_error_text(query.lastError()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(sql_error_text(query.lastError()));
    return query;
}

qint64 Session::count(const Table &table)
{
    QSqlQuery query = execute(QStringLiteral("SELECT count(*) FROM %1").arg(table.name));
    if (!query.next())
        throw DatabaseError(sql_error_text(query.lastError()));
    return query.value(0).toLongLong();
}

bool Session::has_rows(const Table &table)
{
    QSqlQuery query = execute(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(selectList(table), table.name));
    const bool found = query.next();
    if (query.lastError().isValid())
        throw DatabaseError(sql_error_text(query.lastError()));
    return found;
}

QString Session::selectList(const Table &table) const
{
    QStringList parts;
    for (const auto &column : table.columns) {
        const QString qualified = table.name + QLatin1Char('.') + column.name;
        if (column.type == ColumnType::DateTime && dialect() == Dialect::PostgreSQL) {
            // Read timestamps as text so that the microseconds survive the driver.
            parts << QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS.US') AS %2").arg(qualified, column.name);
        } else {
            parts << qualified;
        }
    }
    return parts.join(QStringLiteral(", "));
}

QVariant Session::readValue(const Column &column, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    switch (column.type) {
    case ColumnType::PrimaryKey:
        return raw.toLongLong();
    case ColumnType::Integer:
        return raw.toInt();
    case ColumnType::Boolean:
        return raw.toBool();
    case ColumnType::DateTime:
        if (auto parsed = UtcDateTime::parse(raw.toString()))
            return QVariant::fromValue(*parsed);
        return {};
    case ColumnType::String:
    case ColumnType::Text:
        return raw.toString();
    }
    return {};
}

QVariantList Session::readValues(const Table &table, const QSqlQuery &query) const
{
    QVariantList row;
    row.reserve(table.columns.size());
    for (int i = 0; i < table.columns.size(); ++i)
        row.append(readValue(table.columns[i], query.value(i)));
    return row;
}

void Session::readRows(const Table &table, const QString &whereSql, const QVariantList &values,
                       const QList<OrderBy> &order, const std::function<void(QVariantList &&row)> &take)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(table), table.name);
    if (!whereSql.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereSql;
    if (!order.isEmpty()) {
        QStringList terms;
        for (const auto &o : order) {
            if (o.column.isEmpty()) {
                if (dialect() == Dialect::PostgreSQL)
                    terms << table.name + QStringLiteral(".ctid");
                continue;
            }
            Q_ASSERT(table.column(o.column));
            terms << table.name + QLatin1Char('.') + o.column
                    + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        if (!terms.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (dialect() == Dialect::SQLite && values.isEmpty()) {
        each_sqlite_row(m_engine.connection(), sql, [&](sqlite3_stmt *statement) {
            QVariantList row;
            row.reserve(table.columns.size());
            for (int i = 0; i < table.columns.size(); ++i)
                row.append(readValue(table.columns[i], sqlite_value(statement, i)));
            take(std::move(row));
            return true;
        });
        return;
    }
    QSqlQuery query = execute(sql, values);
    while (query.next())
        take(readValues(table, query));
    if (query.lastError().isValid())
        throw DatabaseError(sql_error_text(query.lastError()));
}

QList<QVariantList> Session::select_values(const Table &table, const QString &whereSql,
                                           const QVariantList &values, const QList<OrderBy> &order)
{
    QList<QVariantList> rows;
    readRows(table, whereSql, values, order, [&](QVariantList &&row) { rows.append(std::move(row)); });
    return rows;
}

QList<QVariantMap> Session::select_rows(const Table &table, const QString &whereSql,
                                        const QVariantList &values, const QList<OrderBy> &order)
{
    QList<QVariantMap> rows;
    readRows(table, whereSql, values, order, [&](QVariantList &&row) { rows.append(rowMap(table, row)); });
    return rows;
}

QVariantMap Session::rowMap(const Table &table, const QVariantList &row)
{
    QVariantMap map;
    for (int i = 0; i < table.columns.size(); ++i)
        map.insert(table.columns[i].name, row[i]);
    return map;
}

QString Session::searchCondition(const Table &table, const QStringList &columns, const QString &text,
                                 QVariantList &values) const
{
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    QStringList conditions;
    for (const auto &name : columns) {
        Q_ASSERT(table.column(name));
        const QString qualified = table.name + QLatin1Char('.') + name;
        // PostgreSQL's ILIKE follows the database's collation. SQLite's LIKE already
        // ignores the case of ASCII letters, the only ones its lower() folds, so it gives
        // the rows of lower(column) LIKE lower(pattern) at half the cost; the cast keeps
        // a BLOB value matching as its text does under lower(), as LIKE alone would skip it.
        conditions << (dialect() == Dialect::PostgreSQL ? QStringLiteral("%1 ILIKE ?").arg(qualified)
                                                        : QStringLiteral("CAST(%1 AS TEXT) LIKE ?").arg(qualified));
        values << pattern;
    }
    return conditions.join(QStringLiteral(" OR "));
}

QList<QVariantMap> Session::search_rows(const Table &table, const QStringList &columns,
                                        const QString &text, const QList<OrderBy> &order)
{
    QVariantList values;
    const QString where = searchCondition(table, columns, text, values);
    return select_rows(table, where, values, order);
}

QList<QVariantList> Session::search_values(const Table &table, const QStringList &columns,
                                           const QString &text, const QList<OrderBy> &order)
{
    QVariantList values;
    const QString where = searchCondition(table, columns, text, values);
    return select_values(table, where, values, order);
}

void Session::scan_sqlite_rows(const QString &sql, const Table &table, const QList<int> &positions,
                               const QStringList &textColumns,
                               const std::function<void(QVariantList &&values, QStringList &&texts)> &take,
                               const std::function<bool(const StoredRow &row)> &keep)
{
    // A searched column that is also read as a value holds the same text when it is one.
    QList<qsizetype> same_value;
    QList<int> text_positions;
    for (const QString &name : textColumns) {
        const int position = table.index_of(name);
        const ColumnType type = table.columns[position].type;
        same_value << (type == ColumnType::String || type == ColumnType::Text ? positions.indexOf(position) : -1);
        text_positions << position;
    }
    const QList<int> columns_stored = stored_columns(table, positions, textColumns);
    const int first_text = int(table.columns.size());
    const int rowid_column = first_text + int(textColumns.size());
    std::string stored;
    each_sqlite_row(m_engine.connection(), sql, [&](sqlite3_stmt *statement) {
        if (keep) {
            stored.clear(); // keeps its capacity
            for (const int column : columns_stored)
                append_stored_value(stored, statement, column);
            const QByteArrayView bytes(stored.data(), qsizetype(stored.size()));
            if (keep(StoredRow{sqlite3_column_int64(statement, rowid_column), bytes}))
                return true;
        }
        QVariantList values;
        values.reserve(positions.size());
        for (const int position : positions)
            values.append(readValue(table.columns[position], sqlite_value(statement, position)));
        QStringList texts;
        texts.reserve(textColumns.size());
        for (int i = 0; i < textColumns.size(); ++i) {
            const int column = first_text + i;
            const qsizetype slot = same_value[i];
            if (sqlite3_column_type(statement, column) == SQLITE_NULL)
                texts.append(QString());
            else if (slot >= 0 && sqlite3_column_type(statement, text_positions[i]) == SQLITE_TEXT)
                texts.append(values[slot].toString());
            else
                texts.append(sqlite_text(statement, column));
        }
        take(std::move(values), std::move(texts));
        return true;
    });
}

QList<int> Session::stored_columns(const Table &table, const QList<int> &positions, const QStringList &textColumns)
{
    // The columns whose values make what a caller keeps of a row: those read as values and
    // those searched (whose texts follow from their values), in table order.
    QList<int> columns = positions;
    for (const QString &name : textColumns)
        columns << table.index_of(name);
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

QString Session::scanSql(const Table &table, const QStringList &textColumns) const
{
    const bool postgres = dialect() == Dialect::PostgreSQL;
    QString sql = QStringLiteral("SELECT ") + selectList(table);
    for (const QString &name : textColumns) {
        Q_ASSERT(table.column(name));
        const QString qualified = table.name + QLatin1Char('.') + name;
        sql += postgres ? QStringLiteral(", lower(%1::text)").arg(qualified)
                        : QStringLiteral(", CAST(%1 AS TEXT)").arg(qualified);
    }
    if (postgres)
        sql += QStringLiteral(", %1.ctid").arg(table.name);
    else
        sql += QStringLiteral(", %1.rowid").arg(table.name);
    return sql + QStringLiteral(" FROM ") + table.name;
}

void Session::scan_rows(const Table &table, const QList<int> &positions, const QStringList &textColumns,
                        const std::function<void(QVariantList &&values, QStringList &&texts)> &take,
                        const std::function<bool(const StoredRow &row)> &keep)
{
    const QString sql = scanSql(table, textColumns);
    if (dialect() == Dialect::SQLite) {
        scan_sqlite_rows(sql, table, positions, textColumns, take, keep);
        return;
    }
    QSqlQuery query = execute(sql);
    const int first_text = int(table.columns.size());
    const int place = first_text + int(textColumns.size());
    QList<std::pair<QVariantList, QStringList>> held; // handed over sorted by place
    QList<quint64> places;
    while (query.next()) {
        QVariantList values;
        values.reserve(positions.size());
        for (const int position : positions)
            values.append(readValue(table.columns[position], query.value(position)));
        QStringList texts;
        texts.reserve(textColumns.size());
        for (int i = 0; i < textColumns.size(); ++i) {
            const QVariant text = query.value(first_text + i);
            texts.append(text.isNull() ? QString() : text.toString());
        }
        places.append(tuple_place(query.value(place).toString()));
        held.append({std::move(values), std::move(texts)});
    }
    if (query.lastError().isValid())
        throw DatabaseError(sql_error_text(query.lastError()));
    if (const auto order = place_order(places)) {
        for (const qsizetype i : *order)
            take(std::move(held[i].first), std::move(held[i].second));
    } else {
        for (auto &[values, texts] : held)
            take(std::move(values), std::move(texts));
    }
}

void Session::scan_rows_with_rowids(const Table &table, const QList<int> &positions,
                                    const QStringList &textColumns, const QList<qint64> &rowids,
                                    const std::function<void(QVariantList &&values, QStringList &&texts)> &take,
                                    const std::function<bool(const StoredRow &row)> &keep)
{
    Q_ASSERT(dialect() == Dialect::SQLite);
    if (rowids.isEmpty())
        return;
    // Numbers the program holds, not outside text: written into the statement, which
    // the scan's own reading runs unbound.
    QStringList listed;
    listed.reserve(rowids.size());
    for (const qint64 rowid : rowids)
        listed << QString::number(rowid);
    const QString sql = scanSql(table, textColumns)
        + QStringLiteral(" WHERE %1.rowid IN (%2)").arg(table.name, listed.join(QLatin1Char(',')));
    scan_sqlite_rows(sql, table, positions, textColumns, take, keep);
}

void Session::scan_stored_rows(const Table &table, const QList<int> &positions,
                               const std::function<bool(const StoredRow &row)> &take, StoredRows *keep_in)
{
    Q_ASSERT(dialect() == Dialect::SQLite);
    QStringList columns;
    for (const int position : positions)
        columns << table.name + QLatin1Char('.') + table.columns[position].name;
    columns << table.name + QStringLiteral(".rowid");
    // NOT INDEXED: the table's own order, as scan_rows reads it, also where an index would
    // hold every column asked for.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(columns.join(QStringLiteral(", ")), table.name);
    const int rowid_column = int(positions.size());
    // Kept rows are written straight into the caller's buffer: one copy of each row, not two.
    std::string scratch;
    std::string &stored = keep_in ? keep_in->bytes : scratch;
    each_sqlite_row(m_engine.connection(), sql, [&](sqlite3_stmt *statement) {
        if (!keep_in)
            stored.clear(); // keeps its capacity
        const std::size_t start = stored.size();
        for (int column = 0; column < rowid_column; ++column)
            append_stored_value(stored, statement, column);
        const qint64 rowid = sqlite3_column_int64(statement, rowid_column);
        if (keep_in) {
            keep_in->starts.push_back(qsizetype(stored.size()));
            keep_in->rowids.push_back(rowid);
        }
        return take(StoredRow{rowid, QByteArrayView(stored.data() + start, qsizetype(stored.size() - start))});
    });
}

void StoredRows::append(const StoredRow &row)
{
    bytes.append(row.bytes.data(), std::size_t(row.bytes.size()));
    starts.push_back(qsizetype(bytes.size()));
    rowids.push_back(row.rowid);
}

void StoredRows::replace(std::size_t at, QByteArrayView row)
{
    const qsizetype delta = row.size() - (starts[at + 1] - starts[at]);
    bytes.replace(std::size_t(starts[at]), std::size_t(starts[at + 1] - starts[at]), row.data(),
                  std::size_t(row.size()));
    if (delta != 0) {
        for (std::size_t later = at + 1; later < starts.size(); ++later)
            starts[later] += delta;
    }
}

void StoredRows::reserve_like(const StoredRows &other)
{
    bytes.reserve(other.bytes.size());
    starts.reserve(other.starts.size());
    rowids.reserve(other.rowids.size());
}

StoredValue stored_value(QByteArrayView row, int index)
{
    // Walks the values as append_stored_value wrote them.
    qsizetype at = 0;
    for (int i = 0;; ++i) {
        Q_ASSERT(at < row.size());
        const auto type = StoredValue::Type(row[at++]);
        qsizetype length = 0;
        if (type == StoredValue::Integer || type == StoredValue::Float) {
            length = 8;
        } else if (type == StoredValue::Text || type == StoredValue::Blob) {
            qint32 bytes = 0;
            std::memcpy(&bytes, row.data() + at, sizeof bytes);
            at += qsizetype(sizeof bytes);
            length = bytes;
        }
        if (i == index)
            return {type, row.sliced(at, length)};
        at += length;
    }
}

QString Session::lower_on_server(const QString &text)
{
    QSqlQuery query = execute(QStringLiteral("SELECT lower(CAST(? AS text))"), {text});
    if (!query.next())
        throw DatabaseError(sql_error_text(query.lastError()));
    return query.value(0).toString();
}

QList<qint64> Session::ordered_ids(const Table &table, const QList<OrderBy> &order)
{
    QStringList terms;
    for (const auto &o : order) {
        if (o.column.isEmpty()) // table_order(): the scan's own order, as the search has it
            continue;
        Q_ASSERT(table.column(o.column));
        terms << table.name + QLatin1Char('.') + o.column + (o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    QString sql = QStringLiteral("SELECT %1.id FROM %1").arg(table.name);
    if (!terms.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    QSqlQuery query = execute(sql);
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    if (query.lastError().isValid())
        throw DatabaseError(sql_error_text(query.lastError()));
    return ids;
}

ChangeStamp Session::change_stamp(const Table &table)
{
    ChangeStamp stamp;
    if (dialect() == Dialect::SQLite) {
        QSqlQuery query = execute(QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version), "
                                                 "(SELECT schema_version FROM pragma_schema_version), total_changes()"));
        if (!query.next())
            throw DatabaseError(sql_error_text(query.lastError()));
        stamp.data_version = query.value(0).toLongLong();
        stamp.schema_version = query.value(1).toLongLong();
        stamp.other_changes = query.value(2).toLongLong() - m_engine.tracked_changes();
    } else {
        QSqlQuery query = execute(QStringLiteral("SELECT txid_current_snapshot()::text"));
        if (!query.next())
            throw DatabaseError(sql_error_text(query.lastError()));
        stamp.server_snapshot = without_own_transactions(query.value(0).toString(), m_engine.own_transactions());
    }
    stamp.local_serial = m_engine.local_serial();
    stamp.table_writes = m_engine.write_serial(table.name);
    stamp.untracked_writes = m_engine.untracked_writes();
    return stamp;
}

QList<QVariantList> Session::search_values_in_table_order(const Table &table, const QStringList &columns,
                                                          const QString &text)
{
    if (dialect() != Dialect::PostgreSQL)
        return search_values(table, columns, text);
    QVariantList values;
    const QString where = searchCondition(table, columns, text, values);
    // Sorted here rather than by the server: the rows mostly come in this order already
    // (a sequential scan, or an index scan of a table without updated rows), and a server
    // sort of a hundred thousand whole rows spills to disk and doubles the time.
    QSqlQuery query = execute(QStringLiteral("SELECT %1, %2.ctid FROM %2 WHERE %3")
                                  .arg(selectList(table), table.name, where),
                              values);
    const int place = int(table.columns.size());
    QList<QVariantList> rows;
    QList<quint64> places;
    while (query.next()) {
        rows.append(readValues(table, query));
        places.append(tuple_place(query.value(place).toString()));
    }
    if (query.lastError().isValid())
        throw DatabaseError(sql_error_text(query.lastError()));
    const auto order = place_order(places);
    if (!order)
        return rows;
    QList<QVariantList> sorted;
    sorted.reserve(rows.size());
    for (const qsizetype i : *order)
        sorted.append(std::move(rows[i]));
    return sorted;
}

std::optional<QVariantMap> Session::get_row(const Table &table, qint64 id)
{
    const auto rows = select_rows(table, table.name + QStringLiteral(".id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QSqlQuery Session::write(const Table &table, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values, true);
    // SQLite's count of the rows the statement changed, as total_changes() counts them.
    m_engine.note_write(table.name, dialect() == Dialect::SQLite ? query.numRowsAffected() : 0);
    return query;
}

QVariant Session::toStored(const Column &column, const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (column.type == ColumnType::DateTime)
        return value.value<UtcDateTime>().toStorageText();
    if (column.type == ColumnType::Boolean && dialect() == Dialect::SQLite)
        return value.toBool() ? 1 : 0;
    return value;
}

QStringList Session::insertColumns(const Table &table)
{
    QStringList names;
    for (const auto &column : table.columns) {
        if (column.type != ColumnType::PrimaryKey)
            names << column.name;
    }
    return names;
}

void Session::appendInsertValues(const Table &table, const QVariantMap &values, QVariantList &bound) const
{
    for (const auto &column : table.columns) {
        if (column.type == ColumnType::PrimaryKey)
            continue;
        QVariant value = values.value(column.name);
        if (value.isNull() || !value.isValid()) {
            switch (column.insertDefault) {
            case ColumnDefault::None:
                break;
            case ColumnDefault::True:
                value = true;
                break;
            case ColumnDefault::Zero:
                value = 0;
                break;
            case ColumnDefault::Now:
                value = QVariant::fromValue(UtcDateTime::now());
                break;
            }
        }
        bound << toStored(column, value);
    }
}

qint64 Session::insert_row(const Table &table, QVariantMap values)
{
    const QStringList names = insertColumns(table);
    QVariantList bound;
    appendInsertValues(table, values, bound);
    const QStringList marks(names.size(), QStringLiteral("?"));
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (dialect() == Dialect::PostgreSQL)
        sql += QStringLiteral(" RETURNING id");
    QSqlQuery query = write(table, sql, bound);
    if (dialect() == Dialect::PostgreSQL) {
        if (!query.next())
            throw DatabaseError(sql_error_text(query.lastError()));
        return query.value(0).toLongLong();
    }
    return query.lastInsertId().toLongLong();
}

void Session::insert_rows(const Table &table, const QList<QVariantMap> &rows, int rowsPerStatement)
{
    const QStringList names = insertColumns(table);
    const QString rowMarks =
        QStringLiteral("(%1)").arg(QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (qsizetype start = 0; start < rows.size(); start += rowsPerStatement) {
        const qsizetype end = qMin(rows.size(), start + rowsPerStatement);
        QVariantList bound;
        for (qsizetype i = start; i < end; ++i)
            appendInsertValues(table, rows[i], bound);
        write(table,
              QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                  .arg(table.name, names.join(QStringLiteral(", ")),
                       QStringList(end - start, rowMarks).join(QStringLiteral(", "))),
              bound);
    }
}

void Session::update_row(const Table &table, qint64 id, QVariantMap values)
{
    QStringList assignments;
    QVariantList bound;
    for (const auto &column : table.columns) {
        if (column.type == ColumnType::PrimaryKey)
            continue;
        QVariant value = values.value(column.name);
        if (column.nowOnUpdate && (value.isNull() || !value.isValid()))
            value = QVariant::fromValue(UtcDateTime::now());
        if (!values.contains(column.name) && !column.nowOnUpdate)
            continue;
        assignments << column.name + QStringLiteral(" = ?");
        bound << toStored(column, value);
    }
    if (assignments.isEmpty())
        return;
    bound << id;
    write(table, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table.name, assignments.join(QStringLiteral(", "))),
          bound);
}

void Session::delete_row(const Table &table, qint64 id)
{
    write(table, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.name), {id});
}

void Session::commit()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase database = m_engine.connection();
    const bool ok = database.commit();
    if (!ok) {
        const QString message = sql_error_text(database.lastError());
        // PostgreSQL ends the transaction even when the commit fails; SQLite keeps it for
        // a rollback.
        if (dialect() == Dialect::PostgreSQL)
            m_inTransaction = false;
        throw DatabaseError(message);
    }
    m_inTransaction = false;
}

void Session::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_engine.note_rollback();
    QSqlDatabase database = m_engine.connection();
    if (!database.rollback())
        throw DatabaseError(sql_error_text(database.lastError()));
}
} // namespace caliora::db
