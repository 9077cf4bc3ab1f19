#include "stores/table_copies.h"

#include <algorithm>

namespace caliora::stores {

namespace {

template <class T> QList<T> sorted_union(QList<T> a, const QList<T> &b)
{
    a += b;
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

template <class T> bool contains_all(const QList<T> &held, const QList<T> &wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const T &item) { return held.contains(item); });
}

} // namespace

std::shared_ptr<TableCopies> TableCopies::of(const db::Session &session)
{
    // Only the GUI thread uses stores. An entry goes when the last store of its session does.
    static QList<std::pair<const db::Session *, std::weak_ptr<TableCopies>>> registry;
    registry.removeIf([](const auto &entry) { return entry.second.expired(); });
    for (const auto &[owner, copies] : registry) {
        if (owner == &session)
            return copies.lock();
    }
    auto copies = std::make_shared<TableCopies>();
    registry.append({&session, copies});
    return copies;
}

TableCopy &current_copy(db::Session &session, TableCopies &copies, const db::Table &table,
                        const QList<int> &columns, const QStringList &searched)
{
    const auto held = copies.tables.find(table.name);
    TableCopy *slot = held == copies.tables.end() ? nullptr : &held->second;
    // Taken before the read: a commit while it runs then shows as a change next time.
    const db::ChangeStamp stamp = session.change_stamp(table);
    if (slot && slot->stamp == stamp && contains_all(slot->columns, columns) &&
        contains_all(slot->searched, searched))
        return held->second;

    TableCopy copy;
    copy.stamp = stamp;
    copy.columns = slot ? sorted_union(slot->columns, columns) : sorted_union(columns, {});
    copy.searched = slot ? slot->searched : QStringList();
    for (const QString &column : searched) {
        if (!copy.searched.contains(column))
            copy.searched << column;
    }
    copy.texts.resize(std::size_t(copy.searched.size()));
    if (slot) {
        copy.rows.reserve(slot->rows.size());
        for (std::size_t i = 0; i < copy.texts.size(); ++i)
            copy.texts[i].reserve(slot->rows.size(), 0);
    }

    // The last copy, when it holds the same columns and its rows as stored (SQLite). Most
    // commits leave a table as it was: its copied columns as stored, compared row by row up
    // to the first difference, are a cheaper read than the scan below, and when they all
    // match the last copy stays, with the answers and orders made from it. Otherwise the
    // scan takes each row stored as it was from the last copy rather than converting it.
    const bool comparable = slot && session.dialect() == db::Dialect::SQLite && slot->columns == copy.columns
        && slot->searched == copy.searched && slot->rowids.size() == slot->rows.size();
    const TableCopy *earlier = comparable ? slot : nullptr;
    const auto same_row = [&](qsizetype row, const db::StoredRow &stored) {
        return row < earlier->rows.size() && earlier->rowids[row] == stored.rowid
            && earlier->stored_row(row) == stored.bytes;
    };
    if (earlier) {
        qsizetype row = 0;
        bool unchanged = true;
        session.scan_stored_rows(table, db::Session::stored_columns(table, copy.columns, copy.searched),
                                 [&](const db::StoredRow &stored) {
                                     unchanged = same_row(row++, stored);
                                     return unchanged;
                                 });
        if (unchanged && row == earlier->rows.size()) {
            ++copies.reads;
            slot->stamp = stamp;
            return *slot;
        }
        for (std::size_t i = 0; i < copy.texts.size(); ++i)
            copy.texts[i].reserve(earlier->rows.size(), earlier->texts[i].characters());
        copy.stored.reserve(earlier->stored.size());
    }
    qsizetype next = 0; // the row of `earlier` to compare with next
    const auto keep = [&](const db::StoredRow &stored) {
        copy.stored.append(stored.bytes.data(), std::size_t(stored.bytes.size()));
        copy.stored_starts.append(copy.stored.size());
        copy.rowids.append(stored.rowid);
        if (!earlier)
            return false;
        // Both scans come in rowid order, so the earlier row of the same rowid, if any, is at
        // or after the last one taken.
        while (next < earlier->rows.size() && earlier->rowids[next] < stored.rowid)
            ++next;
        if (!same_row(next, stored))
            return false;
        copy.rows.append(earlier->rows[next]);
        for (std::size_t i = 0; i < copy.texts.size(); ++i)
            copy.texts[i].append_row(earlier->texts[i], next);
        ++next;
        return true;
    };

    const int id = table.index_of(QStringLiteral("id"));
    const int id_slot = int(copy.columns.indexOf(id));
    session.scan_rows(
        table, copy.columns, copy.searched,
        [&](QVariantList &&values, QStringList &&texts) {
            ReferenceRow &row = copy.rows.emplace_back();
            row.id = id_slot >= 0 ? values[id_slot].toLongLong() : 0;
            row.values = std::move(values);
            for (std::size_t i = 0; i < copy.texts.size(); ++i)
                copy.texts[i].append(texts[qsizetype(i)]);
        },
        keep);
    ++copies.reads;
    return copies.tables[table.name] = std::move(copy);
}

QList<qsizetype> matching_rows(TableCopy &copy, const QStringList &columns, const QString &needle,
                               const LikePattern &pattern)
{
    auto last = std::find_if(copy.last_searches.begin(), copy.last_searches.end(),
                             [&](const TableCopy::LastSearch &search) { return search.columns == columns; });
    if (last == copy.last_searches.end())
        last = copy.last_searches.insert(copy.last_searches.end(), {columns, std::nullopt, {}});
    // Row by row costs more per row than one pass over all texts, so only a last answer
    // that left out most of the table is worth narrowing.
    // On PostgreSQL a backslash escapes, and a needle ending in one ties the pattern to the
    // text's end: then a longer needle can match rows the shorter one did not.
    const bool narrowing = last->needle && needle.startsWith(*last->needle) && !last->needle->contains(u'\\')
        && last->rows.size() * 4 <= copy.rows.size();

    std::vector<char> matched(std::size_t(copy.rows.size()), 0);
    for (const QString &column : columns) {
        if (narrowing)
            pattern.mark_rows(copy.texts_of(column), last->rows, matched);
        else
            pattern.mark(copy.texts_of(column), matched);
    }
    QList<qsizetype> rows;
    if (narrowing) {
        for (const qsizetype row : std::as_const(last->rows)) {
            if (matched[std::size_t(row)])
                rows.append(row);
        }
    } else {
        for (std::size_t i = 0; i < matched.size(); ++i) {
            if (matched[i])
                rows.append(qsizetype(i));
        }
    }
    last->needle = needle;
    last->rows = rows;
    return rows;
}

} // namespace caliora::stores
