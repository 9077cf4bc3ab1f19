// The notes store on a real SQLite file and a real PostgreSQL server: the list newest
// first and its search, saves and deletes committed at once, the note deleted by another
// client, and failures rolled back and handed back as values.

#include "stores/notes_store.h"
#include "support/test_support.h"

#include <QTest>

using namespace caliora;
using caliora::db::Dialect;
using caliora::db::Note;
using caliora::stores::NotesStore;
using SaveOutcome = caliora::stores::NotesStore::SaveOutcome;
using DeleteOutcome = caliora::stores::NotesStore::DeleteOutcome;

namespace {

UtcDateTime at(int day, int microsecond = 0)
{
    return UtcDateTime::fromParts(2020, 1, day, 10, 30, 15, microsecond);
}

struct Fixture
{
    explicit Fixture(Dialect dialect)
        : database(dialect)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        store = std::make_unique<NotesStore>(*session);
    }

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
        db::Engine engine(database.target());
        db::Session reader(engine);
        return reader.all<Note>({{QStringLiteral("id")}});
    }

    void delete_elsewhere(qint64 id)
    {
        db::Engine engine(database.target());
        db::Session other(engine);
        other.delete_row(Note::table(), id);
        other.commit();
    }

    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<NotesStore> store;
};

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
        row("leading space is part of the search", " bp", {"Rounds"});
        row("title or content", "check", {"Rounds", "BP check"});
        row("non-ASCII letters", QString::fromUtf8("ÜBER"), {uebersicht});
        row("sharp s is not ss", "strasse", {});
        row("percent is a plain character", "100%", {"Labs"});
        row("underscore is a plain character", "a_b", {});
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
        f.insert(QStringLiteral("BP check"), QStringLiteral("morning"), at(2));
        f.insert(QStringLiteral("Imported"), QString(), at(6)); // written by another tool
        f.insert(QStringLiteral("Labs"), QString::fromUtf8("hbp noted, 100% straße"), at(4, 1));
        f.insert(QString::fromUtf8("Übersicht"), QStringLiteral(""), at(4, 2));

        const auto notes = f.store->list(search);
        QVERIFY2(notes.ok(), qPrintable(notes.error()));
        QCOMPARE(titles(*notes), expected);
    }

    void add_and_update()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);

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
        QCOMPARE(notes.first().created_at, first.created_at);
        QVERIFY(*notes.first().updated_at >= *first.updated_at);
    }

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
        QVERIFY(!found->has_value());
        QCOMPARE((*f.store->find(kept))->title, QStringLiteral("Kept"));
    }

    void remove()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        const qint64 first = f.insert(QStringLiteral("First"), QStringLiteral("a"), at(2));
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
            const auto saved = f.store->save(existing, QStringLiteral("T").repeated(250), QStringLiteral("b"));
            QVERIFY(!saved.ok());
            error = saved.error();
        } else {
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
        QCOMPARE(titles(f.stored()), QStringList{"Existing"});

        const auto saved = f.store->save(existing, QStringLiteral("Corrected"), QStringLiteral("b"));
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(*saved, SaveOutcome::Updated);
        QCOMPARE(titles(f.stored()), QStringList{"Corrected"});
    }
};

QTEST_GUILESS_MAIN(TestDbNotesStore)
#include "test_db_notes_store.moc"
