#pragma once

// The search behind Ctrl+K: one text looked for in everything the program can open at
// once. Fixed items (pages, calculator cards, unit categories) are handed in by the
// window, which knows their names; the records of the reference tables and the notes
// (by title) are read through the session with the rules of each database, and are as
// fresh as the pages' own searches: on SQLite an answer is what the database holds at
// that moment, on PostgreSQL every search asks the server.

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

struct QuickSearchCopies;

class QuickSearchStore : public Store
{
public:
    // `fixed` are the pages, calculator cards and unit categories, each with its title.
    QuickSearchStore(db::Session &session, QList<QuickHit> fixed);
    ~QuickSearchStore();

    // The groups that hold a hit, in the order of kItemKinds, each with at most
    // `per_kind` hits. Within a group: the title equal to the text first, then titles
    // beginning with it, then titles with a word beginning with it, then titles holding
    // it, then items found in another column; ties keep the order of the keys (ids for
    // records). An empty text finds nothing.
    Result<QList<QuickGroup>> search(const QString &text, int per_kind);

    // The item's title as it is now (a favourite or recent item shown before anything is
    // typed), or none when the item is gone.
    Result<std::optional<QuickHit>> describe(const ItemRef &ref);

private:
    QList<QuickHit> m_fixed;
    std::shared_ptr<QuickSearchCopies> m_copies;
};

} // namespace caliora::stores
