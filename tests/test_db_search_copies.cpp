// The reference store answers the Health Tools and normal values searches from copies of
// the tables on SQLite. These tests hold those answers to the query's: the same rows with
// the same values in the same order, for texts of one, two and more letters, wildcards,
// letters beyond ASCII and values stored as blobs or numbers; and they check that a copy
// never outlives the data it was read from: another connection's commit, a write of this
// session, committed or not, a rollback and a schema change all show at the next search.
// PostgreSQL, which is always asked, runs the same cases.

#include "stores/notes_store.h"
#include "stores/reference_store.h"
#include "stores/table_copies.h"
#include "support/test_support.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>

using namespace caliora;
using caliora::db::Dialect;
using caliora::stores::HealthDomain;
using caliora::stores::ReferenceStore;

Q_DECLARE_METATYPE(caliora::stores::HealthDomain)

namespace {

// The fields the Health Tools page shows, per domain, and the id.
QStringList shown_fields(HealthDomain domain)
{
    switch (domain) {
    case HealthDomain::Diseases:
        return {"name", "symptoms", "treatment"};
    case HealthDomain::Icd10Codes:
        return {"code", "description", "is_billable"};
    case HealthDomain::Drugs:
        return {"name", "classification", "indications"};
    case HealthDomain::Antidotes:
        return {"poison", "antidotes"};
    case HealthDomain::NormalValues:
        return {"analyte", "category", "specimen", "value_range", "sex_or_group"};
    }
    return {};
}

const HealthDomain all_domains[] = {HealthDomain::Diseases, HealthDomain::Icd10Codes, HealthDomain::Drugs,
                                    HealthDomain::Antidotes, HealthDomain::NormalValues};

db::MedicalNormalRange range(const char *category, const char *analyte, const char *group = nullptr,
                             const char *condition = nullptr)
{
    auto text = [](const char *value) { return value ? QString::fromUtf8(value) : QString(); };
    db::MedicalNormalRange record;
    record.category = text(category);
    record.analyte = text(analyte);
    record.sex_or_group = text(group);
    record.medical_condition = text(condition);
    record.specimen = QStringLiteral("Serum");
    return record;
}

// Texts aimed at the matching rules, stored in every searched column kind: letter case,
// letters beyond ASCII (and beyond the BMP), "%", "_" and a backslash as stored text, list
// literals, empty and missing values.
const char *const texts[] = {
    "Anemia",          "anemia of chronic disease", "PERNICIOUS ANAEMIA", "Ärger-Syndrom", "ärger",
    "Straße",          "STRASSE",                   "Fieber 😀 hoch",     "😀",            "50% of cases",
    "snake_case",      "back\\slash",               "['Fever', 'Cough']", "J11.1",         "J111",
    "a",               "",                          "Café",               "CAFÉ",          "x_y and x%y",
    "ΟΔΟΣ ΣΑΣ",        "İstanbul",                  "up 5%",              "ends in 5\\",  "x_",
};

void add_fixture(db::Session &session)
{
    int i = 0;
    for (const char *text : texts) {
        const QString value = QString::fromUtf8(text);
        const QString other = QString::fromUtf8(texts[(i + 7) % std::size(texts)]);
        db::Disease disease;
        disease.name = value;
        disease.symptoms = i % 3 == 0 ? QString() : other;
        disease.treatment = QStringLiteral("['Rest', '%1']").arg(i);
        session.add(disease);

        db::ICD10Code code;
        code.code = QStringLiteral("C%1").arg(i) + (i % 2 ? value.left(3) : QString());
        code.description = i % 4 == 0 ? other : value;
        code.is_billable = i % 2 == 0;
        session.add(code);

        db::Drug drug;
        drug.name = value.isEmpty() ? QStringLiteral("Nameless") : value;
        drug.classification = other;
        drug.indications = i % 5 == 0 ? QString() : QStringLiteral("['%1', 'an']").arg(other);
        session.add(drug);

        db::Antidote antidote;
        antidote.poison = value.isEmpty() ? QStringLiteral("Unnamed") : value;
        antidote.antidotes = other;
        session.add(antidote);
        ++i;
    }
    // Ties in category and analyte, letter case, missing values and letters beyond ASCII in
    // the order of the normal values.
    for (auto record :
         {range("Chemistry", "Glucose", "Male"), range("chemistry", "glucose"), range("Chemistry", "Glucose", "Female"),
          range(nullptr, "Ferritin", "Ältere"), range("Ärztlich", "Anemia panel"), range("Zebra", nullptr, "an"),
          range("Chemistry", "Glucose", nullptr, "Fasting (100%)"), range(nullptr, nullptr, nullptr, "snake_case"),
          range("Hematology", "Hemoglobin", "Male"), range("Chemistry", "Albumin"), range("Hematology", "Hemoglobin"),
          range("", "", "", ""), range(nullptr, "Ferritin", "Männer"), range("😀", "Emoji")})
        session.add(record);
    session.commit();
}

// On SQLite, values that only another program writes: blobs, numbers and a text with a NUL
// inside, in a table declared without column types, as such a program might have made it.
void add_foreign_values(test::TestDatabase &database)
{
    database.exec(QStringLiteral("DROP TABLE antidotes"));
    database.exec(QStringLiteral("CREATE TABLE antidotes (id INTEGER PRIMARY KEY, poison, antidotes, details)"));
    const QStringList values{"X'416E656D6961'", "X'616E2DFF2D6E'", "42",      "1.5",  "1e20", "-0.0",
                             "CAST(X'616E00616E' AS TEXT)",       "X''",     "NULL", "'an'", "X'C3A4'"};
    for (const QString &value : values)
        database.exec(QStringLiteral("INSERT INTO antidotes (poison, antidotes) VALUES (%1, %1)").arg(value));
    database.exec(QStringLiteral("INSERT INTO diseases (name, symptoms) VALUES (X'416E656D6961', 7)"));
    database.exec(QStringLiteral("INSERT INTO drugs (name, indications) VALUES ('Blob drug', X'5F616E5F')"));
}

// The query's answer: what the search ran before there were copies.
QList<stores::ReferenceRow> query_rows(db::Session &session, HealthDomain domain, const QString &text,
                                       const QStringList &fields)
{
    const db::Table &table = ReferenceStore::table_of(domain);
    QList<stores::ReferenceRow> rows;
    for (const QVariantList &values : session.search_values(table, ReferenceStore::searched_columns(domain), text)) {
        stores::ReferenceRow &row = rows.emplace_back();
        row.id = values[table.index_of(QStringLiteral("id"))].toLongLong();
        for (const QString &field : fields)
            row.values << values[table.index_of(field)];
    }
    return rows;
}

// A row as text, types included, so that a difference shows in the failure message.
QString describe(const stores::ReferenceRow &row)
{
    QStringList parts{QString::number(row.id)};
    for (const QVariant &value : row.values)
        parts << QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
    return parts.join(QLatin1Char('|'));
}

QStringList describe(const QList<stores::ReferenceRow> &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list << describe(row);
    return list;
}

QStringList describe(const stores::ReferenceRows &rows)
{
    QStringList list;
    for (qsizetype i = 0; i < rows.size(); ++i)
        list << describe(rows.at(i));
    return list;
}

QStringList describe(const QList<db::MedicalNormalRange> &ranges)
{
    QStringList list;
    for (const auto &record : ranges) {
        QStringList parts{QString::number(record.id.value_or(-1))};
        const QVariantMap values = record.toValues();
        for (auto it = values.begin(); it != values.end(); ++it)
            parts << it.key() + QLatin1Char('=') + (it->isNull() ? QStringLiteral("<null>") : it->toString());
        list << parts.join(QLatin1Char('|'));
    }
    return list;
}

const char *const needles[] = {
    "a", "A", "n", "an", "AN", "ane", "anemia", "Anemia of", "ä", "Ä", "ärger", "ß", "é", "É", "😀", "_😀", "😀_",
    "%", "%%", "_", "__", "a%a", "%a_", "_a", "a_", "j11_1", "j11%1", "50%cases", "50\\%", "\\", "x_y", "x%y",
    "['", "', '", " ", "e ", "anaemia", "zzz", "", "-0", "1.0e", "1.5", "e+20", "\xef\xbf\xbd", "an\xc3\xa4", "-_-",
    // A backslash escapes on PostgreSQL, and one at a needle's end ties it to the text's end.
    "5\\", "\\\\", "\\%", "\\_", "x\\", "x\\_", "%\\", "\\s", "Σ", "σ", "ς", "ος", "İ", "i",
};

} // namespace

