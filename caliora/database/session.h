#pragma once

// A unit of work over the engine's connection: the statements the program runs, with
// values bound, date-times and booleans in their stored forms, and commit and rollback.

#include "database/engine.h"
#include "database/errors.h"
#include "database/schema.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace caliora::db {

struct OrderBy
{
    QString column; // empty: table_order()
    bool descending = false;

    // As the last term: rows equal in the others come in the order of a sequential scan of
    // the table, their places in it, whatever plan the server picks (see
    // Session::search_values_in_table_order). Adds nothing on SQLite, where no index
    // serves the searches and so the plan does not change.
    static OrderBy table_order() { return {}; }
};

// What a connection reads of one table has not changed between two equal stamps of it.
// On SQLite: no other connection committed (PRAGMA data_version), the schema did not change
// (schema_version), and this connection changed no rows but through its sessions' writes by
// table (total_changes() less those writes' rows). On PostgreSQL: the server's snapshot
// (txid_current_snapshot()) is the same, so no transaction that could write began or ended
// anywhere on the server. On both: the sessions wrote nothing to this table and ran no
// write without a table, and the connection rolled nothing back and was not opened again
// (Engine::local_serial). So saving a note on SQLite leaves what was read of the reference
// tables current.
struct ChangeStamp
{
    qint64 data_version = -1;
    qint64 schema_version = -1;
    qint64 other_changes = -1;
    QString server_snapshot;
    quint64 local_serial = 0;
    quint64 table_writes = 0;
    quint64 untracked_writes = 0;

    friend bool operator==(const ChangeStamp &, const ChangeStamp &) = default;
};

// A row of a table scan as SQLite stores it (Session::scan_rows): its rowid and, for each
// column read from it, the value's type and bytes. Two scans give the same bytes for a row
// exactly when the values read from it are the same, so a caller that kept the bytes with
// what it made of the row can tell, without converting anything, that the row is unchanged.
struct StoredRow
{
    qint64 rowid = 0;
    QByteArrayView bytes;
};

// Rows as stored (StoredRow), end to end in one buffer in the order read, with their
// rowids: what a caller keeps of a table to tell, at its next read, which rows changed.
struct StoredRows
{
    std::string bytes;
    std::vector<qsizetype> starts{0}; // row i's bytes run from starts[i] to starts[i + 1]
    std::vector<qint64> rowids;

    std::size_t size() const { return rowids.size(); }
    QByteArrayView row(std::size_t i) const { return QByteArrayView(bytes.data() + starts[i], starts[i + 1] - starts[i]); }
    void append(const StoredRow &row);
    // Row i's bytes become `row`; the rows after it move, in place.
    void replace(std::size_t i, QByteArrayView row);
    // Room for as many rows and bytes as `other` holds.
    void reserve_like(const StoredRows &other);
};

// One value of a row as stored: SQLite's storage class (its own codes) and its bytes (a
// number's eight as held in memory, a text's in the database's encoding, a blob's as they
// are; none for a null).
struct StoredValue
{
    enum Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };
    Type type = Null;
    QByteArrayView bytes;
};
// The value at `index` of the columns read into a StoredRow's bytes, in the order read.
StoredValue stored_value(QByteArrayView row, int index);

// No autocommit for writes: changes reach the database at commit(). The transaction begins
// with the first write, on both databases; a read with no write pending runs on its own.
// So reads between user actions hold no lock (other processes can write to the SQLite
// file, and change the tables on the server, while the program is open), and a read that
// fails leaves nothing behind: PostgreSQL refuses every statement after a failed one until
// the transaction ends, which would otherwise make the user's next save fail. Reads never
// roll back, so a failed read cannot undo a write in progress; a statement that fails
// inside a write's transaction fails that write, which its caller rolls back whole.
class Session
{
public:
    explicit Session(Engine &engine);
    ~Session(); // rolls back what was not committed
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Engine &engine() { return m_engine; }
    Dialect dialect() const { return m_engine.dialect(); }
    bool in_transaction() const { return m_inTransaction; }

