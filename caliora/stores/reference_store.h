#pragma once

// Reads of the reference tables for the pages that browse them: the five searches of the
// Health Tools page, the normal values search, the abbreviation and dictionary lists,
// lookups by key and the dashboard's counts. Each call works on one table and hands back
// records or light rows, or the error as a value; nothing here knows a widget.
//
// The Health Tools searches are answered from a copy of each searched table, read once: the
// shown columns and the searched columns' texts, matched in memory by the database's own
// rule (stores/like_match.h): SQLite's LIKE; PostgreSQL's ILIKE, with texts and pattern
// lower-cased by the server. A copy serves only while the table's change stamp
// (db::ChangeStamp) is what it was when the copy was read; otherwise the table is read
// again. So every answer is the query's answer at that moment, rows and order included.
// All stores of one session share the copies. The normal values search does the same on
// SQLite and asks the server on PostgreSQL.

#include "database/records.h"
#include "database/search_indexes.h"
#include "stores/store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace caliora::stores {

// The five kinds of record that the Health Tools page searches at once, in its tab order.
enum class HealthDomain { Diseases, Icd10Codes, Drugs, Antidotes, NormalValues };

// One row of a search: the record's key and the values of the fields asked for, in the
// order asked; a missing value is a null variant.
struct ReferenceRow
{
    qint64 id = 0;
    QVariantList values;
};

// The history of one copy's rows (TableCopy): the rows each change in place replaced, in
// order, shared by every answer drawn from the copy, so that what a caller derived from an
// earlier answer's rows can be kept for the rows that stayed.
struct RowsHistory
{
    QList<QList<qsizetype>> replaced; // [version] = the rows replaced in going to version + 1
};

// The rows of one search, in the order the query gives them: positions in the store's copy
// of the table, so a large answer copies no rows. Cheap to copy; it keeps the rows it
// refers to while it lives.
class ReferenceRows
{
public:
    qsizetype size() const { return m_shown.size(); }
    bool isEmpty() const { return m_shown.isEmpty(); }
    qint64 id(qsizetype row) const { return m_rows[m_shown[row]].id; }
    // The value of the `field`th of the fields asked for.
    const QVariant &value(qsizetype row, qsizetype field) const
    {
        return m_rows[m_shown[row]].values[m_slots[field]];
    }
    // The row as its key and the values of the fields asked for, in that order.
    ReferenceRow at(qsizetype row) const;

    // Where a row sits in the rows the answer was drawn from. Two answers drawn from the
    // same rows (same_source) hold the same values at the same source row, so what a caller
    // derives from a row's values can be kept by source row from one search to the next.
    qsizetype source_row(qsizetype row) const { return m_shown[row]; }
    qsizetype source_size() const { return m_rows.size(); }
    bool same_source(const ReferenceRows &other) const
    {
        return m_rows.constData() == other.m_rows.constData() && m_slots == other.m_slots;
    }
    // When `earlier` was drawn from an earlier version of the same copy, with the same
    // fields, the source rows that were replaced since (any row not named holds the same
    // values at the same source row); none otherwise.
    std::optional<QList<qsizetype>> replaced_since(const ReferenceRows &earlier) const
    {
        if (!m_history || m_history != earlier.m_history || m_slots != earlier.m_slots
            || earlier.m_version > m_version || earlier.source_size() != source_size())
            return std::nullopt;
        QList<qsizetype> rows;
        for (qsizetype version = earlier.m_version; version < m_version; ++version)
            rows += m_history->replaced[version];
        return rows;
    }

private:
    friend class ReferenceStore;
    QList<ReferenceRow> m_rows;
    QList<qsizetype> m_shown;
    QList<int> m_slots;
    std::shared_ptr<const RowsHistory> m_history; // none for rows read for this answer alone
    qsizetype m_version = 0;
};

struct TableCopies;

class ReferenceStore : public Store
{
public:
    explicit ReferenceStore(db::Session &session);
    ~ReferenceStore();

    static const db::Table &table_of(HealthDomain domain);
    // The columns in which search() looks for the text.
    static QStringList searched_columns(HealthDomain domain);
    // The columns in which normal_values() looks for the text.
    static QStringList normal_values_searched_columns();
    // Every column that a search of this store matches with ILIKE on PostgreSQL, each
    // once: the columns that the optional trigram indexes serve (database/search_indexes.h).
    static QList<db::SearchedColumn> server_searched_columns();

    // The rows of the domain's table in which at least one searched column contains
    // `text`, ignoring case: ILIKE on PostgreSQL, LIKE on SQLite (which folds ASCII letters
    // only). "%" and "_" in the text are wildcards; a missing value matches nothing. Rows
    // come in the order in which a sequential scan of the table returns them, also where
    // the server used an index. `fields` are column names of the table.
    Result<ReferenceRows> search(HealthDomain domain, const QString &text, const QStringList &fields);
    // The domain's record with that key, values by column name; none when it is gone.
    Result<std::optional<QVariantMap>> find_values(HealthDomain domain, qint64 id);

    // The normal ranges with `text` in their analyte, category, group or condition (the
    // rules of search()), ordered by category, then analyte: byte order with missing values
    // first on SQLite, the database's collation with missing values last on PostgreSQL,
    // where rows equal in both then come in table order (see search()).
    Result<QList<db::MedicalNormalRange>> normal_values(const QString &text);
    // Every abbreviation and every dictionary entry, in the order the database returns them.
    Result<QList<db::MedicalAbbreviation>> abbreviations();
    Result<QList<db::MedicalGerman>> german_terms();

    // A reference record by key; none when it is gone.
    template<class R> Result<std::optional<R>> find(qint64 id)
    {
        return read([&] { return m_session.get<R>(id); });
    }

    Result<qint64> count(const db::Table &table);

private:
    std::shared_ptr<TableCopies> m_copies;
    // PostgreSQL: the last search pattern and the server's lower-casing of it, which the five
    // Health Tools searches of one keystroke share (lower() depends on the database alone).
    std::optional<std::pair<QString, QString>> m_lowered;
};

} // namespace caliora::stores