class TestDbSearchCopies : public test::DialectTest
{
    Q_OBJECT

private slots:
    // Every domain and needle, with blobs and numbers where SQLite can hold them: the store's
    // rows are the query's, value for value and in the same order.
    void same_as_the_query()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        if (dialect == Dialect::SQLite)
            add_foreign_values(database);
        ReferenceStore store(session);

        QStringList extra_needles{QStringLiteral("an") + QChar(u'\0') + QStringLiteral("x"), QString(60000, u'a')};
        QStringList all;
        for (const char *needle : needles)
            all << QString::fromUtf8(needle);
        all += extra_needles;
        int compared = 0;
        for (const QString &needle : all) {
            for (const HealthDomain domain : all_domains) {
                const QStringList fields = shown_fields(domain);
                const auto rows = store.search(domain, needle, fields);
                QString expected_error;
                QList<stores::ReferenceRow> expected;
                try {
                    expected = query_rows(session, domain, needle, fields);
                } catch (const db::DatabaseError &error) {
                    expected_error = error.text();
                }
                const QString where = QStringLiteral("domain %1, needle \"%2\"").arg(int(domain)).arg(needle.left(20));
                if (!expected_error.isEmpty()) {
                    // SQLite refuses the overlong pattern, PostgreSQL the NUL: so does the store.
                    QVERIFY2(!rows.ok(), qPrintable(where));
                    QCOMPARE(rows.error(), expected_error);
                    continue;
                }
                QVERIFY2(rows.ok(), qPrintable(where + QStringLiteral(": ") + rows.error()));
                const QStringList got = describe(*rows);
                const QStringList want = describe(expected);
                QVERIFY2(got == want, qPrintable(where + QStringLiteral("\n got:  ") + got.join(QStringLiteral("; "))
                                                 + QStringLiteral("\n want: ") + want.join(QStringLiteral("; "))));
                ++compared;
            }
            const auto ranges = store.normal_values(needle);
            QList<db::MedicalNormalRange> expected;
            QString expected_error;
            try {
                expected = session.search<db::MedicalNormalRange>(
                    {"analyte", "category", "sex_or_group", "medical_condition"}, needle,
                    {{"category"}, {"analyte"}, db::OrderBy::table_order()});
            } catch (const db::DatabaseError &error) {
                expected_error = error.text();
            }
            if (!expected_error.isEmpty()) {
                QCOMPARE(ranges.error(), expected_error);
                continue;
            }
            QVERIFY2(ranges.ok(), qPrintable(ranges.error()));
            QCOMPARE(describe(*ranges), describe(expected));
        }
        // The fixture is aimed: most needles find rows somewhere, and the two lists above are
        // compared for every domain.
        QVERIFY(compared >= int(std::size(needles)) * 5);
    }

    // Typing a letter narrows the last answer rather than searching again: every step of a
    // typed text, a text taken back and one typed anew answers as the query does.
    void typing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("letters, back, other letters")
            << QStringList{"a", "an", "ane", "anem", "anemia", "an", "anx", "a", "ar", "arg"};
        QTest::newRow("letter case changes on the way") << QStringList{"A", "An", "AnE", "ane", "anE"};
        QTest::newRow("percent") << QStringList{"%", "%a", "%a%", "%a%e", "%a%e%", "%a%e%s"};
        QTest::newRow("underscore") << QStringList{"_", "_n", "_n_", "_n_m", "j", "j1", "j11", "j11_", "j11_1"};
        QTest::newRow("beyond ASCII") << QStringList{"ä", "är", "ärg", "😀", "😀_", "s", "st", "str", "stra", "straß"};
        QTest::newRow("from everything") << QStringList{"", " ", " h", "5", "50", "50%", "50%c", "50%ca"};
        QTest::newRow("backslash and brackets") << QStringList{"\\", "[", "['", "['f", "x", "x_", "x_y"};
        QTest::newRow("backslash escapes") << QStringList{"5", "5\\", "5\\%", "x", "x\\", "x\\_", "\\", "\\\\", "\\\\s"};
    }

    void typing()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QStringList, steps);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        if (dialect == Dialect::SQLite)
            add_foreign_values(database);
        ReferenceStore store(session);

        int found = 0;
        for (const QString &step : steps) {
            for (const HealthDomain domain : all_domains) {
                const QStringList fields = shown_fields(domain);
                const auto rows = store.search(domain, step, fields);
                QVERIFY2(rows.ok(), qPrintable(rows.error()));
                const QStringList got = describe(*rows);
                const QStringList want = describe(query_rows(session, domain, step, fields));
                QVERIFY2(got == want, qPrintable(QStringLiteral("domain %1, \"%2\"\n got:  %3\n want: %4")
                                                     .arg(int(domain))
                                                     .arg(step, got.join(QStringLiteral("; ")),
                                                          want.join(QStringLiteral("; ")))));
                found += int(got.size());
            }
        }
        QVERIFY(found > 0);
    }

    // What another connection commits shows at the next search: a row added, changed so
    // that it no longer matches, and deleted; the table dropped and made again.
    void another_connections_commits()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        ReferenceStore store(session);
        db::Engine other_engine(database.target());
        db::Session other(other_engine);

        const auto names = [&](const QString &text) {
            QStringList list;
            const auto rows = store.search(HealthDomain::Drugs, text, {"name"});
            if (!rows.ok())
                return QStringList{QStringLiteral("error: ") + rows.error()};
            for (qsizetype i = 0; i < rows->size(); ++i)
                list << rows->value(i, 0).toString();
            return list;
        };
        QCOMPARE(names(QStringLiteral("warfarin")), QStringList());

        db::Drug warfarin;
        warfarin.name = QStringLiteral("Warfarin");
        other.add(warfarin);
        QCOMPARE(names(QStringLiteral("warfarin")), QStringList()); // not committed yet
        other.commit();
        QCOMPARE(names(QStringLiteral("warfarin")), QStringList{"Warfarin"});
        QCOMPARE(names(QStringLiteral("farin")), QStringList{"Warfarin"});

        warfarin.name = QStringLiteral("Coumadin");
        other.update(warfarin);
        other.commit();
        QCOMPARE(names(QStringLiteral("warfarin")), QStringList());
        QCOMPARE(names(QStringLiteral("coumadin")), QStringList{"Coumadin"});
        // And back to exactly what it was two commits ago.
        warfarin.name = QStringLiteral("Warfarin");
        other.update(warfarin);
        other.commit();
        QCOMPARE(names(QStringLiteral("coumadin")), QStringList());
        QCOMPARE(names(QStringLiteral("warfarin")), QStringList{"Warfarin"});

        other.remove(warfarin);
        other.commit();
        QCOMPARE(names(QStringLiteral("warfarin")), QStringList());

        // The normal values, in their order.
        const auto analytes = [&](const QString &text) {
            QStringList list;
            const auto ranges = store.normal_values(text);
            if (!ranges.ok())
                return QStringList{QStringLiteral("error: ") + ranges.error()};
            for (const auto &record : *ranges)
                list << record.analyte;
            return list;
        };
        QCOMPARE(analytes(QStringLiteral("hematology")), (QStringList{"Hemoglobin", "Hemoglobin"}));
        auto added = range("Hematology", "Ferritin");
        other.add(added);
        other.commit();
        QCOMPARE(analytes(QStringLiteral("hematology")), (QStringList{"Ferritin", "Hemoglobin", "Hemoglobin"}));

        // The table emptied and filled again with as many rows, one of them new.
        const QStringList before = names(QStringLiteral("%"));
        QVERIFY(before.size() >= 2);
        QSqlQuery refill(other_engine.connection());
        QVERIFY2(refill.exec(QStringLiteral("CREATE TEMPORARY TABLE kept AS SELECT * FROM drugs")),
                 qPrintable(refill.lastError().text()));
        QVERIFY2(refill.exec(QStringLiteral("DELETE FROM drugs")), qPrintable(refill.lastError().text()));
        QCOMPARE(names(QStringLiteral("%")), QStringList());
        QVERIFY2(refill.exec(QStringLiteral("INSERT INTO drugs SELECT * FROM kept")), qPrintable(refill.lastError().text()));
        QVERIFY2(refill.exec(QStringLiteral("UPDATE drugs SET name = 'Zanamivir' WHERE id = (SELECT min(id) FROM drugs)")),
                 qPrintable(refill.lastError().text()));
        // The same names but one (PostgreSQL moves the changed row to the table's end).
        QStringList after = before;
        after[0] = QStringLiteral("Zanamivir");
        QStringList got = names(QStringLiteral("%"));
        std::sort(after.begin(), after.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, after);
        const auto all_rows = store.search(HealthDomain::Drugs, QStringLiteral("%"), {"name"});
        QCOMPARE(describe(*all_rows), describe(query_rows(session, HealthDomain::Drugs, QStringLiteral("%"), {"name"})));
        QCOMPARE(names(QStringLiteral("zana")), QStringList{"Zanamivir"});

        QSqlQuery drop(other_engine.connection());
        QVERIFY2(drop.exec(QStringLiteral("DROP TABLE drugs")), qPrintable(drop.lastError().text()));
        const QString error = names(QStringLiteral("a")).value(0);
        QVERIFY2(error.startsWith(QStringLiteral("error: ")) && error.contains(QStringLiteral("drugs")), qPrintable(error));
        // A failed read leaves no transaction behind: the next search runs.
        db::create_missing_tables(other_engine);
        QCOMPARE(names(QStringLiteral("a")), QStringList());
    }

    // Another program's commits, each changing a few rows of a table the copies hold: on
    // SQLite the rows are read again as stored and only those that changed are converted, so
    // these cases aim at that: a row changed at the start, in the middle and at the end,
    // rows deleted there, a row added before the others (a smaller id) and after them, a
    // value changed to another type with the same text, and a column no search reads. Every
    // search is the query's answer after each.
    void another_program_changes_rows_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("kept"); // on SQLite: nothing the copy holds has changed
        const auto add = [](const char *name, QStringList statements, bool kept = false) {
            QTest::newRow(name) << statements << kept;
        };
        add("first row changed", {"UPDATE icd10_codes SET description = 'Renamed anemia' WHERE id = (SELECT min(id) FROM icd10_codes)"});
        add("middle row changed",
            {"UPDATE icd10_codes SET code = 'Z99.8' WHERE id = (SELECT min(id) + 2 FROM icd10_codes)"});
        add("last row changed", {"UPDATE icd10_codes SET is_billable = NOT is_billable WHERE id = (SELECT max(id) FROM icd10_codes)"});
        add("first row deleted", {"DELETE FROM icd10_codes WHERE id = (SELECT min(id) FROM icd10_codes)"});
        add("middle rows deleted", {"DELETE FROM icd10_codes WHERE id IN (SELECT id FROM icd10_codes ORDER BY id LIMIT 2 OFFSET 2)"});
        add("last row deleted", {"DELETE FROM icd10_codes WHERE id = (SELECT max(id) FROM icd10_codes)"});
        add("every row deleted", {"DELETE FROM icd10_codes"});
        add("row added before the others",
            {"DELETE FROM icd10_codes WHERE id = (SELECT min(id) FROM icd10_codes)",
             "INSERT INTO icd10_codes (id, code, description, is_billable, level) "
             "SELECT min(id) - 1, 'A00.0', 'Cholera anemia', TRUE, 3 FROM icd10_codes"});
        add("row added after the others",
            {"INSERT INTO icd10_codes (code, description, is_billable, level) VALUES ('Z00.1', 'Anemia check', FALSE, 3)"});
        add("two changes far apart",
            {"UPDATE icd10_codes SET description = 'First' WHERE id = (SELECT min(id) FROM icd10_codes)",
             "UPDATE icd10_codes SET description = 'Last anemia' WHERE id = (SELECT max(id) FROM icd10_codes)"});
        add("a description emptied",
            {"UPDATE icd10_codes SET description = '' WHERE id = (SELECT min(id) + 3 FROM icd10_codes)"});
        add("a row changed to match the last search",
            {"UPDATE icd10_codes SET description = 'Code 12345' WHERE id = (SELECT min(id) + 5 FROM icd10_codes)"});
        add("every row changed", {"UPDATE icd10_codes SET description = description || ' changed'"});
        add("a column no search reads", {"UPDATE icd10_codes SET level = level + 1"}, true);
        add("nothing but the same values", {"UPDATE icd10_codes SET code = code"}, true);
        add("another table only",
            {"INSERT INTO notes (title, content, created_at, updated_at) "
             "VALUES ('Anemia', 'x', '2026-01-01 00:00:00', '2026-01-01 00:00:00')"},
            true);
        // SQLite only: the fixture's blob stored as text; it reads the same, but is another value.
        add("a blob stored as text", {"UPDATE icd10_codes SET code = CAST(code AS TEXT) WHERE typeof(code) = 'blob'"});
    }

    void another_program_changes_rows()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QStringList, statements);
        QFETCH(bool, kept);
        const bool sqlite = dialect == Dialect::SQLite;
        if (!sqlite && QString::fromUtf8(QTest::currentDataTag()) == QStringLiteral("a blob stored as text"))
            statements.clear(); // a column of PostgreSQL holds its own type only
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        if (sqlite) // a code stored as a blob
            database.exec(QStringLiteral("UPDATE icd10_codes SET code = CAST('Q1234' AS BLOB) "
                                         "WHERE id = (SELECT min(id) + 1 FROM icd10_codes)"));
        ReferenceStore store(session);
        const QStringList fields = shown_fields(HealthDomain::Icd10Codes);
        const auto check = [&](const char *when) {
            for (const char *needle : {"a", "an", "%", "1", "z", "anemia", "1234"}) {
                const QString text = QString::fromUtf8(needle);
                const auto rows = store.search(HealthDomain::Icd10Codes, text, fields);
                QVERIFY2(rows.ok(), qPrintable(rows.error()));
                QVERIFY2(describe(*rows) == describe(query_rows(session, HealthDomain::Icd10Codes, text, fields)),
                         qPrintable(QStringLiteral("%1, \"%2\"").arg(QString::fromUtf8(when), text)));
            }
        };
        check("before");
        const auto before = store.search(HealthDomain::Icd10Codes, QStringLiteral("%"), fields);
        QVERIFY(before.ok() && before->size() >= 5);
        const QStringList described_before = describe(*before);
        QVERIFY(store.search(HealthDomain::Icd10Codes, QStringLiteral("1234"), fields).ok());

        db::Engine other_engine(database.target());
        QSqlQuery other(other_engine.connection());
        QVERIFY(other_engine.connection().transaction());
        for (QString statement : std::as_const(statements)) {
            if (sqlite)
                statement.replace(QStringLiteral("TRUE"), QStringLiteral("1")).replace(QStringLiteral("FALSE"), QStringLiteral("0"));
            QVERIFY2(other.exec(statement), qPrintable(other.lastError().text()));
        }
        QVERIFY(other_engine.connection().commit());
        // First a search that continues the last one, whose answer the commit may have
        // changed; then the rest. An answer given before the commit still holds what it held.
        const auto continued = store.search(HealthDomain::Icd10Codes, QStringLiteral("12345"), fields);
        QVERIFY(continued.ok());
        QCOMPARE(describe(*continued), describe(query_rows(session, HealthDomain::Icd10Codes, QStringLiteral("12345"), fields)));
        check("after");
        QCOMPARE(describe(*before), described_before);

        // On SQLite a table read again as it was stored keeps its copy, answers and all; any
        // other is copied again.
        const auto after = store.search(HealthDomain::Icd10Codes, QStringLiteral("%"), fields);
        QVERIFY(after.ok());
        if (sqlite)
            QCOMPARE(after->same_source(*before), kept);
        if (kept)
            QCOMPARE(describe(*after), describe(*before));
    }

    // A note saved through the session reads no copy of a reference table again; a write of
    // the session to a reference table makes the next search read that table, and only it.
    void own_note_save_keeps_the_copies()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        ReferenceStore store(session);
        stores::NotesStore notes(session);
        const auto copies = stores::TableCopies::of(session);

        const auto search_all = [&](const QString &text) {
            for (const HealthDomain domain : all_domains) {
                const QStringList fields = shown_fields(domain);
                const auto rows = store.search(domain, text, fields);
                QVERIFY2(rows.ok(), qPrintable(rows.error()));
                QCOMPARE(describe(*rows), describe(query_rows(session, domain, text, fields)));
            }
        };
        search_all(QStringLiteral("a"));
        QCOMPARE(copies->reads, quint64(std::size(all_domains)));

        // On PostgreSQL any client's commit anywhere on the server has every copy read again
        // (the parallel tests' included), so the counts are taken until one try was quiet.
        bool counted = false;
        for (int attempt = 0; attempt < (dialect == Dialect::SQLite ? 1 : 20) && !counted; ++attempt) {
            search_all(QStringLiteral("a"));
            const quint64 reads = copies->reads;
            const auto saved =
                notes.save(std::nullopt, QStringLiteral("Ward round"), QStringLiteral("Anemia, recheck Hb"));
            QVERIFY2(saved.ok(), qPrintable(saved.error()));
            const auto listed = notes.list(QStringLiteral("ward"));
            QVERIFY(listed.ok() && listed->size() == 1);
            QVERIFY(notes.save(listed->first().id, QStringLiteral("Ward round"), QStringLiteral("Hb 9.8")).ok());
            QVERIFY(notes.remove(*listed->first().id).ok());
            search_all(QStringLiteral("an"));
            const quint64 after_notes = copies->reads;

            db::Drug drug;
            drug.name = QStringLiteral("Zanamivir %1").arg(attempt);
            session.add(drug);
            session.commit();
            search_all(QStringLiteral("zan"));
            const quint64 after_drug = copies->reads;
            search_all(QStringLiteral("a"));
            counted = after_notes == reads && after_drug == reads + 1 && copies->reads == reads + 1;
        }
        QVERIFY2(counted, "a saved note made a reference table be read again, or a new drug more than its table");
    }

    // This session's own writes show at once, committed or not, and a rollback takes them
    // away again; so do writes made on the same connection without the session.
    void own_writes()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        add_fixture(session);
        ReferenceStore store(session);

        const auto codes = [&](const QString &text) {
            QStringList list;
            const auto rows = store.search(HealthDomain::Icd10Codes, text, {"code"});
            for (qsizetype i = 0; i < rows->size(); ++i)
                list << rows->value(i, 0).toString();
            return list;
        };
        QCOMPARE(codes(QStringLiteral("q99")), QStringList());
        db::ICD10Code code;
        code.code = QStringLiteral("Q99.9");
        code.description = QStringLiteral("Chromosomal abnormality");
        session.add(code);
        QCOMPARE(codes(QStringLiteral("q99")), QStringList{"Q99.9"}); // uncommitted, this session's
        session.rollback();
        QCOMPARE(codes(QStringLiteral("q99")), QStringList());

        session.add(code);
        session.commit();
        QCOMPARE(codes(QStringLiteral("q99")), QStringList{"Q99.9"});

        database.exec(QStringLiteral("UPDATE icd10_codes SET code = 'Q98' WHERE code = 'Q99.9'"));
        QCOMPARE(codes(QStringLiteral("q99")), QStringList());
        QCOMPARE(codes(QStringLiteral("q98")), QStringList{"Q98"});

        // A second store of the session answers from the same state.
        ReferenceStore second(session);
        const auto rows = second.search(HealthDomain::Icd10Codes, QStringLiteral("q98"), {"code", "description"});
        QVERIFY(rows.ok() && rows->size() == 1);
        QCOMPARE(rows->value(0, 1).toString(), QStringLiteral("Chromosomal abnormality"));
    }
};

QTEST_GUILESS_MAIN(TestDbSearchCopies)
#include "test_db_search_copies.moc"
