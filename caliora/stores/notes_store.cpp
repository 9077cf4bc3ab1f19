#include "stores/notes_store.h"

#include "utils/date_time.h"

#include <QHash>

#include <algorithm>
#include <string_view>

namespace caliora::stores {

namespace {

const QList<db::OrderBy> kNewestFirst{{QStringLiteral("updated_at"), true}};

const QList<QString db::Note::*> kSearched{&db::Note::title, &db::Note::content};

QList<db::Note> matching(const QList<db::Note> &notes, const FilterIndex &index, const QString &search)
{
    const QList<qsizetype> rows = index.matching_rows(search.toLower());
    QList<db::Note> found;
    found.reserve(rows.size());
    for (const qsizetype row : rows)
        found.append(notes[row]);
    return found;
}

} // namespace

NotesStore::NotesStore(db::Session &session)
    : Store(session)
{
}

Result<QList<db::Note>> NotesStore::list(const QString &search)
{
    return read([&] {
        // On PostgreSQL the notes are read every time: a read that another client's lock
        // holds up then says so, as it always has, rather than showing the last list.
        if (m_session.dialect() != db::Dialect::SQLite) {
            QList<db::Note> notes = m_session.all<db::Note>(kNewestFirst);
            if (search.isEmpty())
                return notes;
            return matching(notes, FilterIndex::of(notes, kSearched), search);
        }
        const db::ChangeStamp stamp = m_session.change_stamp(db::Note::table());
        if (m_snapshot && m_snapshot->stamp != stamp) {
            // The stamp tells that something changed, not that the notes did: another
            // program's commit to any table moves it. The notes as stored tell which did,
            // at a fraction of reading them (no conversion, no sort).
            StoredNotes fresh = stored_notes();
            if (!m_snapshot->stored || !patch_snapshot(stamp, fresh)) {
                m_snapshot.reset();
                m_snapshot = Snapshot{stamp, m_session.all<db::Note>(kNewestFirst), std::nullopt, std::nullopt};
                // Kept only if nothing changed between the two reads, so that they describe
                // the same notes.
                if (m_session.change_stamp(db::Note::table()) == stamp && place_stored(fresh, m_snapshot->notes))
                    m_snapshot->stored = std::move(fresh);
            }
        }
        if (!m_snapshot)
            m_snapshot = Snapshot{stamp, m_session.all<db::Note>(kNewestFirst), std::nullopt, std::nullopt};
        if (search.isEmpty())
            return m_snapshot->notes;
        if (!m_snapshot->index)
            m_snapshot->index = FilterIndex::of(m_snapshot->notes, kSearched);
        return matching(m_snapshot->notes, *m_snapshot->index, search);
    });
}

NotesStore::StoredNotes NotesStore::stored_notes()
{
    const db::Table &table = db::Note::table();
    QList<int> every_column;
    for (int i = 0; i < table.columns.size(); ++i)
        every_column << i;
    StoredNotes all;
    all.bytes.swap(m_spare_bytes);
    all.bytes.clear();
    if (m_snapshot && m_snapshot->stored)
        all.reserve_like(*m_snapshot->stored);
    m_session.scan_stored_rows(table, every_column, [](const db::StoredRow &) { return true; }, &all);
    return all;
}

bool NotesStore::patch_snapshot(const db::ChangeStamp &stamp, StoredNotes &fresh)
{
    // More changed notes than this are read with the rest: one query each costs more.
    constexpr qsizetype kMostReadOneByOne = 64;
    const StoredNotes &earlier = *m_snapshot->stored;

    // Both scans come in rowid order: the earlier row of a rowid, if any, is at or after the
    // last one matched.
    std::vector<qsizetype> earlier_row(fresh.size(), -1);
    qsizetype changed = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        while (next < earlier.size() && earlier.rowids[next] < fresh.rowids[i])
            ++next;
        if (next < earlier.size() && earlier.rowids[next] == fresh.rowids[i] && earlier.row(next) == fresh.row(i))
            earlier_row[i] = qsizetype(next++);
        else
            ++changed;
    }
    if (changed == 0 && fresh.size() == earlier.size()) {
        m_snapshot->stamp = stamp;
        m_spare_bytes.swap(fresh.bytes);
        return true;
    }
    if (changed > kMostReadOneByOne)
        return false;

