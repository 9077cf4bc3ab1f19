#pragma once

// The search behind Ctrl+K: one text looked for in everything the program can open at
// once. Fixed items (pages, calculator cards, unit categories) are handed in by the
// window, which knows their names; the records of the reference tables and the notes
// (by title) are read through the session with the rules of each database, and are as
// fresh as the pages' own searches: on SQLite an answer is what the database holds at
// that moment, on PostgreSQL every search asks the server.
//
// Records are matched by the pages' rule of each database: LIKE '%text%' on SQLite (ASCII
// letters folded, "%" and "_" wildcards), ILIKE on PostgreSQL, in the columns the pages
// search (Health Tools' searched columns; an abbreviation and its meaning, a German term
// and its English one, a note's title). A record's title is its name (an ICD-10 code's is
// "CODE — description"); the title's comparisons for the ranking (equal to the text,
// beginning with it, a word beginning with it) are LIKE patterns of the same rule, so that
// both databases rank alike wherever they fold alike. A word begins after a space, "-",
// "/" or "(".

#include "stores/store.h"
#include "utils/item_ref.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace caliora::stores {

// One thing found: what it is, the text it is listed by, and the text in which the
// search text was found (the title itself, or the other column that matched).
struct QuickHit
{
    ItemRef ref;
    QString title;
    QString matched_text;
};

// The hits of one kind, best first; `more` when hits beyond the limit were left off.
struct QuickGroup
{
    ItemKind kind = ItemKind::Page;
    QList<QuickHit> hits;
    bool more = false;
};

struct RecordKind;
struct TableCopies;

class QuickSearchStore : public Store
{
public:
    // `fixed` are the pages, calculator cards and unit categories, each with its title,
    // in the order that their ties keep. They are matched on the title with Unicode case
    // folding, "%" and "_" being plain characters there.
    QuickSearchStore(db::Session &session, QList<QuickHit> fixed);
    ~QuickSearchStore();

    // The groups that hold a hit, in the order of kItemKinds, each with at most
    // `per_kind` hits. Within a group: the title equal to the text first, then titles
    // beginning with it, then titles with a word beginning with it, then titles holding
    // it, then items found in another column; ties keep the order of the keys (ids for
    // records, the order handed in for fixed items). An empty text finds nothing.
    Result<QList<QuickGroup>> search(const QString &text, int per_kind);

    // The item's title as it is now (a favourite or recent item shown before anything is
    // typed), or none when the item is gone.
    Result<std::optional<QuickHit>> describe(const ItemRef &ref);

private:
    QuickGroup search_records(const RecordKind &kind, const QString &text, int per_kind);
    // The same asked of the database: always on PostgreSQL, and on SQLite for a text that
    // only LIKE itself can be trusted with (see LikePattern::contains).
    QuickGroup search_database(const RecordKind &kind, const QString &text, int per_kind);
    QuickGroup search_fixed(ItemKind kind, const QString &text, int per_kind) const;

    QList<QuickHit> m_fixed;
    QStringList m_fixed_folded; // the fixed items' titles, case-folded
    std::shared_ptr<TableCopies> m_copies;
};

} // namespace caliora::stores
