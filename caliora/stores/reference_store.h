#pragma once

// Reads of the reference tables for the pages that browse them: the five searches of the
// Health Tools page, the normal values search, the abbreviation and dictionary lists,
// lookups by key and the dashboard's counts. Each call works on one table and hands back
// records or light rows, or the error as a value; nothing here knows a widget.

#include "database/records.h"
#include "database/search_indexes.h"
#include "stores/store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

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

class ReferenceStore : public Store
{
public:
    explicit ReferenceStore(db::Session &session);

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
    Result<QList<ReferenceRow>> search(HealthDomain domain, const QString &text, const QStringList &fields);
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
};

} // namespace caliora::stores
