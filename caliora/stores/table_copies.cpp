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

// Reads the rows of `copy` at `rows` again, whose bytes as stored are now those of
// `changed` (one row each, in order), and puts them in place of the ones it holds, with
// their texts and stored bytes; the searches and orders made from the old rows go. False,
// with `copy` as it was, when a row no longer reads as those bytes (another commit came in
// between). The copy's rows, when an answer still holds them, are copied first (QList), so
// that answer keeps the rows it was drawn from.
bool patch_rows(db::Session &session, TableCopy &copy, const db::Table &table, const QList<qsizetype> &rows,
                const db::StoredRows &changed)
{
    const QList<qint64> rowids(changed.rowids.begin(), changed.rowids.end());
    struct Read
    {
        QVariantList values;
        QStringList texts;
    };
    QList<std::optional<Read>> read(rows.size());
    qsizetype current = -1;
    bool as_compared = true;
    session.scan_rows_with_rowids(
        table, copy.columns, copy.searched, rowids,
        [&](QVariantList &&values, QStringList &&texts) {
            if (current >= 0)
                read[current] = Read{std::move(values), std::move(texts)};
        },
        [&](const db::StoredRow &stored) {
            current = rowids.indexOf(stored.rowid);
            if (current < 0 || changed.row(std::size_t(current)) != stored.bytes)
                as_compared = false;
            return false;
        });
    if (!as_compared || std::any_of(read.begin(), read.end(), [](const auto &one) { return !one; }))
        return false;

    const int id_slot = int(copy.columns.indexOf(table.index_of(QStringLiteral("id"))));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype row = rows[i];
        Read &one = *read[i];
        ReferenceRow &target = copy.rows[row];
        target.id = id_slot >= 0 ? one.values[id_slot].toLongLong() : 0;
        target.values = std::move(one.values);
        for (std::size_t t = 0; t < copy.texts.size(); ++t)
            copy.texts[t].replace(row, one.texts[qsizetype(t)]);
        copy.stored.replace(std::size_t(row), changed.row(std::size_t(i)));
    }
    copy.history->replaced.append(rows);
    copy.last_searches.clear();
    copy.ordered.reset();
    copy.records.reset();
    return true;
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
    // commits leave a table as it was or change a few of its rows: its copied columns as
    // stored, compared row by row, are a cheaper read than the scan below. When they all
    // match, the last copy stays, with the answers and orders made from it; when a few rows
    // differ and none came or went, only those are read again and put in place. Otherwise
    // the scan takes each row stored as it was from the last copy rather than converting it.
    const bool comparable = slot && session.dialect() == db::Dialect::SQLite && slot->columns == copy.columns
        && slot->searched == copy.searched && qsizetype(slot->stored.size()) == slot->rows.size();
    const TableCopy *earlier = comparable ? slot : nullptr;
    const auto same_row = [&](qsizetype row, const db::StoredRow &stored) {
        return row < earlier->rows.size() && earlier->stored.rowids[std::size_t(row)] == stored.rowid
            && earlier->stored.row(std::size_t(row)) == stored.bytes;
    };
    if (earlier) {
        constexpr qsizetype kMostPatched = 8;
        QList<qsizetype> changed_rows; // same rowid, other bytes
        db::StoredRows changed;
        qsizetype row = 0;
        bool in_place = true;
        session.scan_stored_rows(table, db::Session::stored_columns(table, copy.columns, copy.searched),
                                 [&](const db::StoredRow &stored) {
                                     if (row >= earlier->rows.size()
                                         || earlier->stored.rowids[std::size_t(row)] != stored.rowid) {
                                         in_place = false;
                                         return false;
                                     }
                                     if (earlier->stored.row(std::size_t(row)) != stored.bytes) {
                                         if (changed_rows.size() == kMostPatched) {
                                             in_place = false;
                                             return false;
                                         }
                                         changed_rows.append(row);
                                         changed.append(stored);
                                     }
                                     ++row;
                                     return true;
                                 });
        if (in_place && row == earlier->rows.size()
            && (changed_rows.isEmpty() || patch_rows(session, *slot, table, changed_rows, changed))) {
            ++copies.reads;
            slot->stamp = stamp;
            return *slot;
        }
        for (std::size_t i = 0; i < copy.texts.size(); ++i)
            copy.texts[i].reserve(earlier->rows.size(), earlier->texts[i].characters());
        copy.stored.reserve_like(earlier->stored);
    }
    qsizetype next = 0; // the row of `earlier` to compare with next
    const auto keep = [&](const db::StoredRow &stored) {
        copy.stored.append(stored);
        if (!earlier)
            return false;
        // Both scans come in rowid order, so the earlier row of the same rowid, if any, is at
        // or after the last one taken.
        while (next < earlier->rows.size() && earlier->stored.rowids[std::size_t(next)] < stored.rowid)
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
