#pragma once

// The user's notes: the list and its search, lookups, and the two writes, each committed
// at once and rolled back when it fails, so that no change stays pending between user
// actions. Errors come back as values; nothing here knows a widget.

#include "database/records.h"
#include "stores/store.h"
#include "utils/filter_index.h"

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace caliora::stores {

class NotesStore : public Store
{
public:
    explicit NotesStore(db::Session &session);

    // Every note, most recently changed first. With a search text, only the notes whose
    // title or content, lower-cased, contains the text lower-cased (Unicode lower-casing,
    // not trimmed, a plain substring). Always what a query would return at that moment: on
    // SQLite the notes read last are searched again while the notes table's change stamp
    // holds, and read afresh once anything may have changed them; on PostgreSQL they are
    // read each time.
    Result<QList<db::Note>> list(const QString &search = {});
    Result<std::optional<db::Note>> find(qint64 id);

    enum class SaveOutcome { Added, Updated, DeletedElsewhere };
    // Without an id adds a new note; with one changes that note's title and content and
    // sets its updated_at to now. Commits. When the note with that id no longer exists
    // (another client deleted it), nothing is written, the session is rolled back and
    // DeletedElsewhere comes back. Any failure rolls the session back and comes back as
    // the error; a failing rollback is reported on standard error.
    Result<SaveOutcome> save(std::optional<qint64> id, const QString &title, const QString &content);

    enum class DeleteOutcome { Deleted, NotFound };
    // Deletes the note and commits; NotFound, with nothing done, when it is gone. Failures
    // as for save().
    Result<DeleteOutcome> remove(qint64 id);

private:
    template<class Outcome> Result<Outcome> rolled_back(const std::exception &error);

    // The notes as stored (every column, nothing converted), in the order of a table scan,
    // and where each sits in the list read with them.
    struct StoredNotes : db::StoredRows
    {
        std::vector<qsizetype> listed_at;
    };
    // The notes as read under `stamp`, newest first, and their lower-cased titles and
    // contents, made at the first search rather than with every read.
    struct Snapshot
    {
        db::ChangeStamp stamp;
        QList<db::Note> notes;
        std::optional<FilterIndex> index;
        // The notes as stored when they were read, once a change of stamp has asked for
        // them: a note stored as it was is the note read then.
        std::optional<StoredNotes> stored;
    };
    StoredNotes stored_notes();
    // Makes the snapshot the notes of `fresh`, read under `stamp`, from the notes it holds
    // and those few that changed, read one by one, ordered as the list query orders them.
    // False, with the snapshot as it was, where that cannot be exact (many changed, a change
    // time not stored as text, two equal change times, a commit while reading).
    bool patch_snapshot(const db::ChangeStamp &stamp, StoredNotes &fresh);
    // Where each of `stored`'s rows sits in `notes`; false when a row is not there.
    static bool place_stored(StoredNotes &stored, const QList<db::Note> &notes);
    std::optional<Snapshot> m_snapshot;
    // The bytes of the last StoredNotes given up, whose memory the next scan fills: fresh
    // memory for a copy of every note would cost more in page faults than the copy.
    std::string m_spare_bytes;
};

} // namespace caliora::stores
