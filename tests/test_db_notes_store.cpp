// The notes store on a real SQLite file and a real PostgreSQL server: the list newest
// first and its search, saves and deletes committed at once, the note deleted by another
// client, and failures rolled back and handed back as values.

#include "stores/notes_store.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace caliora;
using caliora::db::Dialect;
using caliora::db::Note;
using caliora::stores::NotesStore;
using SaveOutcome = caliora::stores::NotesStore::SaveOutcome;
using DeleteOutcome = caliora::stores::NotesStore::DeleteOutcome;

namespace {

// Gives a time in January 2020 at 10:30:15 UTC, so a larger day means a later change and the
// microsecond separates two notes of the same day: at(4, 2) is one microsecond newer than at(4,
// 1).
UtcDateTime at(int day, int microsecond = 0)
{
    return UtcDateTime::fromParts(2020, 1, day, 10, 30, 15, microsecond);
}

// One test's database together with the session and the store that work on it. The helpers that
// write or read elsewhere build their own engine from database.target(), so they stand for another
// client and see or leave behind nothing but committed data.
struct Fixture
{
    explicit Fixture(Dialect dialect)
        : database(dialect)
    {
        // The tables have to exist before a note can be written, and the store keeps working on
        // this one session, so a test can look at the session's transaction after a store call.
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        store = std::make_unique<NotesStore>(*session);
    }

    // Adds a note through the session and not through the store, because save() stamps the current
    // time while these tests need a chosen updated_at. The creation time is the same for all of
    // them, and the id is read back from the note once it is committed.
    qint64 insert(const QString &title, const QString &content, const UtcDateTime &updated)
    {
        Note note;
        note.title = title;
        note.content = content;
        note.created_at = at(1);
        note.updated_at = updated;
        session->add(note);
        session->commit();
        return *note.id;
    }

    // What the database holds, read through a connection of its own, by id.
    QList<Note> stored()
    {
        // The second engine keeps uncommitted work of the fixture's session out of the result, so
        // a test that finds a note here has shown that it was committed. Ordering by id makes
        // first() the oldest insert and last() the newest, whatever their change times.
        db::Engine engine(database.target());
        db::Session reader(engine);
        return reader.all<Note>({{QStringLiteral("id")}});
    }

    // Removes the row behind the back of the fixture's session, which gets no notice of it. The
    // delete is committed before returning, so the next store call already meets a missing note.
    void delete_elsewhere(qint64 id)
    {
        db::Engine engine(database.target());
        db::Session other(engine);
        other.delete_row(Note::table(), id);
        other.commit();
    }

    // Another client's change: `change` runs on a session of its own, then commits.
    template<class Change> void change_elsewhere(Change &&change)
    {
        // The engine and session live for this call alone. The commit comes after `change`
        // returns, so the callback must not rely on its writes being visible elsewhere while it
        // runs.
        db::Engine engine(database.target());
        db::Session other(engine);
        change(other);
        other.commit();
    }

