#include "stores/notes_store.h"

#include "utils/date_time.h"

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
        std::optional<std::string> stored;
        if (m_snapshot && m_snapshot->stamp != stamp) {
            // The stamp tells that something changed, not that the notes did: another
            // program's commit to any table moves it. The notes as stored tell, at a fraction
            // of reading them (no conversion, no sort).
            stored = stored_notes();
            if (m_snapshot->stored == stored)
                m_snapshot->stamp = stamp;
        }
        if (!m_snapshot || m_snapshot->stamp != stamp) {
            m_snapshot.reset();
            m_snapshot = Snapshot{stamp, m_session.all<db::Note>(kNewestFirst), std::nullopt, std::nullopt};
            // Kept only if nothing changed between the two reads, so that they describe the
            // same notes.
            if (stored && m_session.change_stamp(db::Note::table()) == stamp)
                m_snapshot->stored = std::move(stored);
        }
        if (search.isEmpty())
            return m_snapshot->notes;
        if (!m_snapshot->index)
            m_snapshot->index = FilterIndex::of(m_snapshot->notes, kSearched);
        return matching(m_snapshot->notes, *m_snapshot->index, search);
    });
}

std::string NotesStore::stored_notes()
{
    const db::Table &table = db::Note::table();
    QList<int> every_column;
    for (int i = 0; i < table.columns.size(); ++i)
        every_column << i;
    std::string all;
    if (m_snapshot && m_snapshot->stored)
        all.reserve(m_snapshot->stored->size());
    m_session.scan_stored_rows(table, every_column, [&](const db::StoredRow &row) {
        const qint64 length = row.bytes.size();
        all.append(reinterpret_cast<const char *>(&row.rowid), sizeof row.rowid);
        all.append(reinterpret_cast<const char *>(&length), sizeof length);
        all.append(row.bytes.data(), std::size_t(row.bytes.size()));
        return true;
    });
    return all;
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