    // The list's order is SQLite's ORDER BY updated_at DESC: for change times stored as
    // text, their bytes compared as memcmp does, greatest first. The notes kept come in the
    // order they were listed in, the changed ones are merged in; two equal times would
    // leave the order to SQLite's sort, so then the notes are read as a whole.
    const int changed_at = db::Note::table().index_of(QStringLiteral("updated_at"));
    const auto key = [&](std::size_t row) -> std::optional<std::string_view> {
        const db::StoredValue value = db::stored_value(fresh.row(row), changed_at);
        if (value.type != db::StoredValue::Text)
            return std::nullopt;
        return std::string_view(value.bytes.data(), std::size_t(value.bytes.size()));
    };
    std::vector<std::pair<std::string_view, std::size_t>> kept; // in the earlier list's order
    std::vector<std::pair<std::string_view, std::size_t>> reread;
    kept.reserve(fresh.size());
    {
        std::vector<qsizetype> fresh_row_of_listed(std::size_t(m_snapshot->notes.size()), -1);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (earlier_row[i] >= 0)
                fresh_row_of_listed[std::size_t(earlier.listed_at[std::size_t(earlier_row[i])])] = qsizetype(i);
        }
        for (const qsizetype row : fresh_row_of_listed) {
            if (row < 0)
                continue;
            const auto time = key(std::size_t(row));
            if (!time)
                return false;
            kept.emplace_back(*time, std::size_t(row));
        }
    }
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (earlier_row[i] >= 0)
            continue;
        const auto time = key(i);
        if (!time)
            return false;
        reread.emplace_back(*time, i);
    }
    std::sort(reread.begin(), reread.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::size_t> order;
    order.reserve(fresh.size());
    std::optional<std::string_view> last;
    for (auto k = kept.begin(), r = reread.begin(); k != kept.end() || r != reread.end();) {
        const bool from_kept = r == reread.end() || (k != kept.end() && k->first > r->first);
        const auto &[time, row] = from_kept ? *k++ : *r++;
        if (last && !(*last > time)) // equal, or the earlier list was not in this order
            return false;
        last = time;
        order.push_back(row);
    }

    QList<db::Note> notes;
    notes.reserve(qsizetype(fresh.size()));
    fresh.listed_at.resize(fresh.size());
    for (const std::size_t i : order) {
        fresh.listed_at[i] = notes.size();
        if (earlier_row[i] >= 0) {
            notes.append(std::as_const(m_snapshot->notes)[earlier.listed_at[std::size_t(earlier_row[i])]]);
            continue;
        }
        std::optional<db::Note> note = m_session.get<db::Note>(fresh.rowids[i]);
        if (!note || note->id != fresh.rowids[i])
            return false;
        notes.append(std::move(*note));
    }
    // The scan and the notes read one by one describe the notes at `stamp` only if nothing
    // was committed since.
    if (m_session.change_stamp(db::Note::table()) != stamp)
        return false;
    m_spare_bytes.swap(m_snapshot->stored->bytes);
    m_snapshot = Snapshot{stamp, std::move(notes), std::nullopt, std::move(fresh)};
    return true;
}

bool NotesStore::place_stored(StoredNotes &stored, const QList<db::Note> &notes)
{
    if (qsizetype(stored.size()) != notes.size())
        return false;
    QHash<qint64, qsizetype> listed_at;
    listed_at.reserve(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i)
        listed_at.insert(notes[i].id.value_or(0), i);
    stored.listed_at.resize(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto found = listed_at.constFind(stored.rowids[i]);
        if (found == listed_at.constEnd())
            return false;
        stored.listed_at[i] = *found;
    }
    return true;
}

Result<std::optional<db::Note>> NotesStore::find(qint64 id)
{
    return read([&] { return m_session.get<db::Note>(id); });
}

template<class Outcome> Result<Outcome> NotesStore::rolled_back(const std::exception &error)
{
    try {
        m_session.rollback();
    } catch (const std::exception &rollbackError) {
        print_error(error_text(rollbackError));
    }
    return Result<Outcome>::failure(error_text(error));
}

Result<NotesStore::SaveOutcome> NotesStore::save(std::optional<qint64> id, const QString &title,
                                                 const QString &content)
{
    try {
        if (id) {
            std::optional<db::Note> note = m_session.get<db::Note>(*id);
            if (!note) {
                m_session.rollback();
                return SaveOutcome::DeletedElsewhere;
            }
            note->title = title;
            note->content = content;
            note->updated_at = UtcDateTime::now();
            m_session.update_row(db::Note::table(), *note->id, note->toValues());
            m_session.commit();
            return SaveOutcome::Updated;
        }
        db::Note note;
        note.title = title;
        note.content = content;
        m_session.add(note);
        m_session.commit();
        return SaveOutcome::Added;
    } catch (const std::exception &error) {
        return rolled_back<SaveOutcome>(error);
    }
}

Result<NotesStore::DeleteOutcome> NotesStore::remove(qint64 id)
{
    try {
        const std::optional<db::Note> note = m_session.get<db::Note>(id);
        if (!note)
            return DeleteOutcome::NotFound;
        m_session.remove(*note);
        m_session.commit();
        return DeleteOutcome::Deleted;
    } catch (const std::exception &error) {
        return rolled_back<DeleteOutcome>(error);
    }
}

} // namespace caliora::stores