    qint64 count(const Table &table);
    // Whether `table` holds a row: its first row, read by the statement that every read of
    // whole rows starts from, so a table or column that such a read cannot find fails here
    // the same way and with the same error.
    bool has_rows(const Table &table);

    // Whole rows, as column name -> value; date-times as UtcDateTime, booleans as bool.
    QList<QVariantMap> select_rows(const Table &table, const QString &whereSql = {},
                                   const QVariantList &values = {},
                                   const QList<OrderBy> &order = {});
    // Rows in which at least one of `columns` contains `text`, ignoring case. "%" and "_"
    // in the text act as wildcards; the text is always bound, never pasted into SQL.
    QList<QVariantMap> search_rows(const Table &table, const QStringList &columns,
                                   const QString &text, const QList<OrderBy> &order = {});
    // The same rows with their values in the order of table.columns (see Table::index_of):
    // no column names per row, for readers of large results.
    QList<QVariantList> select_values(const Table &table, const QString &whereSql = {},
                                      const QVariantList &values = {},
                                      const QList<OrderBy> &order = {});
    QList<QVariantList> search_values(const Table &table, const QStringList &columns,
                                      const QString &text, const QList<OrderBy> &order = {});
    // search_values in the order of a sequential scan of the table, by the rows' places in
    // it, whatever plan the server picks. PostgreSQL gives the rows of an index scan
    // (the optional trigram indexes, database/search_indexes.h) in another order where a
    // row was updated in place, as an index names such a row by its first place. SQLite's
    // search always scans the table, so there this is search_values.
    QList<QVariantList> search_values_in_table_order(const Table &table, const QStringList &columns,
                                                     const QString &text);
    std::optional<QVariantMap> get_row(const Table &table, qint64 id);

    // Every row of `table`, read as a search reads it but without its condition: the whole
    // row is selected, so a table that lacks a column fails as the search would, and the rows
    // come in the order the search gives them (SQLite's table scan; PostgreSQL's rows by
    // their places, as search_values_in_table_order). `take` gets, per row, the values of the
    // columns at `positions` (converted as select_values converts them) and, for each of
    // `textColumns`, the text that the search compares: CAST(column AS TEXT) on SQLite, which
    // LIKE compares; lower(column::text) on PostgreSQL, which ILIKE compares; a null string
    // for a missing value.
    //
    // On SQLite `keep`, when given, first gets each row as stored (StoredRow): when it
    // returns true, the caller holds that row already and `take` is not called for it, so an
    // unchanged row costs no conversion. On PostgreSQL it is not called.
    void scan_rows(const Table &table, const QList<int> &positions, const QStringList &textColumns,
                   const std::function<void(QVariantList &&values, QStringList &&texts)> &take,
                   const std::function<bool(const StoredRow &row)> &keep = {});
    // SQLite: the rows of `table` with these rowids (in no set order), read as scan_rows()
    // reads them, `keep` first: for a caller that holds the others.
    void scan_rows_with_rowids(const Table &table, const QList<int> &positions, const QStringList &textColumns,
                               const QList<qint64> &rowids,
                               const std::function<void(QVariantList &&values, QStringList &&texts)> &take,
                               const std::function<bool(const StoredRow &row)> &keep);
    // SQLite: every row of `table` as stored (StoredRow), its values of the columns at
    // `positions`, in the order of a table scan, until `take` returns false; nothing is
    // converted. With `keep_in`, each row is also added there (the row `take` gets is the
    // one kept), for a caller that keeps them all. scan_rows() stores the columns that
    // stored_columns() names.
    void scan_stored_rows(const Table &table, const QList<int> &positions,
                          const std::function<bool(const StoredRow &row)> &take, StoredRows *keep_in = nullptr);
    static QList<int> stored_columns(const Table &table, const QList<int> &positions, const QStringList &textColumns);
    // PostgreSQL's lower() of the text, by the database's character rules: how ILIKE
    // lower-cases the pattern it is given.
    QString lower_on_server(const QString &text);
    // The ids of every row of `table` in the order `order` gives them.
    QList<qint64> ordered_ids(const Table &table, const QList<OrderBy> &order);
    // The stamp of what this connection reads of `table` now: one statement, which begins
    // no transaction.
    ChangeStamp change_stamp(const Table &table);