    // Members are destroyed in reverse order, so the store goes before the session it refers to,
    // and the session before the database whose engine it uses. Reordering these three lines would
    // break that.
    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<NotesStore> store;
};

// Keeps the order of the notes, so comparing the result with a list of titles checks the sorting
// as well as the selection.
QStringList titles(const QList<Note> &notes)
{
    QStringList list;
    for (const Note &note : notes)
        list << note.title;
    return list;
}

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestDbNotesStore : public test::DialectTest
{
    Q_OBJECT

private slots:
    // Rows of a search text and the titles it must give, in order, from the five notes that list()
    // inserts. A search matches title or content: "bp" finds "BP check" by title, and "Rounds" and
    // "Labs" by their content.
    void list_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        const QString uebersicht = QString::fromUtf8("Übersicht");
        const auto row = [&](const char *name, const QString &search, const QStringList &expected) {
            QTest::newRow(name) << search << expected;
        };
        row("no search: all, newest change first", "", {"Imported", uebersicht, "Labs", "Rounds", "BP check"});
        row("lower case finds upper case", "bp", {"Labs", "Rounds", "BP check"});
        row("upper case finds lower case", "BP CHECK", {"BP check"});
        // The space is not trimmed: "check bp twice" contains " bp", while "hbp noted" has a
        // letter before it and "BP check" starts with it, so neither of those matches.
        row("leading space is part of the search", " bp", {"Rounds"});
        row("title or content", "check", {"Rounds", "BP check"});
        row("non-ASCII letters", QString::fromUtf8("ÜBER"), {uebersicht});
        // "Labs" contains "straße". Ignoring case must not expand the sharp s into two letters, so
        // this search stays empty.
        row("sharp s is not ss", "strasse", {});
        row("percent is a plain character", "100%", {"Labs"});
        row("underscore is a plain character", "a_b", {});
        // "Imported" has a null content, which must neither hide the note nor fail the search when
        // the title matches.
        row("missing content searched by title", "import", {"Imported"});
        row("no match", "zzz", {});
    }

    void list()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f(dialect);
        // Inserted out of the order of their changes.
        f.insert(QStringLiteral("Rounds"), QStringLiteral("check bp twice"), at(3));
        // Sorted by change time the five are Imported (day 6), Übersicht (day 4, microsecond 2),
        // Labs (day 4, microsecond 1), Rounds (day 3) and BP check (day 2). Übersicht comes before
        // Labs by one microsecond, so a time cut to milliseconds or seconds would lose the order.
        f.insert(QStringLiteral("BP check"), QStringLiteral("morning"), at(2));
        f.insert(QStringLiteral("Imported"), QString(), at(6)); // written by another tool
        f.insert(QStringLiteral("Labs"), QString::fromUtf8("hbp noted, 100% straße"), at(4, 1));
        f.insert(QString::fromUtf8("Übersicht"), QStringLiteral(""), at(4, 2));

