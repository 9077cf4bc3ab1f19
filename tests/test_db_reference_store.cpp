// The reference store on a real SQLite file and a real PostgreSQL server: which columns
// each search looks in, wildcards and letter case per dialect, the fields a search hands
// back, the order of the normal values, lookups, and failures handed back as values that
// leave the shared session usable.

#include "stores/notes_store.h"
#include "stores/reference_store.h"
#include "support/test_support.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace caliora;
using caliora::db::Dialect;
using caliora::stores::HealthDomain;
using caliora::stores::ReferenceStore;

namespace {

db::MedicalNormalRange range(const char *category, const char *analyte, const char *group = nullptr,
                             const char *specimen = nullptr, const char *condition = nullptr)
{
    auto text = [](const char *value) { return value ? QString::fromUtf8(value) : QString(); };
    db::MedicalNormalRange record;
    record.category = text(category);
    record.analyte = text(analyte);
    record.sex_or_group = text(group);
    record.specimen = text(specimen);
    record.medical_condition = text(condition);
    return record;
}

// Aimed at the search rules: searched and unsearched columns, an empty and a missing
// value, "%" and "_" in the stored text, a non-ASCII capital.
void add_fixture(db::Session &session)
{
    db::Disease influenza;
    influenza.name = QStringLiteral("Influenza");
    influenza.symptoms = QStringLiteral("['Fever', 'Cough']");
    influenza.description = QStringLiteral("hidden words"); // not searched
    session.add(influenza);
    db::Disease anger;
    anger.name = QString::fromUtf8("Ärger-Syndrom");
    anger.symptoms = QStringLiteral("50% of cases");
    session.add(anger);
    db::Disease unnamed;
    unnamed.name = QStringLiteral(""); // matches "%" but not "_"
    session.add(unnamed);

    db::ICD10Code billable;
    billable.code = QStringLiteral("J11.1");
    billable.description = QStringLiteral("Influenza with fever");
    billable.is_billable = true;
    billable.level = 3;
    session.add(billable);
    db::ICD10Code header;
    header.code = QStringLiteral("J11");
    header.description = QStringLiteral("Influenza, virus not identified");
    header.is_billable = false;
    session.add(header);

    db::Drug aspirin;
    aspirin.name = QStringLiteral("Aspirin");
    aspirin.classification = QStringLiteral("Antiplatelet"); // not searched
    aspirin.indications = QStringLiteral("['Pain']");
    session.add(aspirin);

    db::Antidote paracetamol;
    paracetamol.poison = QStringLiteral("Paracetamol");
    paracetamol.antidotes = QStringLiteral("Acetylcysteine"); // not searched
    paracetamol.details = QStringLiteral("watch for fever");  // not searched
    session.add(paracetamol);

    for (auto record : {range("Hematology", "Hemoglobin", "Male", "Blood"), range("Urinalysis", nullptr),
                        range("Chemistry", "Albumin"), range("chemistry", "hCG", "Female_adult"),
                        range("Chemistry", "Glucose", nullptr, "Serum", "Fasting (100%)"),
                        range(nullptr, "Ferritin", "Ältere"), range(nullptr, nullptr, nullptr, "Urine")})
        session.add(record);
    session.commit();
}

struct Fixture
{
    explicit Fixture(Dialect dialect)
        : database(dialect)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        add_fixture(*session);
        store = std::make_unique<ReferenceStore>(*session);
    }

    // The titles of the committed notes, read through a connection of its own, by id.
    QStringList stored_note_titles()
    {
        db::Engine engine(database.target());
        db::Session reader(engine);
        QStringList titles;
        for (const db::Note &note : reader.all<db::Note>({{QStringLiteral("id")}}))
            titles << note.title;
        return titles;
    }
    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<ReferenceStore> store;
};

// The first value of each row, sorted.
QStringList first_values(const stores::ReferenceRows &rows)
{
    QStringList values;
    for (qsizetype row = 0; row < rows.size(); ++row)
        values << rows.value(row, 0).toString();
    std::sort(values.begin(), values.end());
    return values;
}

