#pragma once

// The stores answer searches of whole tables from copies read once: the values of the
// columns they show and the texts of the columns they search, as the database's search
// compares them (stores/like_match.h). A copy is used only while the table's change stamp
// (db::ChangeStamp) is what it was when the copy was read; otherwise the table is read
// again, so an answer from a copy is the query's answer at that moment. Every store of one
// session shares the copies: the Health Tools searches and the quick search read a table
// once between them.

#include "database/session.h"
#include "stores/like_match.h"
#include "stores/reference_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace caliora::stores {

// One table as it was read at one change stamp.
struct TableCopy
{
    db::ChangeStamp stamp;
    QList<int> columns;       // positions in the table of the values each row holds, ascending
    QStringList searched;     // the columns whose texts `texts` holds, in this order
    QList<ReferenceRow> rows; // in the order of the table scan: SQLite's rowid order, the ids'
    std::vector<FoldedTexts> texts;
    // The rows replaced in place since the copy was read (a new copy starts a new history).
    std::shared_ptr<RowsHistory> history = std::make_shared<RowsHistory>();
    // SQLite: each row as stored (db::StoredRow), end to end, and its rowid, so that reading
    // the table again after another program's commit converts only the rows that changed,
    // and keeps the copy whole when none did.
    db::StoredRows stored;
    // The normal ranges only, made when first asked for: row positions in the order of the
    // normal values search, and the rows as records.
    std::optional<QList<qsizetype>> ordered;
    // In the order of `ordered`, so that a search every row matches hands this very list.
    std::optional<QList<db::MedicalNormalRange>> records;
    // The last search of each set of columns. Whatever matches a needle also matches the
    // needle's beginning ("%ane%" implies "%an%", wildcards included), so a search for a
    // text that continues the last one needs to look at the last one's rows only: typing a
    // letter narrows a small answer instead of scanning the table again.
    struct LastSearch
    {
        QStringList columns;
        std::optional<QString> needle; // none before the first search
        QList<qsizetype> rows;
    };
    QList<LastSearch> last_searches;

    const FoldedTexts &texts_of(const QString &column) const
    {
        return texts[std::size_t(searched.indexOf(column))];
    }
    // Where the row's value of the table column at `position` sits in ReferenceRow::values.
    int slot_of(int position) const { return int(columns.indexOf(position)); }
};

// The copies of one session, by table name, shared by its stores.
struct TableCopies
{
    std::map<QString, TableCopy> tables;
    quint64 reads = 0; // tables read so far, for the tests

    static std::shared_ptr<TableCopies> of(const db::Session &session);
};

// The copy of `table` holding at least the values of `columns` (positions, the id's
// among them) and the texts of `searched`, read again when the connection may read other
// data than when it was read.
TableCopy &current_copy(db::Session &session, TableCopies &copies, const db::Table &table,
                        const QList<int> &columns, const QStringList &searched);

// The rows of `copy` whose texts of `columns` match `pattern`, the contains() pattern of
// `needle`, by position, in order.
QList<qsizetype> matching_rows(TableCopy &copy, const QStringList &columns, const QString &needle,
                               const LikePattern &pattern);

} // namespace caliora::stores
