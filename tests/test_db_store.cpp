// The data store on a real SQLite file and a real PostgreSQL server: the tables as
// created, the stored forms of values, program-side defaults and the session's rules.

#include "database/data_store.h"
#include "database/records.h"
#include "support/test_support.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace caliora;
using caliora::db::Dialect;

namespace {

// One column as the catalog should report it. The same struct also holds what
// tablesAreCreatedAsDeclared() reads back, so both sides compare field by field.
struct ExpectedColumn
{
    QString name;
    QString type; // declared type; PostgreSQL names it in information_schema terms
    // False for the id columns too. SQLite reports an INTEGER primary key as nullable unless its
    // declaration says NOT NULL, so the created table has to spell that out; PostgreSQL implies it
    // from the key.
    bool nullable;
};

// The tables as they must be declared, written out independently of the schema code.
QMap<QString, QList<ExpectedColumn>> expectedTables(Dialect dialect)
{
    const bool lite = dialect == Dialect::SQLite;
    const QString pk = QStringLiteral("INTEGER");
    // SQLite gives back the declared type as it was written, so spelling and capitals count there,
    // while PostgreSQL answers with its normalised name. For n = 200 the two forms are
    // "VARCHAR(200)" and "character varying(200)".
    auto vc = [&](int n) { return lite ? QStringLiteral("VARCHAR(%1)").arg(n) : QStringLiteral("character varying(%1)").arg(n); };
    const QString text = lite ? QStringLiteral("TEXT") : QStringLiteral("text");
    const QString integer = lite ? QStringLiteral("INTEGER") : QStringLiteral("integer");
    const QString boolean = lite ? QStringLiteral("BOOLEAN") : QStringLiteral("boolean");
    const QString datetime = lite ? QStringLiteral("DATETIME") : QStringLiteral("timestamp without time zone");
    // A SERIAL column shows up in information_schema as a plain integer; the sequence behind it is
    // checked apart, through the column's default.
    const QString id = lite ? pk : QStringLiteral("integer");
    // Columns stand in declaration order, because they are compared position by position. A table
    // added here also changes the count of 10 that several tests expect from existing_tables().
    return {
        {"medical_procedures", {{"id", id, false}, {"name", vc(200), false}, {"description", text, true}, {"content", text, true}}},
        {"antidotes", {{"id", id, false}, {"poison", vc(200), false}, {"antidotes", text, true}, {"details", text, true}}},
        {"diseases", {{"id", id, false}, {"name", vc(200), false}, {"generic_name", vc(200), true}, {"description", text, true},
                      {"causes", text, true}, {"symptoms", text, true}, {"treatment", text, true}, {"icd_code", vc(20), true}}},
        {"drugs", {{"id", id, false}, {"name", vc(200), false}, {"generic_name", vc(200), true}, {"classification", vc(100), true},
                   {"description", text, true}, {"indications", text, true}}},
        {"drug_classes", {{"id", id, false}, {"name", vc(100), false}, {"classification", vc(100), true}, {"description", text, true}}},
        {"icd10_codes", {{"id", id, false}, {"code", vc(20), false}, {"description", text, false}, {"short_description", vc(255), true},
                         {"is_billable", boolean, true}, {"level", integer, true}}},
        {"medical_normal_ranges", {{"id", id, false}, {"category", vc(100), true}, {"analyte", vc(200), true}, {"sex_or_group", vc(100), true},
                                   {"age_or_phase", vc(100), true}, {"specimen", vc(100), true}, {"value_range", vc(200), true},
                                   {"alt_range", vc(200), true}, {"medical_condition", text, true}, {"notes", text, true}}},
        {"medical_abbreviations", {{"id", id, false}, {"abbreviation", vc(100), false}, {"term", text, false}}},
        {"medical_german", {{"id", id, false}, {"german_term", vc(200), false}, {"english_term", vc(200), true},
                            {"german_definition", text, true}, {"english_definition", text, true}}},
        {"notes", {{"id", id, false}, {"title", vc(200), false}, {"content", text, true}, {"created_at", datetime, true},
                   {"updated_at", datetime, true}}},
    };
}

// Kept in alphabetical order: both catalog queries sort by index name and the lists are compared
// element by element, so a new name has to go in at its sorted place.
const QStringList kIndexes{"ix_medical_abbreviations_abbreviation", "ix_medical_german_german_term",
                           "ix_medical_normal_ranges_analyte"};

// Runs one statement on the engine's connection and returns its rows, with the values bound to the
// "?" marks in order. A failing statement throws, so a broken catalog query cannot pass for an
// empty result.
QList<QVariantList> rows(test::TestDatabase &database, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(database.engine().connection());
    query.prepare(sql);
    for (const auto &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        // The width comes from the result itself, so callers index a row by the order of the
        // columns in their SELECT.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestDbStore : public test::DialectTest
{
    Q_OBJECT

private slots:
    // Reads the live catalog of each dialect into the same ExpectedColumn form and compares it
    // with expectedTables(), then checks keys and indexes, which the column list does not show.
    void tablesAreCreatedAsDeclared()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        {
            // The capture covers just this block, so what it holds comes from create_tables()
            // alone, which has to print nothing.
            test::CapturedOutput output;
            database.create_tables();
            QCOMPARE(output.out(), QString());
        }
        const auto expected = expectedTables(dialect);
        // The count catches a table too many. A missing one is also caught below, where its
        // catalog query returns no rows and the column counts differ.
        QCOMPARE(database.engine().existing_tables().size(), 10);

        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString table = it.key();
            QList<ExpectedColumn> actual;
            if (dialect == Dialect::SQLite) {
                for (const auto &r : rows(database, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"), {table})) {
                    actual.append({r[0].toString(), r[1].toString(), r[2].toInt() == 0});
                    // pk is the column's place within the primary key, counted from 1; 0 would
                    // mean that id is not part of the key.
                    if (r[0].toString() == QLatin1String("id"))
                        QCOMPARE(r[3].toInt(), 1);
                }
            } else {
                // Joins the length to the type name, so "character varying" and 200 become
                // "character varying(200)". Types without a length have NULL there, and joining
                // NULL with || would turn the whole name into NULL, hence the CASE. The sort by
                // ordinal_position gives the declaration order that the comparison relies on.
                for (const auto &r : rows(database, QStringLiteral(
                         "SELECT column_name, CASE WHEN character_maximum_length IS NULL THEN data_type "
                         "ELSE data_type || '(' || character_maximum_length || ')' END, is_nullable "
                         "FROM information_schema.columns WHERE table_name = ? ORDER BY ordinal_position"), {table})) {
                    actual.append({r[0].toString(), r[1].toString(), r[2].toString() == QLatin1String("YES")});
                }
                // SERIAL: the id is fed by its own sequence.
                const auto def = rows(database, QStringLiteral("SELECT column_default FROM information_schema.columns "
                                                               "WHERE table_name = ? AND column_name = 'id'"), {table});
                // A default that begins with nextval( takes its number from a sequence. QVERIFY2
                // prints the table name, since the failed expression alone would not say which
                // pass of the loop it was.
                QVERIFY2(def.first().first().toString().startsWith(QLatin1String("nextval(")), qPrintable(table));
            }
            // Has to come before the loop: a failed QCOMPARE leaves the test function, so the loop
            // does not index past the end of the shorter list.
            QCOMPARE(actual.size(), it.value().size());
            for (int i = 0; i < actual.size(); ++i) {
                // Names the place as table.column, for example "drugs.name", for the failure
                // messages of the type and nullability checks.
                const QString where = table + QLatin1Char('.') + it.value()[i].name;
                QCOMPARE(actual[i].name, it.value()[i].name);
                QVERIFY2(actual[i].type == it.value()[i].type, qPrintable(where + ": " + actual[i].type));
                QVERIFY2(actual[i].nullable == it.value()[i].nullable, qPrintable(where));
            }
        }

        // Primary keys everywhere, one UNIQUE (code), exactly the three ix_ indexes.
        if (dialect == Dialect::SQLite) {
            // SQLite keeps the text of each CREATE statement in sqlite_master. These checks look
            // for exact wording in it, so a constraint written another way, such as a UNIQUE after
            // the column, would fail although it means the same.
            const auto icd = rows(database, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'icd10_codes'"));
            QVERIFY(icd.first().first().toString().contains(QLatin1String("UNIQUE (code)")));
            for (const QString &table : expected.keys()) {
                const auto sql = rows(database, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table});
                QVERIFY2(sql.first().first().toString().contains(QLatin1String("PRIMARY KEY (id)")), qPrintable(table));
                // No table refers to another one; a foreign key would show up in the text as
                // REFERENCES.
                QVERIFY(!sql.first().first().toString().contains(QLatin1String("REFERENCES")));
            }
            QStringList indexes;
            // The index SQLite makes by itself for UNIQUE (code) has no SQL text, so the NULL test
            // leaves it out and the explicitly created ones remain.
            for (const auto &r : rows(database, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
                indexes << r[0].toString();
            QCOMPARE(indexes, kIndexes);
            const auto ix = rows(database, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_medical_german_german_term'"));
            // Comparing the whole statement also fixes the indexed column and shows that the index
            // is not a unique one.
            QCOMPARE(ix.first().first().toString(), QStringLiteral("CREATE INDEX ix_medical_german_german_term ON medical_german (german_term)"));
        } else {
            // Gives one row for each column of a constraint, so a key over two columns would show
            // as an extra line. CHECK constraints are left out because PostgreSQL lists NOT NULL
            // columns among them.
            const auto constraints = rows(database, QStringLiteral(
                "SELECT tc.table_name, tc.constraint_type, kcu.column_name FROM information_schema.table_constraints tc "
                "JOIN information_schema.key_column_usage kcu ON tc.constraint_name = kcu.constraint_name "
                "WHERE tc.table_schema = current_schema() AND tc.constraint_type IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') ORDER BY 1, 2"));
            QStringList seen;
            for (const auto &r : constraints)
                seen << r[0].toString() + QLatin1Char(' ') + r[1].toString() + QLatin1Char(' ') + r[2].toString();
            QStringList wanted;
            // One line for each table, as in "drugs PRIMARY KEY id". With the single UNIQUE line
            // that makes eleven, and since the lists must be equal, a foreign key or a second
            // UNIQUE would fail the test.
            for (const QString &table : expected.keys())
                wanted << table + QStringLiteral(" PRIMARY KEY id");
            wanted << QStringLiteral("icd10_codes UNIQUE code");
            // Both lists are sorted here by QString's own order. The server sorts by its
            // collation, which may place underscores and capitals differently.
            std::sort(wanted.begin(), wanted.end());
            std::sort(seen.begin(), seen.end());
            QCOMPARE(seen, wanted);
            QStringList indexes;
            // In LIKE a bare underscore stands for any one character, so it is escaped to be taken
            // literally. The prefix leaves out the indexes PostgreSQL makes itself for primary
            // keys and UNIQUE, such as drugs_pkey.
            for (const auto &r : rows(database, QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                                               "AND indexname LIKE 'ix\\_%' ORDER BY indexname"))) {
                indexes << r[0].toString();
                QVERIFY(!r[1].toString().contains(QLatin1String("UNIQUE")));
            }
            QCOMPARE(indexes, kIndexes);
        }
    }

    // The second create_tables() meets tables that exist and hold data. It must neither fail nor
    // print, and the count of 1 shows that the table was not dropped and made anew.
    void initTwiceChangesNothing()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        database.exec(QStringLiteral("INSERT INTO medical_abbreviations (abbreviation, term) VALUES ('BP', 'blood pressure')"));
        test::CapturedOutput output;
        database.create_tables();
        QCOMPARE(output.out(), QString());
        QCOMPARE(rows(database, QStringLiteral("SELECT count(*) FROM medical_abbreviations")).first().first().toInt(), 1);
    }

    // Starts from a table with the right name but without its term column. create_tables() adds
    // the other nine tables and leaves this one with its two columns, so the mismatch comes to
    // light when the records are read.
    void existingTableIsNotRepaired()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.exec(QStringLiteral("CREATE TABLE medical_abbreviations (id INTEGER PRIMARY KEY, abbreviation VARCHAR(100))"));
        database.create_tables();
        const auto columns = dialect == Dialect::SQLite
            ? rows(database, QStringLiteral("SELECT name FROM pragma_table_info('medical_abbreviations')"))
            : rows(database, QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = 'medical_abbreviations'"));
        QCOMPARE(columns.size(), 2);
        db::Session session(database.engine());
        // The record's fields include term, which this table lacks, so the database refuses the
        // read; there is no record with an empty term in its place.
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, session.all<db::MedicalAbbreviation>());
        session.rollback();
        // Nine tables made by create_tables() and the one that was there before.
        QCOMPARE(database.engine().existing_tables().size(), 10);
        // The first-row check fails where the whole read fails, with the same error.
        QString readError;
        // Keeps the message of the full read for comparison with the one from has_rows(). Had the
        // read not thrown, readError would stay empty and the comparison below would fail.
        try {
            session.all<db::MedicalAbbreviation>();
        } catch (const db::DatabaseError &error) {
            readError = QString::fromUtf8(error.what());
        }
        try {
            session.has_rows(db::MedicalAbbreviation::table());
            QFAIL("the check passed");
        } catch (const db::DatabaseError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), readError);
        }
        // On a table that is in order, has_rows() answers instead of throwing: false while the
        // table is empty, true once a row is there.
        QVERIFY(!session.has_rows(db::MedicalGerman::table()));
        database.exec(QStringLiteral("INSERT INTO medical_german (german_term, english_term) VALUES ('Herz', 'heart')"));
        QVERIFY(session.has_rows(db::MedicalGerman::table()));
    }