        const auto notes = f.store->list(search);
        QVERIFY2(notes.ok(), qPrintable(notes.error()));
        QCOMPARE(titles(*notes), expected);
    }

    // The list answers what a query would return at that moment, whoever changed the notes
    // and however, and also when nothing changed between two calls.
    void list_follows_every_change_data()
    {
        QTest::addColumn<QString>("search");
        QTest::newRow("whole list") << QString();
        QTest::newRow("search") << QStringLiteral("ward");
    }

    // Runs one long sequence of changes and lists after each of them. The titles used all contain
    // "ward" in some case, so the searching row expects the same lists as the row without a
    // search. The steps build on each other: the change times set earlier decide the order
    // expected later.
    void list_follows_every_change()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, search);
        Fixture f(dialect);
        const qint64 first = f.insert(QStringLiteral("Ward round"), QStringLiteral("a"), at(2));
        const qint64 second = f.insert(QStringLiteral("Second ward"), QStringLiteral("b"), at(3));
        // An error becomes a one-line list, so an unexpected failure shows its text in the
        // comparison, and the last step can recognise the expected failure by its prefix.
        const auto listed = [&] {
            const auto notes = f.store->list(search);
            return notes.ok() ? titles(*notes) : QStringList{QStringLiteral("error: ") + notes.error()};
        };
        QCOMPARE(listed(), (QStringList{"Second ward", "Ward round"}));
        // Asked again with nothing changed in between, where an answer kept from the first call
        // must be equal to a fresh one.
        QCOMPARE(listed(), (QStringList{"Second ward", "Ward round"}));

        // Another client adds, changes and deletes.
        f.change_elsewhere([](db::Session &other) {
            Note note;
            note.title = QStringLiteral("Ward added elsewhere");
            note.content = QStringLiteral("c");
            note.created_at = at(1);
            note.updated_at = at(4);
            other.add(note);
        });
        QCOMPARE(listed(), (QStringList{"Ward added elsewhere", "Second ward", "Ward round"}));
        f.change_elsewhere([&](db::Session &other) {
            // The new change time, day 5, moves the note from last place to first, ahead of day 4
            // and day 3. A list that replaced the title but kept the old position would fail here.
            other.update_row(Note::table(), first, {{QStringLiteral("title"), QStringLiteral("Ward round, renamed")},
                                                    {QStringLiteral("updated_at"), QVariant::fromValue(at(5))}});
        });
        QCOMPARE(listed(), (QStringList{"Ward round, renamed", "Ward added elsewhere", "Second ward"}));
        f.delete_elsewhere(second);
        QCOMPARE(listed(), (QStringList{"Ward round, renamed", "Ward added elsewhere"}));

        // Another client's commit to another table leaves the notes as they were: on SQLite
        // the notes read last stay, found unchanged as stored, and are not read again.
        const auto before_drug = f.store->list(search);
        QVERIFY(before_drug.ok());
        f.change_elsewhere([](db::Session &other) {
            db::Drug drug;
            drug.name = QStringLiteral("Warfarin");
            other.add(drug);
        });
        QCOMPARE(listed(), (QStringList{"Ward round, renamed", "Ward added elsewhere"}));
        // QList shares its data between copies, so equal addresses mean that the very same array
        // was handed out again. before_drug is still alive and holds that array, so its address
        // cannot have been reused for a newly read list.
        if (dialect == Dialect::SQLite && search.isEmpty())
            QCOMPARE(f.store->list(search)->constData(), before_drug->constData());
        // And then a change to a note's content alone, which only the search sees.
        f.change_elsewhere([&](db::Session &other) {
            // The change time is written with the value it already has, day 5, so neither the
            // order nor updated_at tells that the row is different. Noticing changes by updated_at
            // alone would miss this one.
            other.update_row(Note::table(), first, {{QStringLiteral("content"), QStringLiteral("wardrobe")},
                                                    {QStringLiteral("updated_at"), QVariant::fromValue(at(5))}});
        });
        QCOMPARE(listed(), (QStringList{"Ward round, renamed", "Ward added elsewhere"}));
        // "robe" occurs in the new content "wardrobe" and in no title, so finding the note proves
        // that the search uses the content just written and not the text "a" from before.
        const auto by_content = f.store->list(QStringLiteral("robe"));
        QVERIFY(by_content.ok());
        QCOMPARE(titles(*by_content), QStringList{"Ward round, renamed"});

        // This session's own commits, which another client's view of the file does not
        // show as a change, and a statement on its connection outside the session.
        const qint64 own = f.insert(QStringLiteral("Own ward"), QStringLiteral("d"), at(6));
        QCOMPARE(listed(), (QStringList{"Own ward", "Ward round, renamed", "Ward added elsewhere"}));
        // This leaves updated_at alone, so the note keeps its second place (day 5, between day 6
        // and day 4) and just its title differs.
        f.database.exec(QStringLiteral("UPDATE notes SET title = ? WHERE id = ?"),
                        {QStringLiteral("Ward round, on the connection"), first});
        QCOMPARE(listed(), (QStringList{"Own ward", "Ward round, on the connection", "Ward added elsewhere"}));

        // A write not yet committed shows, as it does to a query on this session, and
        // goes again with the rollback.
        f.session->insert_row(Note::table(), {{QStringLiteral("title"), QStringLiteral("Pending ward")},
                                              {QStringLiteral("content"), QStringLiteral("e")},
                                              {QStringLiteral("updated_at"), QVariant::fromValue(at(7))}});
        QCOMPARE(listed(), (QStringList{"Pending ward", "Own ward", "Ward round, on the connection",
                                        "Ward added elsewhere"}));
        // Undoes the uncommitted insert. The list must drop "Pending ward" although no commit took
        // place, so remembering the last list until the next commit would not be enough.
        f.session->rollback();
        QCOMPARE(listed(), (QStringList{"Own ward", "Ward round, on the connection", "Ward added elsewhere"}));

        // Through the store's own writes.
        QVERIFY(f.store->save(first, QStringLiteral("Ward round, saved"), QStringLiteral("f")).ok());
        QCOMPARE(listed(), (QStringList{"Ward round, saved", "Own ward", "Ward added elsewhere"}));
        QVERIFY(f.store->remove(own).ok());
        QCOMPARE(listed(), (QStringList{"Ward round, saved", "Ward added elsewhere"}));

        // A table that went away fails the list, as the query does.
        f.session->rollback(); // PostgreSQL would make the rename wait for the read's transaction
        f.database.exec(QStringLiteral("ALTER TABLE notes RENAME TO notes_away"));
        // Notes read earlier must not be handed out as an answer once the query itself would fail.
        QVERIFY(listed().first().startsWith(QStringLiteral("error: ")));
    }

    // Another program's commits, each followed by the list held to the database's own query,
    // note for note and value for value. On SQLite a commit that changed a few notes reads
    // only those again: every other note is the very one listed before.
    void another_program_changes_notes_data()
    {
        // The statements run on the 70 notes with ids 1 to 70 that the test inserts. `kept` says
        // whether, on SQLite, notes with unchanged values must still be the objects listed before;
        // where it is false, the test compares the values and the order but not the identity.
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres"); // empty: the same statement
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("changed"); // the note the statement rewrites, if one

        const auto row = [](const char *name, const char *sqlite, const char *postgres, bool kept,
                            qint64 changed = 0) {
            QTest::newRow(name) << QString::fromUtf8(sqlite) << QString::fromUtf8(postgres) << kept << changed;
        };
        // Newest and oldest go by id in this row and the next, not by change time: id 70 gets the
        // minute value (70 * 37) % 71 = 34 and id 1 gets 37.
        row("newest note's title", "UPDATE notes SET title = title || ' ' WHERE id = 70", "", true);
        row("oldest note's content", "UPDATE notes SET content = 'changed' WHERE id = 1", "", true);
        row("a note changed to be the newest",
            "UPDATE notes SET updated_at = '2021-01-01 00:00:00.000000' WHERE id = 30", "", true);
        row("a note changed to be the oldest",
            "UPDATE notes SET updated_at = '2019-01-01 00:00:00.000000' WHERE id = 45", "", true);
        row("a note added", "INSERT INTO notes (title, content, created_at, updated_at) "
            "VALUES ('Added', 'x', '2020-01-01 10:00:00.000000', '2020-01-02 11:00:00.000000')", "", true);
        // Id 0 lies below the lowest id in the table, so the new row comes before the others in id
        // order and not at the end. Its content is null as well.
        row("a note added before the first", "INSERT INTO notes (id, title, content, created_at, updated_at) "
            "VALUES (0, 'Zero', NULL, '2020-01-01 10:00:00.000000', '2020-01-02 12:00:00.000000')", "", true);
        // Takes the lowest id, the highest and one in the middle, so the list must notice gaps at
        // both edges of the id range and inside it.
        row("notes deleted at both ends and between", "DELETE FROM notes WHERE id IN (1, 35, 70)", "", true);
        row("every note deleted", "DELETE FROM notes", "", true);
        // SQLite can hold a blob in a text column, and the value here has the same bytes as the
        // title. PostgreSQL has no BLOB type, so there the title is set to itself. The note may
        // read the same as before although its row was rewritten, which is why id 5 is passed as
        // `changed`.
        row("a title to a blob of its bytes", "UPDATE notes SET title = CAST(title AS BLOB) WHERE id = 5",
            "UPDATE notes SET title = title WHERE id = 5", true, 5);
        // Touches all 70 rows. Where content is null, appending to it gives null again in both
        // databases, so those notes keep their values.
        row("more notes changed than are read one by one", "UPDATE notes SET content = content || '!'", "", false);
        // Notes 12 and 50 then share one change time, so updated_at alone no longer decides which
        // of them comes first.
        row("two notes changed at the same time",
            "UPDATE notes SET updated_at = (SELECT updated_at FROM notes WHERE id = 12) WHERE id = 50", "", false);
        // SQLite accepts a number in this column, while PostgreSQL would refuse it for its type.
        // The PostgreSQL statement stores a missing time in its place.
        row("a change time stored as a number", "UPDATE notes SET updated_at = 20300101 WHERE id = 20",
            "UPDATE notes SET updated_at = NULL WHERE id = 20", false);
        row("a change time missing", "UPDATE notes SET updated_at = NULL WHERE id = 21", "", false);
    }

    // Lists the notes, lets another session run the row's statement, lists again and compares with
    // a direct query. On SQLite it then checks which notes were taken over unchanged from the
    // first list.
    void another_program_changes_notes()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(bool, kept);
        QFETCH(qint64, changed);
        Fixture f(dialect);
        QList<QVariantMap> rows;
        for (int i = 1; i <= 70; ++i) {
            // Change times out of the ids' order, so that the list's order is not the table's.
            const int minute = (i * 37) % 71;
            // 71 is prime, so i from 1 to 70 gives 70 different minute values that jump about: ids
            // 1, 2 and 3 get 37, 3 and 40. Every ninth note, from 9 to 63, has a null content, so
            // null values take part in the comparison too.
            rows.append({{QStringLiteral("title"), QStringLiteral("Note %1").arg(i)},
                         {QStringLiteral("content"), i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("text %1").arg(i))},
                         {QStringLiteral("created_at"), QVariant::fromValue(at(1))},
                         {QStringLiteral("updated_at"),
                          QVariant::fromValue(UtcDateTime::fromParts(2020, 1, 2, 10, minute, 15, i))}});
        }
        f.session->insert_rows(Note::table(), rows, 100);
        f.session->commit();

        // Turns each note into one line with all its fields, so that two lists can be compared by
        // value and order and a mismatch can be read. Null content and missing times get their own
        // marks, which keeps a null content apart from an empty one.
        const auto described = [](const QList<Note> &notes) {
            QStringList lines;
            for (const Note &note : notes) {
                // The four texts go into one arg() call, which fills their places in a single
                // pass. With separate calls, a "%5" inside a title would be taken for a
                // placeholder.
                lines << QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(note.id.value_or(-1))
                             .arg(note.title, note.content.isNull() ? QStringLiteral("<null>") : note.content,
                                  note.created_at ? note.created_at->toStorageText() : QStringLiteral("<none>"),
                                  note.updated_at ? note.updated_at->toStorageText() : QStringLiteral("<none>"));
            }
            return lines;
        };
        // The reference answer: all notes by change time, newest first, read over a new connection
        // that shares nothing with the store.
        const auto queried = [&] {
            db::Engine engine(f.database.target());
            db::Session reader(engine);
            return reader.all<Note>({{QStringLiteral("updated_at"), true}});
        };
        // QVERIFY returns from the function without a value, which a lambda returning a list
        // cannot do, so a failed list ends the program with its message.
        const auto listed = [&] {
            const auto notes = f.store->list();
            if (!notes.ok())
                qFatal("%s", qPrintable(notes.error()));
            return *notes;
        };
        // A commit to another table first: the list then holds the notes as stored.
        listed();
        f.change_elsewhere([](db::Session &other) {
            db::Drug drug;
            drug.name = QStringLiteral("Warfarin");
            other.add(drug);
        });
        // Keeping this list alive matters for the end of the test, where the text addresses of
        // these notes are compared with those of the second list.
        const QList<Note> before = listed();
        QCOMPARE(described(before), described(queried()));

        f.change_elsewhere([&](db::Session &other) {
            // The row's PostgreSQL text is used on PostgreSQL when there is one; an empty text
            // means that the first statement suits both databases.
            other.execute(dialect == Dialect::PostgreSQL && !postgres.isEmpty() ? postgres : sqlite, {}, true);
        });
        const QList<Note> after = listed();
        QCOMPARE(described(after), described(queried()));
        // The search is held to the same reference. The pattern keeps the lines whose title starts
        // with "Note 1", which before the change are Note 1 and Note 10 to Note 19. The contents
        // say "text" and not "note", so they add no matches.
        QCOMPARE(described(*f.store->list(QStringLiteral("note 1"))),
                 described(queried()).filter(QRegularExpression(QStringLiteral("^\\d+\\|Note 1"))));

        // Past this point the test looks at object identity, which is expected on SQLite in the
        // rows marked `kept`.
        if (dialect != Dialect::SQLite || !kept)
            return;
        // Looks up earlier notes by id, since a changed time can move a note to another position.
        // The copies share their text with `before`, so the addresses stay comparable.
        QHash<qint64, Note> earlier;
        for (const Note &note : before)
            earlier.insert(*note.id, note);
        for (const Note &note : after) {
            const auto was = earlier.constFind(*note.id);
            // Skips notes that are new, the one named by `changed`, and those whose values differ.
            // For the rest, equal title addresses show that the note was carried over: a note read
            // again would have its own copy of the text.
            if (was != earlier.constEnd() && *note.id != changed && described({*was}) == described({note}))
                QVERIFY2(note.title.constData() == was->title.constData(), qPrintable(note.title));
        }
    }

    // Saving without an id adds a note and saving with one updates it. Both must be committed on
    // return, which the test checks through the session's state and through a second connection.
    void add_and_update()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);

        // The clock is read before and after the save, so the stamped times can be checked against
        // a range without knowing the exact moment.
        const UtcDateTime before = UtcDateTime::now();
        const auto added = f.store->save(std::nullopt, QStringLiteral("Ward visit"), QStringLiteral(""));
        const UtcDateTime after = UtcDateTime::now();
        QVERIFY2(added.ok(), qPrintable(added.error()));
        QCOMPARE(*added, SaveOutcome::Added);
        QVERIFY(!f.session->in_transaction());
        // Committed: another connection sees it.
        QList<Note> notes = f.stored();
        QCOMPARE(notes.size(), 1);
        const Note first = notes.first();
        QCOMPARE(first.title, QStringLiteral("Ward visit"));
        // An empty text has to come back as empty and not as null, so a note saved without content
        // differs from one whose content is missing.
        QVERIFY(!first.content.isNull());
        QVERIFY(first.created_at && before <= *first.created_at && *first.created_at <= after);
        QVERIFY(first.updated_at && before <= *first.updated_at && *first.updated_at <= after);

        const auto updated = f.store->save(first.id, QStringLiteral("Ward visit 2"), QStringLiteral("seen"));
        QVERIFY2(updated.ok(), qPrintable(updated.error()));
        QCOMPARE(*updated, SaveOutcome::Updated);
        QVERIFY(!f.session->in_transaction());
        notes = f.stored();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().id, first.id);
        QCOMPARE(notes.first().title, QStringLiteral("Ward visit 2"));
        QCOMPARE(notes.first().content, QStringLiteral("seen"));
        // An update must leave the creation time as it was. The change time below is compared with
        // >=, because two saves close together may read the same clock value.
        QCOMPARE(notes.first().created_at, first.created_at);
        QVERIFY(*notes.first().updated_at >= *first.updated_at);
    }

    // The note disappears between the moment its id was learned and the save. That is an outcome
    // and not an error: ok() holds, the value tells what happened, and the typed text must neither
    // bring the note back nor land in another one.
    void deleted_elsewhere()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        const qint64 kept = f.insert(QStringLiteral("Kept"), QStringLiteral("a"), at(2));
        const qint64 gone = f.insert(QStringLiteral("Gone"), QStringLiteral("b"), at(3));
        f.delete_elsewhere(gone);

        const auto saved = f.store->save(gone, QStringLiteral("Gone"), QStringLiteral("typed meanwhile"));
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(*saved, SaveOutcome::DeletedElsewhere);
        QVERIFY(!f.session->in_transaction());
        QCOMPARE(titles(f.stored()), QStringList{"Kept"});
        QCOMPARE(f.stored().first().content, QStringLiteral("a"));

        // Deleting it again finds nothing and changes nothing.
        const auto removed = f.store->remove(gone);
        QVERIFY(removed.ok());
        QCOMPARE(*removed, DeleteOutcome::NotFound);

        const auto found = f.store->find(gone);
        QVERIFY(found.ok());
        // Here ok() and the optional answer different questions: the query worked, and it found no
        // such note. Looking up the kept note afterwards shows that find() does return an existing
        // one.
        QVERIFY(!found->has_value());
        QCOMPARE((*f.store->find(kept))->title, QStringLiteral("Kept"));
    }

    void remove()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        const qint64 first = f.insert(QStringLiteral("First"), QStringLiteral("a"), at(2));
        // A second note makes the check meaningful: if the delete ignored the id, the table would
        // be empty afterwards.
        f.insert(QStringLiteral("Second"), QStringLiteral("b"), at(3));

        const auto removed = f.store->remove(first);
        QVERIFY2(removed.ok(), qPrintable(removed.error()));
        QCOMPARE(*removed, DeleteOutcome::Deleted);
        QVERIFY(!f.session->in_transaction());
        QCOMPARE(titles(f.stored()), QStringList{"Second"});
    }

    // A failed write is rolled back, so the session takes the next one; on PostgreSQL a
    // session left in the failed transaction would refuse every later statement.
    void failed_write_is_rolled_back_data()
    {
        // The two message columns hold a part of each database's own error text, which must reach
        // the caller inside the returned error.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("messageOnPostgres");
        QTest::newRow("save, table missing") << "save" << "no such table: notes" << "relation \"notes\" does not exist";
        QTest::newRow("delete, table missing")
            << "delete" << "no such table: notes" << "relation \"notes\" does not exist";
        // SQLite does not enforce the width.
        QTest::newRow("title longer than 200 characters")
            << "long title" << QString() << "value too long for type character varying(200)";
    }

    void failed_write_is_rolled_back()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(QString, messageOnPostgres);
        if (failure == QLatin1String("long title"))
            CALIORA_ONLY_ON(Dialect::PostgreSQL, "PostgreSQL only: SQLite stores a longer title whole");
        if (dialect == Dialect::PostgreSQL)
            message = messageOnPostgres;
        Fixture f(dialect);
        const qint64 existing = f.insert(QStringLiteral("Existing"), QStringLiteral("a"), at(2));

        QString error;
        if (failure == QLatin1String("long title")) {
            // 250 characters exceed the width of 200, so PostgreSQL refuses the update of the
            // existing note. The new content "b" must not be stored either.
            const auto saved = f.store->save(existing, QStringLiteral("T").repeated(250), QStringLiteral("b"));
            QVERIFY(!saved.ok());
            error = saved.error();
        } else {
            // Renaming the table makes the next statement on notes fail, while the row survives
            // under the other name for the checks after it is renamed back.
            f.database.exec(QStringLiteral("ALTER TABLE notes RENAME TO notes_away"));
            if (failure == QLatin1String("save")) {
                const auto saved = f.store->save(std::nullopt, QStringLiteral("New"), QStringLiteral("b"));
                QVERIFY(!saved.ok());
                error = saved.error();
            } else {
                const auto removed = f.store->remove(existing);
                QVERIFY(!removed.ok());
                error = removed.error();
            }
            QVERIFY(!f.session->in_transaction());
            // A failed read leaves no transaction behind either: nothing holds the table
            // while it is renamed back, and the next save needs no rollback first.
            const auto listed = f.store->list();
            QVERIFY(!listed.ok());
            QVERIFY2(listed.error().contains(QStringLiteral("notes")), qPrintable(listed.error()));
            QVERIFY(!f.session->in_transaction());
            f.database.exec(QStringLiteral("ALTER TABLE notes_away RENAME TO notes"));
        }
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!f.session->in_transaction());
        // Read over another connection: the failed write has left neither a new note nor a changed
        // title, and the failed delete has not removed the note.
        QCOMPARE(titles(f.stored()), QStringList{"Existing"});

        // The same session is used with no rollback by the test, so this save succeeds only if the
        // store has already ended the failed transaction.
        const auto saved = f.store->save(existing, QStringLiteral("Corrected"), QStringLiteral("b"));
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(*saved, SaveOutcome::Updated);
        QCOMPARE(titles(f.stored()), QStringList{"Corrected"});
    }

    // Another client's lock makes a read or a write give up after the lock wait (two
    // seconds), not the drivers' own five or forever: the error comes back, nothing is
    // committed, and the same session does it once the lock is gone.
    void lock_held_elsewhere_gives_up_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("update, the note locked") << "update" << false;
        QTest::newRow("add, the table locked for writes") << "add" << false;
        QTest::newRow("update, the table locked for reads too") << "update" << true;
        QTest::newRow("list, the table locked for reads too") << "list" << true;
    }

    // Runs one store call against a lock held by another connection, checks how long it waited and
    // what it reported, then repeats the call with the lock gone.
    void lock_held_elsewhere_gives_up()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, action);
        QFETCH(bool, exclusive);
        Fixture f(dialect);
        const qint64 existing = f.insert(QStringLiteral("Ward round"), QStringLiteral("before"), at(2));
        // A missing id makes save() add a note. The same value goes to the lock below, so that it
        // fits the action: one note for an update, the table for an add.
        const std::optional<qint64> id = action == QLatin1String("add") ? std::nullopt : std::optional(existing);

        {
            // The braces set how long the lock is held. It ends with this block, before the stored
            // notes are read, as that read could otherwise run into the lock itself.
            const test::HeldLock lock(f.database.target(), test::HeldLock::on_notes(dialect, exclusive, id));
            QElapsedTimer timer;
            timer.start();
            QString error;
            if (action == QLatin1String("list")) {
                const auto listed = f.store->list();
                QVERIFY(!listed.ok());
                error = listed.error();
            } else {
                const auto saved = f.store->save(id, QStringLiteral("Ward round"), QStringLiteral("after"));
                QVERIFY(!saved.ok());
                error = saved.error();
            }
            const qint64 elapsed = timer.elapsed();
            // Two seconds are expected. At least 1.5 shows that the call really waited and did not
            // fail at once, and less than 3 rules out a wait of five seconds while leaving room
            // for a slow machine.
            QVERIFY2(elapsed >= 1500 && elapsed < 3000, qPrintable(QString::number(elapsed)));
            QVERIFY2(error.contains(test::HeldLock::timeout_error(dialect)), qPrintable(error));
            QVERIFY(!f.session->in_transaction());
        }
        // One note with its old content means that the update did not go through and that the
        // attempted add left no second row.
        const QList<Note> before = f.stored();
        QCOMPARE(before.size(), 1);
        QCOMPARE(before[0].content, QStringLiteral("before"));

        if (action == QLatin1String("list")) {
            const auto listed = f.store->list();
            QVERIFY2(listed.ok(), qPrintable(listed.error()));
            QCOMPARE(titles(*listed), QStringList{"Ward round"});
        } else {
            const auto saved = f.store->save(id, QStringLiteral("Ward round"), QStringLiteral("after"));
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
            // An update leaves one note and an add makes two. stored() sorts by id, so last() is
            // the updated note in the first case and the new one in the second, and both carry
            // "after".
            QCOMPARE(f.stored().size(), id ? 1 : 2);
            QCOMPARE(f.stored().last().content, QStringLiteral("after"));
        }
    }
};

// Runs the tests without a graphical interface, so no display is needed. The moc include that
// follows is required because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDbNotesStore)
#include "test_db_notes_store.moc"
