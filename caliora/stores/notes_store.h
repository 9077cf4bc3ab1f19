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

    // The notes as read under `stamp`, newest first, and their lower-cased titles and
    // contents, made at the first search rather than with every read.
    struct Snapshot
    {
        db::ChangeStamp stamp;
        QList<db::Note> notes;
        std::optional<FilterIndex> index;
        // The notes as stored when they were read (stored_notes()), once a change of stamp
        // has asked for them: while they are what is stored, `notes` still holds.
        std::optional<std::string> stored;
    };
    // Every note as stored, rowid by rowid, with nothing converted: what another program's
    // commit must change for the list to change.
    std::string stored_notes();
    std::optional<Snapshot> m_snapshot;
};

} // namespace caliora::stores