    // Writes; each applies the program-side defaults and returns or takes the id.
    qint64 insert_row(const Table &table, QVariantMap values);
    // Inserts the rows in order, `rowsPerStatement` of them per INSERT, with the same
    // defaults and stored forms as insert_row; their ids are not read back.
    void insert_rows(const Table &table, const QList<QVariantMap> &rows, int rowsPerStatement);
    void update_row(const Table &table, qint64 id, QVariantMap values);
    void delete_row(const Table &table, qint64 id);

    // The same for record types (database/records.h).
    template<class R> QList<R> all(const QList<OrderBy> &order = {}) { return records<R>({}, {}, order); }
    template<class R>
    QList<R> search(const QStringList &columns, const QString &text, const QList<OrderBy> &order = {})
    {
        QVariantList values;
        const QString where = searchCondition(R::table(), columns, text, values);
        return records<R>(where, values, order);
    }
    template<class R> std::optional<R> get(qint64 id)
    {
        const QList<R> found = records<R>(R::table().name + QStringLiteral(".id = ?"), {id}, {});
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }
    // Inserts the record and reads back its id and the defaults the program gave it.
    template<class R> void add(R &record)
    {
        const qint64 newId = insert_row(R::table(), record.toValues());
        record = *get<R>(newId);
    }
    template<class R> void update(R &record)
    {
        update_row(R::table(), record.id.value(), record.toValues());
        record = *get<R>(*record.id);
    }
    template<class R> void remove(const R &record) { delete_row(R::table(), record.id.value()); }

    void commit();
    void rollback();

    // Runs one statement with bound values. Throws DatabaseError on failure. A write here
    // names no table, so it makes every table's change stamp differ.
    QSqlQuery execute(const QString &sql, const QVariantList &values = {}, bool isWrite = false);

private:
    // Each row becomes a record as it is read, so no list of rows is held beside the records.
    template<class R> QList<R> records(const QString &whereSql, const QVariantList &values, const QList<OrderBy> &order)
    {
        QList<R> list;
        readRows(R::table(), whereSql, values, order, [&](QVariantList &&row) { list.append(R::fromRow(row)); });
        return list;
    }
    static QVariantMap rowMap(const Table &table, const QVariantList &row);
    QString selectList(const Table &table) const;
    // The statement of scan_rows(): every column, the searched texts, the row's place.
    QString scanSql(const Table &table, const QStringList &textColumns) const;
    static QVariant readValue(const Column &column, const QVariant &raw);
    QVariantList readValues(const Table &table, const QSqlQuery &query) const;
    // Runs the SELECT of whole rows and hands each row, as values by column position, to `take`.
    void readRows(const Table &table, const QString &whereSql, const QVariantList &values,
                  const QList<OrderBy> &order, const std::function<void(QVariantList &&row)> &take);
    QString searchCondition(const Table &table, const QStringList &columns, const QString &text,
                            QVariantList &values) const;
    QVariant toStored(const Column &column, const QVariant &value) const;
    // Runs a write to `table` and counts it for change_stamp().
    QSqlQuery write(const Table &table, const QString &sql, const QVariantList &values);
    QSqlQuery run(const QString &sql, const QVariantList &values, bool isWrite);
    void scan_sqlite_rows(const QString &sql, const Table &table, const QList<int> &positions,
                          const QStringList &textColumns,
                          const std::function<void(QVariantList &&values, QStringList &&texts)> &take,
                          const std::function<bool(const StoredRow &row)> &keep);
    static QStringList insertColumns(const Table &table);
    // The stored values of one row to insert, defaults applied, in the order of insertColumns.
    void appendInsertValues(const Table &table, const QVariantMap &values, QVariantList &bound) const;

    Engine &m_engine;
    bool m_inTransaction = false;
};

} // namespace caliora::db