    // Writes records through one session, looks at the raw column values with plain SQL and then
    // reads the records through a second session, so an error in writing cannot be hidden by a
    // matching error in reading.
    void storedFormsAndDefaults()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());

        db::ICD10Code code;
        code.code = QStringLiteral("J45.909");
        code.description = QStringLiteral("Unspecified asthma, uncomplicated");
        // add() completes the object it is given: the new id and the defaults for fields left
        // unset can be read from it at once, before the commit.
        session.add(code);
        QVERIFY(code.id.has_value());
        QCOMPARE(code.is_billable, std::optional<bool>(true));
        QCOMPARE(code.level, std::optional<int>(0));

        db::ICD10Code header;
        header.code = QStringLiteral("J45");
        header.description = QStringLiteral("Asthma");
        // Values that differ from the defaults (true and 0), to show that add() fills in unset
        // fields only. A false must not be mistaken for a missing value.
        header.is_billable = false;
        header.level = 2;
        session.add(header);

        db::Note note;
        note.title = QStringLiteral("Ward round");
        // The two times differ in the last argument alone, 0 and 7 microseconds, so a loss of
        // precision anywhere on the way would make them equal.
        note.created_at = UtcDateTime::fromParts(2024, 3, 1, 8, 5, 9, 0);
        note.updated_at = UtcDateTime::fromParts(2024, 3, 1, 8, 5, 9, 7);
        session.add(note);
        session.commit();

        if (dialect == Dialect::SQLite) {
            const auto raw = rows(database, QStringLiteral("SELECT created_at, updated_at, typeof(created_at) FROM notes"));
            // SQLite has no date type of its own, so the time is kept as text. The fraction has
            // six digits even when it is zero, and 7 microseconds become ".000007"; with a fixed
            // width, sorting the text also sorts the times.
            QCOMPARE(raw.first()[0].toString(), QStringLiteral("2024-03-01 08:05:09.000000"));
            QCOMPARE(raw.first()[1].toString(), QStringLiteral("2024-03-01 08:05:09.000007"));
            QCOMPARE(raw.first()[2].toString(), QStringLiteral("text"));
            // "J45" sorts before "J45.909", so the first row is the header with its false, stored
            // as 0, and the second is the code with the default true, stored as 1.
            const auto flags = rows(database, QStringLiteral("SELECT code, is_billable, typeof(is_billable) FROM icd10_codes ORDER BY code"));
            QCOMPARE(flags[0][1].toLongLong(), 0);
            QCOMPARE(flags[1][1].toLongLong(), 1);
            QCOMPARE(flags[1][2].toString(), QStringLiteral("integer"));
        } else {
            // The server formats the time itself, with US for six digits of microseconds, so the
            // check does not depend on how the driver converts a timestamp.
            const auto raw = rows(database, QStringLiteral("SELECT to_char(updated_at, 'YYYY-MM-DD HH24:MI:SS.US') FROM notes"));
            QCOMPARE(raw.first()[0].toString(), QStringLiteral("2024-03-01 08:05:09.000007"));
        }

        // Read back through a second session: what was committed, to the microsecond.
        db::Session reader(database.engine());
        const auto notes = reader.all<db::Note>();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().created_at->toStorageText(), QStringLiteral("2024-03-01 08:05:09.000000"));
        QCOMPARE(notes.first().updated_at->microsecond(), 7);
        const auto found = reader.get<db::ICD10Code>(*header.id);
        QVERIFY(found.has_value());
        QCOMPARE(found->is_billable, std::optional<bool>(false));
        // An id without a row gives an empty optional, not an error. Just two codes were added, so
        // 1000 beyond the second id is free.
        QVERIFY(!reader.get<db::ICD10Code>(*header.id + 1000).has_value());
    }

    // The times cannot be known in advance, so the test brackets them: one clock reading before
    // add() and one after it. The comparisons allow equality because two readings may fall on the
    // same microsecond.
    void newNoteGetsCurrentUtcTimes()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        const UtcDateTime before = UtcDateTime::now();
        db::Note note;
        note.title = QStringLiteral("t");
        session.add(note);
        const UtcDateTime after = UtcDateTime::now();
        QVERIFY(note.created_at && note.updated_at);
        QVERIFY(before <= *note.created_at && *note.created_at <= after);
        QVERIFY(*note.created_at <= *note.updated_at && *note.updated_at <= after);

        // An update that does not set updated_at gets the current time.
        note.updated_at.reset();
        note.title = QStringLiteral("t2");
        session.update(note);
        // The new time is not earlier than the reading taken after add(), so update() filled the
        // field again and wrote the new value back into the object.
        QVERIFY(*note.updated_at >= after);
        session.commit();
    }

    // A title of 250 characters for a column declared with 200. SQLite does not enforce the length
    // in VARCHAR(200) and stores the title whole; PostgreSQL refuses it.
    void longTitle()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        db::Note note;
        note.title = QString(250, QLatin1Char('x'));
        if (dialect == Dialect::SQLite) {
            session.add(note);
            session.commit();
            QCOMPARE(session.all<db::Note>().first().title.size(), 250);
        } else {
            // The try block covers add() and commit() together, so the test does not depend on
            // which of the two reports the refusal.
            try {
                session.add(note);
                session.commit();
                QFAIL("a 250-character title must be refused");
            } catch (const db::DatabaseError &error) {
                // The server's message alone, on one line, without severity or SQLSTATE.
                QCOMPARE(error.text(), QStringLiteral("value too long for type character varying(200)"));
            }
            // After the refused statement PostgreSQL rejects further ones in the same transaction,
            // so the count below would fail without this rollback.
            session.rollback();
            QCOMPARE(session.count(db::Note::table()), 0);
        }
    }

    void nothingReachesTheDatabaseBeforeCommit()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session writer(database.engine());
        db::Note note;
        note.title = QStringLiteral("pending");
        writer.add(note);

        // A second engine for the same target has a connection of its own. Through the writer's
        // connection the pending row would be visible, and the test would show nothing.
        db::Engine other(database.target());
        {
            // The block ends this reader before the writer commits; on SQLite a read still open on
            // another connection can hold up a commit.
            db::Session reader(other);
            QCOMPARE(reader.count(db::Note::table()), 0);
        }
        writer.commit();
        {
            db::Session reader(other);
            QCOMPARE(reader.count(db::Note::table()), 1);
        }
        // Rollback discards what was not committed.
        db::Note second;
        second.title = QStringLiteral("discarded");
        writer.add(second);
        writer.rollback();
        // The count of 1 is the first note: the rollback took back the second one and left the
        // committed one alone.
        QCOMPARE(writer.count(db::Note::table()), 1);
    }

    // The same failing query runs twice, first with nothing pending and then after an add(). The
    // first time the session goes on working on both databases; the second time they differ, so a
    // caller that catches the error has to roll back before it goes on with PostgreSQL.
    void failedStatementAndTheRestOfTheTransaction()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        try {
            session.execute(QStringLiteral("SELECT * FROM no_such_table"));
            QFAIL("the query must fail");
        } catch (const db::DatabaseError &error) {
            QVERIFY2(error.text().contains(QLatin1String("no_such_table")), qPrintable(error.text()));
            QVERIFY2(!error.text().contains(QLatin1Char('\n')) && !error.text().contains(QLatin1String("LINE 1")),
                     qPrintable(error.text()));
        }
        // A read with nothing pending ran outside a transaction: nothing is left to refuse
        // the next statement, on either database.
        QVERIFY(!session.in_transaction());
        QCOMPARE(session.count(db::Note::table()), 0);

        // Inside a write's transaction, PostgreSQL refuses everything after a failed
        // statement until the session is rolled back, which discards the write; SQLite goes
        // on with the write pending.
        db::Note note;
        note.title = QStringLiteral("pending");
        session.add(note);
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, session.execute(QStringLiteral("SELECT * FROM no_such_table")));
        QVERIFY(session.in_transaction());
        if (dialect == Dialect::PostgreSQL) {
            QVERIFY_THROWS_EXCEPTION(db::DatabaseError, session.count(db::Note::table()));
            session.rollback();
            QCOMPARE(session.count(db::Note::table()), 0);
        } else {
            // The commit still stores the note that was added before the failure, so on SQLite a
            // caller that wants it gone has to roll back itself.
            session.commit();
            QCOMPARE(session.count(db::Note::table()), 1);
        }
    }

    void searchBindsTheText()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        // One term with an apostrophe, one with a percent sign, one with an underscore and one in
        // mixed case, which are the characters the searches below turn on.
        for (const char *term : {"O'Brien sign", "50% dextrose", "Blood_pressure", "bLoOd count"}) {
            db::MedicalAbbreviation a;
            a.abbreviation = QStringLiteral("X");
            a.term = QString::fromUtf8(term);
            session.add(a);
        }
        session.commit();
        // Searches the term column and returns the terms in the order of the result, so the
        // comparisons below check the order along with the matches.
        auto terms = [&](const QString &text) {
            QStringList found;
            for (const auto &a : session.search<db::MedicalAbbreviation>({"term"}, text, {{"term"}}))
                found << a.term;
            return found;
        };
        QCOMPARE(terms(QStringLiteral("o'brien")), QStringList{"O'Brien sign"});
        QCOMPARE(terms(QStringLiteral("BLOOD")), (QStringList{"Blood_pressure", "bLoOd count"}));
        // "_" and "%" are wildcards in database searches.
        QCOMPARE(terms(QStringLiteral("d_c")), QStringList{"bLoOd count"});
        // The percent sign spans the "% " between "0" and "d" in "50% dextrose". Taken literally,
        // "0%d" is not in that text, because a blank follows the percent sign there.
        QCOMPARE(terms(QStringLiteral("0%d")), QStringList{"50% dextrose"});
        // The quote and the semicolon are part of the search text, which matches no term. The
        // table count that follows shows that nothing in it ran as SQL.
        QCOMPARE(terms(QStringLiteral("'); DROP TABLE notes; --")), QStringList{});
        QCOMPARE(database.engine().existing_tables().size(), 10);
    }

    // The engine and the session are built outside the try block, so building them must not
    // connect; the failure is expected from the first statement.
    void unreachableServerFailsWithoutThePassword()
    {
        CALIORA_ONLY_ON(Dialect::PostgreSQL, "PostgreSQL only: a connection to the server");
        db::ConnectionTarget target;
        target.dialect = Dialect::PostgreSQL;
        target.host = QStringLiteral("127.0.0.1");
        target.port = QStringLiteral("1"); // nothing listens there
        target.user = QStringLiteral("postgres");
        target.password = QStringLiteral("hunter2@secret");
        target.dbname = QStringLiteral("solvantra");
        db::Engine engine(target);
        db::Session session(engine);
        try {
            session.count(db::Note::table());
            QFAIL("the count must fail");
        } catch (const db::DatabaseError &error) {
            // An empty message would pass the next check without proving anything, so there has to
            // be some text.
            QVERIFY(!error.text().isEmpty());
            // Looks for the part before the "@" alone, so a message that shows just a piece of the
            // password, cut at that sign, fails as well.
            QVERIFY(!error.text().contains(QLatin1String("hunter2")));
        }
    }

    void wrongPasswordIsRefusedWithoutEchoingIt()
    {
        CALIORA_ONLY_ON(Dialect::PostgreSQL, "PostgreSQL only: a connection to the server");
        test::TestDatabase database(Dialect::PostgreSQL);
        // A copy of the target that works, with the password alone replaced. Host, user and
        // database stay valid, so the refusal comes from the password.
        db::ConnectionTarget target = database.target();
        target.password = QStringLiteral("wrong@pass:word/");
        db::Engine engine(target);
        try {
            engine.connection();
            QFAIL("a wrong password must be refused");
        } catch (const db::DatabaseError &error) {
            // The message must still name the reason, so that the user can tell a wrong password
            // from a server that cannot be reached.
            QVERIFY2(error.text().contains(QLatin1String("password")), qPrintable(error.text()));
            QVERIFY(!error.text().contains(QLatin1String("wrong@pass")));
        }
    }

    // Takes the whole way a configured program takes: the connection details are written to the
    // settings, read back by build_connection_target() and used to connect. A password damaged on
    // that way, for example by wrong escaping, would fail at the login.
    void connectsWithUriCharactersInThePassword()
    {
        CALIORA_ONLY_ON(Dialect::PostgreSQL, "PostgreSQL only: a connection to the server");
        // The test server's password holds "@", ":" and "/" (see scripts/pg-test-cluster.sh).
        test::TemporarySettings settings;
        test::TestDatabase database(Dialect::PostgreSQL);
        database.write_settings(settings);
        const db::ConnectionTarget target = db::build_connection_target();
        // Outside CI the server may have been set up with a plain password, so the "@" is required
        // just there, where the test would otherwise lose its point without notice.
        QVERIFY(target.password.contains(QLatin1Char('@')) || !test::running_in_ci());
        db::Engine engine(target);
        db::init_db(engine);
        QCOMPARE(engine.existing_tables().size(), 10);
    }

    // The first seed_db() runs with a drug present but no codes and adds everything; the second
    // runs with codes present and adds nothing. The codes decide, not the state of the other
    // tables.
    void seeding()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        database.exec(QStringLiteral("INSERT INTO drugs (name) VALUES ('Metformin')"));

        db::seed_db(database.engine());
        db::Session session(database.engine());
        QCOMPARE(session.count(db::ICD10Code::table()), 2);
        QCOMPARE(session.count(db::Drug::table()), 3); // a second "Metformin" beside the one there
        QCOMPARE(session.count(db::Disease::table()), 1);
        QCOMPARE(session.count(db::Antidote::table()), 1);
        // Sorted by id, the records come in the order they were inserted, which the indexes below
        // rely on.
        const auto codes = session.all<db::ICD10Code>({{"id"}});
        QCOMPARE(codes[0].code, QStringLiteral("E11.9"));
        QCOMPARE(codes[1].code, QStringLiteral("I10"));
        QCOMPARE(codes[1].level, std::optional<int>(0));
        QCOMPARE(codes[1].is_billable, std::optional<bool>(true));
        const auto drugs = session.all<db::Drug>({{"id"}});
        // drugs[0] is the row inserted by hand, so the seeded drugs start at index 1.
        QCOMPARE(drugs[1].generic_name, QStringLiteral("Metformin Hydrochloride"));
        // A field the seed data does not set is stored as NULL and read back as a null string,
        // which isNull() tells apart from an empty one.
        QVERIFY(drugs[1].description.isNull());
        QCOMPARE(drugs[2].name, QStringLiteral("Lisinopril"));
        const auto disease = session.all<db::Disease>().first();
        QCOMPARE(disease.symptoms, QStringLiteral("Increased thirst, frequent urination, fatigue"));
        QVERIFY(disease.causes.isNull());
        session.rollback();

        // Codes present: nothing more is added anywhere, even to emptied tables.
        database.exec(QStringLiteral("DELETE FROM antidotes"));
        db::seed_db(database.engine());
        // Still 3 and not 5, and the emptied antidotes table stays empty.
        QCOMPARE(session.count(db::Drug::table()), 3);
        QCOMPARE(session.count(db::Antidote::table()), 0);
    }

    // With the antidotes table gone, one of the seed inserts must fail, and whatever was inserted
    // before it has to be taken back. Codes left behind would do lasting harm: the next seed_db()
    // would find them and add nothing, so the data would stay incomplete.
    void failedSeedingStoresNothing()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        database.exec(QStringLiteral("DROP TABLE antidotes"));
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, db::seed_db(database.engine()));
        db::Session session(database.engine());
        QCOMPARE(session.count(db::ICD10Code::table()), 0);
        QCOMPARE(session.count(db::Drug::table()), 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below it has
// to stay because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDbStore)
#include "test_db_store.moc"
