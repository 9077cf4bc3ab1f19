/*
 * Creates and drops PostgreSQL GIN trigram indexes by running DDL on the engine's connection. Each
 * public call that touches the server first passes the dialect check, and the two that change
 * indexes then do their DDL inside one transaction helper, which turns any exception into a
 * rollback. What already exists is read from the system catalog and matched by name alone, so the
 * naming function is the link between creating an index and finding it again. Failed statements
 * come back as error values, which lets the callers pick a message by SQLSTATE before they throw.
 */
#include "database/search_indexes.h"

#include "database/data_store.h"
#include "database/errors.h"
#include "database/records.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace caliora::db {

namespace {

// Goes into SQL both as a quoted string and, in CREATE EXTENSION, as a bare identifier, so it must
// stay a plain lower-case name.
const QString kExtension = QStringLiteral("pg_trgm");

// SQLSTATEs the messages below explain.
const QString kInsufficientPrivilege = QStringLiteral("42501");
const QString kLockNotAvailable = QStringLiteral("55P03");

// How long DROP INDEX waits for the tables. While it waits, every other reader of the
// table waits behind it, so the clinicians' searches would stall for as long.
const QString kDropLockTimeout = QStringLiteral("3s");

// Runs one statement as it is: DDL cannot go through PostgreSQL's prepared statements.
// Every statement here is made of names from the program's own tables, never of input.
std::optional<QSqlError> tryExec(QSqlDatabase &database, const QString &sql, QSqlQuery *result = nullptr)
{
    // The error is returned rather than thrown so that a caller can look at its SQLSTATE first.
    // `result` is assigned only on success; after a failure it keeps what it held.
    QSqlQuery query(database);
    if (!query.exec(sql))
        return query.lastError();
    if (result)
        *result = std::move(query);
    return std::nullopt;
}

// For statements whose failure needs no explanation of its own: the server's text becomes the
// DatabaseError.
QSqlQuery exec(QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query(database);
    if (const auto error = tryExec(database, sql, &query))
        throw DatabaseError(sql_error_text(*error));
    return query;
}

// No row and a NULL both give an empty string. extensionSchema() relies on the first: an extension
// that is not installed has no row in pg_extension.
QString firstValue(QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query = exec(database, sql);
    return query.next() ? query.value(0).toString() : QString();
}

// QSqlDatabase is a handle, so the copies made here and in extension_state() refer to one
// connection, and a transaction begun through one covers statements run through another.
QSqlDatabase postgresConnection(Engine &engine)
{
    if (engine.dialect() != Dialect::PostgreSQL)
        throw DatabaseError(QStringLiteral("trigram search indexes are for PostgreSQL only"));
    return engine.connection();
}

// The names of the trigram indexes that exist in the schema of the tables.
QStringList existingSearchIndexes(QSqlDatabase &database)
{
    // In LIKE a bare underscore matches any character; the backslash makes it literal, so "trgm_x"
    // is listed and "trgmax" is not. The relkind 'i' leaves out tables, sequences and other
    // relations, which share pg_class.
    QSqlQuery query = exec(database, QStringLiteral("SELECT c.relname FROM pg_class c "
                                                    "WHERE c.relkind = 'i' AND c.relnamespace = current_schema()::regnamespace "
                                                    "AND c.relname LIKE 'trgm\\_%'"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The extension's schema, quoted for SQL, or empty when it is not installed.
QString extensionSchema(QSqlDatabase &database)
{
    return firstValue(database, QStringLiteral("SELECT quote_ident(n.nspname) FROM pg_extension e "
                                               "JOIN pg_namespace n ON n.oid = e.extnamespace "
                                               "WHERE e.extname = '%1'")
                                    .arg(kExtension));
}

// Runs `work` in one transaction on the connection; rolls back when it throws.
template<class Work> void inTransaction(QSqlDatabase &database, Work &&work)
{
    // Without a transaction each DDL statement would commit by itself, and a later failure could
    // not undo the earlier ones.
    if (!database.transaction())
        throw DatabaseError(sql_error_text(database.lastError()));
    try {
        work();
        // The commit stands inside the try so that its failure takes the same path as a failure of
        // the work.
        if (!database.commit())
            throw DatabaseError(sql_error_text(database.lastError()));
    } catch (...) {
        // The rollback's own result is ignored: the caller gets the error that caused it.
        database.rollback();
        throw;
    }
}

} // namespace

// Table "a" and column "b" give "trgm_a_b". The prefix must agree with the pattern in
// existingSearchIndexes(); if the two part, existing indexes are neither recognised nor dropped.
// The name goes into the DDL unquoted, where PostgreSQL folds it to lower case, so table and
// column names must be lower case to match the catalog.
QString search_index_name(const Table &table, const QString &column)
{
    return QStringLiteral("trgm_%1_%2").arg(table.name, column);
}

ExtensionState extension_state(Engine &engine, const QString &extension)
{
    QSqlDatabase database = postgresConnection(engine);
    QSqlQuery query(database);
    if (!query.prepare(QStringLiteral("SELECT installed_version IS NOT NULL FROM pg_available_extensions "
                                      "WHERE name = ?")))
        throw DatabaseError(sql_error_text(query.lastError()));
    query.addBindValue(extension);
    if (!query.exec())
        throw DatabaseError(sql_error_text(query.lastError()));
    // The view has one row for each extension the server offers, with a NULL installed_version
    // until this database has it. No row therefore means Missing, and false means Available.
    if (!query.next())
        return ExtensionState::Missing;
    return query.value(0).toBool() ? ExtensionState::Installed : ExtensionState::Available;
}

SearchIndexChange create_search_indexes(Engine &engine, const QList<SearchedColumn> &columns)
{
    QSqlDatabase database = postgresConnection(engine);
    // Checked before the tables are created, so that a server without the extension is left as it
    // was.
    if (extension_state(engine, kExtension) == ExtensionState::Missing)
        throw DatabaseError(QStringLiteral("the PostgreSQL server offers no extension %1, which the trigram indexes "
                                           "need; it is part of PostgreSQL's contributed modules (on Debian in "
                                           "the server package postgresql-NN itself, on other systems often in "
                                           "a package postgresql-contrib); nothing was changed")
                                .arg(kExtension));
    create_missing_tables(engine);
    // Both names are read ahead of the transaction because the messages below need them after a
    // statement has failed, when PostgreSQL refuses further queries until the rollback.
    const QString role = firstValue(database, QStringLiteral("SELECT current_user"));
    const QString databaseName = firstValue(database, QStringLiteral("SELECT current_database()"));

    // Filled inside the transaction but returned only after the commit; a throw discards it, so a
    // caller never sees indexes that were rolled back.
    SearchIndexChange change;
    inTransaction(database, [&] {
        QString schema = extensionSchema(database);
        if (schema.isEmpty()) {
            if (const auto error = tryExec(database, QStringLiteral("CREATE EXTENSION IF NOT EXISTS %1").arg(kExtension))) {
                if (error->nativeErrorCode() == kInsufficientPrivilege)
                    throw DatabaseError(
                        QStringLiteral("the role %1 may not create the extension %2 (%3); the owner of the "
                                       "database or a superuser can, with CREATE EXTENSION %2; in the "
                                       "database %4, and this command then needs no such right; nothing "
                                       "was changed")
                            .arg(role, kExtension, sql_error_text(*error), databaseName));
                // The multi-argument arg() fills all places in one pass, so a percent sign in the
                // server's text is not taken for a placeholder.
                throw DatabaseError(QStringLiteral("cannot create the extension %1: %2; nothing was changed")
                                        .arg(kExtension, sql_error_text(*error)));
            }
            change.extensionCreated = true;
            // Asked again because the server chose the schema; the connection sees its own
            // uncommitted extension.
            schema = extensionSchema(database);
        }
        // The operator class lives in the extension's schema, which need not be on the
        // search path.
        const QString operatorClass = schema + QStringLiteral(".gin_trgm_ops");
        // Read once and not extended in the loop: a column given twice would reach CREATE INDEX
        // twice, and the second would fail and undo the whole run.
        const QStringList existing = existingSearchIndexes(database);
        for (const SearchedColumn &searched : columns) {
            const QString name = search_index_name(*searched.table, searched.column);
            if (existing.contains(name)) {
                change.unchanged << name;
                continue;
            }
            Q_ASSERT(searched.table->column(searched.column));
            // With the extension in "public", table "a" and column "b" this reads: CREATE INDEX
            // trgm_a_b ON a USING gin (b public.gin_trgm_ops). The schema is already quoted by
            // quote_ident.
            const QString sql = QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 %4)")
                                    .arg(name, searched.table->name, searched.column, operatorClass);
            if (const auto error = tryExec(database, sql)) {
                if (error->nativeErrorCode() == kInsufficientPrivilege)
                    throw DatabaseError(QStringLiteral("the role %1 may not add indexes to the table %2 (%3); the "
                                                       "role that owns the tables, the one that created them, can; "
                                                       "nothing was changed")
                                            .arg(role, searched.table->name, sql_error_text(*error)));
                throw DatabaseError(QStringLiteral("cannot create the index %1: %2; nothing was changed")
                                        .arg(name, sql_error_text(*error)));
            }
            change.changed << name;
        }
    });
    return change;
}

SearchIndexChange drop_search_indexes(Engine &engine)
{
    QSqlDatabase database = postgresConnection(engine);
    const QString role = firstValue(database, QStringLiteral("SELECT current_user"));
    SearchIndexChange change;
    inTransaction(database, [&] {
        // SET LOCAL ends with the transaction, so it must come after its start and leaves the
        // connection's usual timeout in place afterwards. The limit holds for each wait for a
        // lock, not for the loop as a whole.
        exec(database, QStringLiteral("SET LOCAL lock_timeout = '%1'").arg(kDropLockTimeout));
        const QStringList existing = existingSearchIndexes(database);
        // Goes through the program's own tables rather than the list from the catalog, so an index
        // that merely shares the prefix stays, and the table's name is at hand for the messages.
        for (const Table *table : all_tables()) {
            for (const Column &column : table->columns) {
                const QString name = search_index_name(*table, column.name);
                if (!existing.contains(name))
                    continue;
                const auto error = tryExec(database, QStringLiteral("DROP INDEX %1").arg(name));
                if (!error) {
                    change.changed << name;
                    continue;
                }
                // The lock timeout arrives as this SQLSTATE. Throwing here also brings back
                // indexes dropped earlier in the loop, through the rollback in inTransaction().
                if (error->nativeErrorCode() == kLockNotAvailable)
                    throw DatabaseError(QStringLiteral("the table %1 is in use: another connection has a "
                                                       "transaction open on it (a refresh or an import in "
                                                       "progress, or a session of a database client), and "
                                                       "dropping an index must wait for it to end; run this "
                                                       "again once it has; nothing was changed")
                                            .arg(table->name));
                if (error->nativeErrorCode() == kInsufficientPrivilege)
                    throw DatabaseError(QStringLiteral("the role %1 may not drop the index %2 (%3); the role that "
                                                       "owns the tables can; nothing was changed")
                                            .arg(role, name, sql_error_text(*error)));
                throw DatabaseError(QStringLiteral("cannot drop the index %1: %2; nothing was changed")
                                        .arg(name, sql_error_text(*error)));
            }
        }
    });
    return change;
}

} // namespace caliora::db