QStringList analytes(const QList<db::MedicalNormalRange> &ranges)
{
    QStringList list;
    for (const auto &record : ranges)
        list << (record.analyte.isNull() ? QStringLiteral("<null>") : record.analyte);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(caliora::stores::HealthDomain)

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestDbReferenceStore : public test::DialectTest
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<HealthDomain>("domain");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");           // the first field of each row, sorted
        QTest::addColumn<QStringList>("expectedOnPostgres"); // where the server's rules differ

        const auto row = [](const char *name, HealthDomain domain, const QString &text, const QStringList &expected,
                            const std::optional<QStringList> &onPostgres = {}) {
            QTest::newRow(name) << domain << text << expected << onPostgres.value_or(expected);
        };
        row("disease name, any case", HealthDomain::Diseases, "FLU", {"Influenza"});
        row("disease symptoms", HealthDomain::Diseases, "cough", {"Influenza"});
        row("disease description is not searched", HealthDomain::Diseases, "hidden", {});
        row("ICD code", HealthDomain::Icd10Codes, "j11", {"J11", "J11.1"});
        row("ICD description", HealthDomain::Icd10Codes, "virus", {"J11"});
        row("drug indications", HealthDomain::Drugs, "pain", {"Aspirin"});
        row("drug classification is not searched", HealthDomain::Drugs, "antiplatelet", {});
        row("antidote poison", HealthDomain::Antidotes, "PARA", {"Paracetamol"});
        row("antidote list and details are not searched", HealthDomain::Antidotes, "fever", {});
        row("normal value category", HealthDomain::NormalValues, "urin", {"Urinalysis"});
        row("normal value specimen is not searched", HealthDomain::NormalValues, "blood", {});
        row("percent alone matches an empty value", HealthDomain::Diseases, "%",
            {"", "Influenza", QString::fromUtf8("Ärger-Syndrom")});
        row("underscore alone needs one character", HealthDomain::Diseases, "_",
            {"Influenza", QString::fromUtf8("Ärger-Syndrom")});
        row("percent inside is a wildcard", HealthDomain::Diseases, "50%cases", {QString::fromUtf8("Ärger-Syndrom")});
        row("underscore inside is a wildcard", HealthDomain::Icd10Codes, "j11_1", {"J11.1"});
        // SQLite folds ASCII letters only; the test server's collation folds Ä too.
        row("non-ASCII capital", HealthDomain::Diseases, QString::fromUtf8("ärger"), {},
            QStringList{QString::fromUtf8("Ärger-Syndrom")});
        // PostgreSQL's default escape character makes the percent sign literal; on SQLite
        // the backslash is an ordinary character.
        row("backslash", HealthDomain::Diseases, "50\\% of", {}, QStringList{QString::fromUtf8("Ärger-Syndrom")});
        row("no match", HealthDomain::NormalValues, "zzz", {});
    }

    void search()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(HealthDomain, domain);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedOnPostgres);
        if (dialect == Dialect::PostgreSQL)
            expected = expectedOnPostgres;
        Fixture f(dialect);

        const QStringList first{ReferenceStore::table_of(domain).columns.value(1).name};
        const auto rows = f.store->search(domain, text, first);
        QVERIFY2(rows.ok(), qPrintable(rows.error()));
        QCOMPARE(first_values(*rows), expected);
    }

    // The fields come in the order asked, as stored (lists unformatted, booleans as bool,
    // missing values as null variants), with the record's key beside them.
    void search_hands_back_the_fields_asked()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);

        const auto rows = f.store->search(HealthDomain::Icd10Codes, QStringLiteral("j11.1"),
                                          {"level", "code", "is_billable", "short_description"});
        QVERIFY2(rows.ok(), qPrintable(rows.error()));
        QCOMPARE(rows->size(), 1);
        const stores::ReferenceRow row = rows->at(0);
        const auto stored = f.session->search<db::ICD10Code>({QStringLiteral("code")}, QStringLiteral("J11.1"));
        QCOMPARE(row.id, stored.first().id.value());
        QCOMPARE(row.values.size(), 4);
        QCOMPARE(row.values[0], QVariant(3));
        QCOMPARE(row.values[1], QVariant(QStringLiteral("J11.1")));
        QCOMPARE(row.values[2], QVariant(true));
        QVERIFY(row.values[3].isNull());

        const auto diseases = f.store->search(HealthDomain::Diseases, QStringLiteral("influenza"),
                                              {"symptoms", "treatment"});
        QVERIFY(diseases.ok());
        QCOMPARE(diseases->at(0).values[0], QVariant(QStringLiteral("['Fever', 'Cough']")));
        QVERIFY(diseases->at(0).values[1].isNull());
    }

    void normal_values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // analytes, in the order handed back
        QTest::addColumn<QStringList>("expectedOnPostgres");

        const auto row = [](const char *name, const QString &text, const QStringList &expected,
                            const std::optional<QStringList> &onPostgres = {}) {
            QTest::newRow(name) << text << expected << onPostgres.value_or(expected);
        };
        // SQLite compares bytes and puts missing categories first; the test cluster's
        // C.UTF-8 collation compares code points and puts them last.
        const QStringList present{"Albumin", "Glucose", "Hemoglobin", "<null>", "hCG"};
        const QStringList missing{"Ferritin"};
        row("empty text: every row with a searched value, ordered", "", missing + present, present + missing);
        row("category, both letter cases", "chemistry", {"Albumin", "Glucose", "hCG"});
        row("group", "male", {"Hemoglobin", "hCG"});
        row("condition", "fasting", {"Glucose"});
        row("specimen is not searched", "serum", {});
        row("underscore is any one character", "e_adult", {"hCG"});
        row("non-ASCII capital", QString::fromUtf8("ältere"), {}, QStringList{"Ferritin"});
    }

    void normal_values()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedOnPostgres);
        if (dialect == Dialect::PostgreSQL)
            expected = expectedOnPostgres;
        Fixture f(dialect);

        const auto ranges = f.store->normal_values(text);
        QVERIFY2(ranges.ok(), qPrintable(ranges.error()));
        QCOMPARE(analytes(*ranges), expected);
        for (const auto &record : *ranges)
            QVERIFY(record.id.has_value());
    }

    // On SQLite a search that every range matches hands the copy's own list, in its order,
    // rather than a copy of it each time; one that fewer match, a list of its own.
    void every_range_matching_shares_one_list()
    {
        Fixture f(Dialect::SQLite);
        for (const auto &range : f.session->all<db::MedicalNormalRange>({})) {
            if (range.analyte.isNull() && range.category.isNull() && range.sex_or_group.isNull()
                && range.medical_condition.isNull())
                f.session->remove(range);
        }
        f.session->commit();
        const auto all = f.store->normal_values(QString());
        QVERIFY2(all.ok(), qPrintable(all.error()));
        QCOMPARE(all->size(), f.session->all<db::MedicalNormalRange>({}).size());
        const auto again = f.store->normal_values(QString());
        QVERIFY(again.ok());
        QVERIFY(again->isSharedWith(*all));
        const auto some = f.store->normal_values(QStringLiteral("glucose"));
        QVERIFY(some.ok());
        QVERIFY(!some->isEmpty() && some->size() < all->size());
        QVERIFY(!some->isSharedWith(*all));
    }

    void lists_in_the_order_read()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        test::TestDatabase database(dialect);
        database.create_tables();
        db::Session session(database.engine());
        for (const char *name : {"ZZ", "Ä", "aa", "BP"}) {
            db::MedicalAbbreviation abbreviation;
            abbreviation.abbreviation = QString::fromUtf8(name);
            abbreviation.term = QStringLiteral("term of ") + abbreviation.abbreviation;
            session.add(abbreviation);
            db::MedicalGerman german;
            german.german_term = QString::fromUtf8(name);
            session.add(german);
        }
        session.commit();
        ReferenceStore store(session);

        const auto abbreviations = store.abbreviations();
        QVERIFY2(abbreviations.ok(), qPrintable(abbreviations.error()));
        QStringList shown;
        for (const auto &record : *abbreviations)
            shown << record.abbreviation + QLatin1Char('|') + record.term;
        QCOMPARE(shown, (QStringList{"ZZ|term of ZZ", QString::fromUtf8("Ä|term of Ä"), "aa|term of aa", "BP|term of BP"}));

        const auto terms = store.german_terms();
        QVERIFY2(terms.ok(), qPrintable(terms.error()));
        QCOMPARE(terms->size(), 4);
        QCOMPARE(terms->at(1).german_term, QString::fromUtf8("Ä"));
        QVERIFY(terms->at(1).english_term.isNull());
    }

    void lookups_and_counts()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        ReferenceStore &store = *f.store;

        const auto rows = store.search(HealthDomain::Drugs, QStringLiteral("aspirin"), {"name"});
        QVERIFY(rows.ok() && rows->size() == 1);
        const qint64 id = rows->id(0);
        const auto values = store.find_values(HealthDomain::Drugs, id);
        QVERIFY2(values.ok(), qPrintable(values.error()));
        QVERIFY(values->has_value());
        QCOMPARE((*values)->value(QStringLiteral("classification")).toString(), QStringLiteral("Antiplatelet"));
        QCOMPARE((*values)->value(QStringLiteral("id")).toLongLong(), id);

        const auto range = store.find<db::MedicalNormalRange>(store.normal_values(QStringLiteral("hemo"))->first().id.value());
        QVERIFY(range.ok() && range->has_value());
        QCOMPARE((*range)->specimen, QStringLiteral("Blood"));

        const auto count = store.count(db::MedicalNormalRange::table());
        QVERIFY(count.ok());
        QCOMPARE(*count, 7);

        // A record deleted since the search is none, not an error.
        f.session->delete_row(db::Drug::table(), id);
        f.session->commit();
        const auto gone = store.find_values(HealthDomain::Drugs, id);
        QVERIFY(gone.ok());
        QVERIFY(!gone->has_value());
        const auto gone_record = store.find<db::Drug>(id);
        QVERIFY(gone_record.ok());
        QVERIFY(!gone_record->has_value());
        QCOMPARE(*store.count(db::Drug::table()), 0);
    }

    // A read of a missing table hands the database's message back as a value, naming the
    // table; nothing is thrown.
    void missing_table_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("read");
        QTest::newRow("Health Tools search") << "drugs" << 0;
        QTest::newRow("Health Tools lookup") << "antidotes" << 1;
        QTest::newRow("normal values search") << "medical_normal_ranges" << 2;
        QTest::newRow("abbreviations") << "medical_abbreviations" << 3;
        QTest::newRow("dictionary") << "medical_german" << 4;
        QTest::newRow("record lookup") << "medical_german" << 5;
        QTest::newRow("count") << "diseases" << 6;
    }

    void missing_table()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, table);
        QFETCH(int, read);
        Fixture f(dialect);
        f.database.exec(QStringLiteral("DROP TABLE ") + table);

        ReferenceStore &store = *f.store;
        const std::function<QString()> reads[] = {
            [&] { return store.search(HealthDomain::Drugs, QStringLiteral("a"), {"name"}).error(); },
            [&] { return store.find_values(HealthDomain::Antidotes, 1).error(); },
            [&] { return store.normal_values(QString()).error(); },
            [&] { return store.abbreviations().error(); },
            [&] { return store.german_terms().error(); },
            [&] { return store.find<db::MedicalGerman>(1).error(); },
            [&] { return store.count(db::Disease::table()).error(); },
        };
        stores::NotesStore notes(*f.session);
        QVERIFY(notes.save(std::nullopt, QStringLiteral("Before"), QStringLiteral("a")).ok());

        const QString error = reads[read]();
        QVERIFY2(error.contains(table), qPrintable(error));
        QVERIFY2(!error.contains(QLatin1Char('\n')), qPrintable(error));

        // The failure leaves nothing behind in the shared session: the user's next save
        // goes through at the first try, what was committed before stays, and the other
        // tables still read.
        QVERIFY(!f.session->in_transaction());
        const auto saved = notes.save(std::nullopt, QStringLiteral("After"), QStringLiteral("b"));
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(f.stored_note_titles(), (QStringList{"Before", "After"}));
        const auto codes = store.count(db::ICD10Code::table());
        QVERIFY2(codes.ok(), qPrintable(codes.error()));
        QCOMPARE(*codes, 2);
    }

    // A read that fails while a write of the same session is pending (inside a save) must
    // not end that write's transaction halfway: the write is committed whole where the
    // database lets it go on (SQLite), or fails whole (PostgreSQL, which refuses the rest
    // of a transaction after a failed statement). Never only its second half.
    void failed_read_inside_a_pending_write()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        f.database.exec(QStringLiteral("DROP TABLE drugs"));

        db::Note first;
        first.title = QStringLiteral("first half");
        f.session->add(first);
        QVERIFY(!f.store->count(db::Drug::table()).ok());
        QVERIFY(f.session->in_transaction());

        QString failure;
        try {
            db::Note second;
            second.title = QStringLiteral("second half");
            f.session->add(second);
            f.session->commit();
        } catch (const db::DatabaseError &error) {
            failure = error.text();
            f.session->rollback();
        }
        if (dialect == Dialect::SQLite) {
            QCOMPARE(failure, QString());
            QCOMPARE(f.stored_note_titles(), (QStringList{"first half", "second half"}));
        } else {
            QVERIFY2(failure.contains(QLatin1String("transaction is aborted")), qPrintable(failure));
            QCOMPARE(f.stored_note_titles(), QStringList());
        }
        QVERIFY(!f.session->in_transaction());
    }

    // The reads that pages make while they are built are not guarded: their error leaves
    // as db::DatabaseError with the same text.
    void value_or_throw()
    {
        CALIORA_NEEDS_NO_DATABASE();
        QCOMPARE(stores::value_or_throw(Result<int>(7)), 7);
        try {
            stores::value_or_throw(Result<int>::failure(QStringLiteral("no such table: drugs")));
            QFAIL("no exception");
        } catch (const db::DatabaseError &error) {
            QCOMPARE(error.text(), QStringLiteral("no such table: drugs"));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbReferenceStore)
#include "test_db_reference_store.moc"
