// The quick search on a real SQLite file and a real PostgreSQL server: each kind found by
// its title and by its other searched column, the groups' order, the per-kind limit, the
// ranking and its ties, the pages' own matching rules (the database's LIKE or ILIKE answer,
// wildcards and letters beyond ASCII included), freshness after another connection's
// commits and the session's own saves, the fixed items, and describe().

#include "stores/notes_store.h"
#include "stores/quick_search_store.h"
#include "stores/reference_store.h"
#include "support/test_support.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <optional>

using namespace caliora;
using caliora::db::Dialect;
using caliora::stores::QuickGroup;
using caliora::stores::QuickHit;
using caliora::stores::QuickSearchStore;

Q_DECLARE_METATYPE(caliora::ItemKind)

namespace {

db::Disease disease(const char *name, const char *symptoms = nullptr)
{
    db::Disease record;
    record.name = QString::fromUtf8(name);
    record.symptoms = symptoms ? QString::fromUtf8(symptoms) : QString();
    return record;
}

// Rows aimed at the ranking (an equal title, beginnings, word beginnings, titles holding
// the text, other columns; ties whose id order is not their alphabetical one) and at the
// matching rules ("%" and "_" stored, a non-ASCII capital, unsearched columns).
void add_fixture(db::Session &session)
{
    for (auto record :
         {disease("Anemia of chronic disease", "['Fatigue']"), disease("Pernicious anemia", "['Pallor']"),
          disease("Anemia"), disease("Hemolytic anemia"),
          disease("Sickle cell disease", "['Anemia', 'Pain']"), disease("Dysanemia syndrome"),
          disease("Ärger-Syndrom", "50% of cases"), disease("snake_case disorder")}) {
        record.description = QStringLiteral("hidden anemia words"); // not searched
        session.add(record);
    }

    const auto code = [&](const char *value, const char *description) {
        db::ICD10Code record;
        record.code = QString::fromUtf8(value);
        record.description = QString::fromUtf8(description);
        session.add(record);
    };
    code("D50.9", "Iron deficiency anemia, unspecified");
    code("D64.9", "Anemia, unspecified");
    code("J11.1", "Influenza with fever");

    for (const auto &[name, indications] :
         {std::pair{"Aspirin", "['Pain', 'Fever']"}, std::pair{"Paracetamol", "['Pain']"}}) {
        db::Drug drug;
        drug.name = QString::fromUtf8(name);
        drug.indications = QString::fromUtf8(indications);
        drug.classification = QStringLiteral("Analgesic"); // not searched
        session.add(drug);
    }

    db::Antidote antidote;
    antidote.poison = QStringLiteral("Paracetamol");
    antidote.antidotes = QStringLiteral("Acetylcysteine"); // not searched
    session.add(antidote);

    db::MedicalNormalRange range;
    range.analyte = QStringLiteral("Hemoglobin");
    range.category = QStringLiteral("Hematology");
    range.specimen = QStringLiteral("Blood"); // not searched
    session.add(range);

    for (const auto &[abbreviation, term] :
         {std::pair{"BP", "Blood pressure"}, std::pair{"ABP", "Arterial blood pressure"}}) {
        db::MedicalAbbreviation record;
        record.abbreviation = QString::fromUtf8(abbreviation);
        record.term = QString::fromUtf8(term);
        session.add(record);
    }

    db::MedicalGerman german;
    german.german_term = QStringLiteral("Herzinfarkt");
    german.english_term = QStringLiteral("Myocardial infarction");
    german.german_definition = QStringLiteral("Anemia nicht"); // not searched
    session.add(german);

    db::Note note;
    note.title = QStringLiteral("Ward round");
    note.content = QStringLiteral("anemia follow-up"); // not searched
    session.add(note);
    session.commit();
}

QList<QuickHit> fixed_items()
{
    const auto item = [](ItemKind kind, const char *title) {
        const QString text = QString::fromUtf8(title);
        return QuickHit{{kind, text}, text, text};
    };
    return {item(ItemKind::Page, "Health Tools"),          item(ItemKind::Page, "Notes"),
            item(ItemKind::Calculator, "Anion gap"),       item(ItemKind::Calculator, "Ärztliche Dosis"),
            item(ItemKind::Calculator, "Body mass index"), item(ItemKind::Converter, "Mass")};
}

struct Fixture
{
    explicit Fixture(Dialect dialect)
        : database(dialect)
    {
        database.create_tables();
        session = std::make_unique<db::Session>(database.engine());
        add_fixture(*session);
        store = std::make_unique<QuickSearchStore>(*session, fixed_items());
    }

    test::TestDatabase database;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<QuickSearchStore> store;
};

// A hit as "title", or "title <- matched text" where the text was found elsewhere.
QString shown(const QuickHit &hit)
{
    return hit.matched_text == hit.title ? hit.title : hit.title + QStringLiteral(" <- ") + hit.matched_text;
}

// The hits of one kind for `text`, shown, best first; an error as its text.
QStringList hits_of(QuickSearchStore &store, ItemKind kind, const QString &text, int per_kind = 20)
{
    const auto groups = store.search(text, per_kind);
    if (!groups.ok())
        return {QStringLiteral("error: ") + groups.error()};
    QStringList list;
    for (const QuickGroup &group : *groups) {
        if (group.kind == kind) {
            for (const QuickHit &hit : group.hits)
                list << shown(hit);
        }
    }
    return list;
}

} // namespace

// Each test runs on SQLite and on PostgreSQL (the global rows of DialectTest).
class TestDbQuickSearch : public test::DialectTest
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("expectedOnPostgres"); // where the server's rules differ

        const auto row = [](const char *name, ItemKind kind, const QString &text, const QStringList &expected,
                            const std::optional<QStringList> &onPostgres = {}) {
            QTest::newRow(name) << kind << text << expected << onPostgres.value_or(expected);
        };
        // Equal, beginning, words beginning (ties by id: Pernicious before Hemolytic),
        // holding, then found in the symptoms only.
        row("disease ranks", ItemKind::Disease, "ANEMIA",
            {"Anemia", "Anemia of chronic disease", "Pernicious anemia", "Hemolytic anemia",
             "Dysanemia syndrome", "Sickle cell disease <- ['Anemia', 'Pain']"});
        row("disease description is not searched", ItemKind::Disease, "hidden", {});
        row("a word begins after a hyphen", ItemKind::Disease, "syndrom",
            {"Dysanemia syndrome", QString::fromUtf8("Ärger-Syndrom")});
        row("ICD-10 code by its code", ItemKind::Icd10Code, "d50",
            {QString::fromUtf8("D50.9 — Iron deficiency anemia, unspecified")});
        row("ICD-10 code by its description, equal first", ItemKind::Icd10Code, "anemia, unspecified",
            {QString::fromUtf8("D64.9 — Anemia, unspecified"),
             QString::fromUtf8("D50.9 — Iron deficiency anemia, unspecified")});
        row("drug by name", ItemKind::Drug, "aspi", {"Aspirin"});
        row("drug by indications", ItemKind::Drug, "pain",
            {"Aspirin <- ['Pain', 'Fever']", "Paracetamol <- ['Pain']"});
        row("drug classification is not searched", ItemKind::Drug, "analgesic", {});
        row("antidote by poison", ItemKind::Antidote, "paracet", {"Paracetamol"});
        row("antidote list is not searched", ItemKind::Antidote, "acetylcysteine", {});
        row("normal value by analyte", ItemKind::NormalValue, "globin", {"Hemoglobin"});
        row("normal value by category", ItemKind::NormalValue, "hematol", {"Hemoglobin <- Hematology"});
        row("normal value specimen is not searched", ItemKind::NormalValue, "blood", {});
        row("abbreviation, equal before holding", ItemKind::Abbreviation, "bp", {"BP", "ABP"});
        row("abbreviation by its meaning", ItemKind::Abbreviation, "pressure",
            {"BP <- Blood pressure", "ABP <- Arterial blood pressure"});
        row("German term", ItemKind::GermanTerm, "herz", {"Herzinfarkt"});
        row("German term by its English one", ItemKind::GermanTerm, "infarct",
            {"Herzinfarkt <- Myocardial infarction"});
        row("German definition is not searched", ItemKind::GermanTerm, "nicht", {});
        row("note by title", ItemKind::Note, "round", {"Ward round"});
        row("note content is not searched", ItemKind::Note, "follow", {});
        // The pages' rules: "%" and "_" are wildcards, in the ranking too.
        row("percent is a wildcard", ItemKind::Disease, "50%cases",
            {QString::fromUtf8("Ärger-Syndrom <- 50% of cases")});
        row("underscore is any one character", ItemKind::Disease, "snake_c", {"snake_case disorder"});
        row("underscore in the ranking", ItemKind::Disease, "an_mia",
            {"Anemia", "Anemia of chronic disease", "Pernicious anemia", "Hemolytic anemia",
             "Dysanemia syndrome", "Sickle cell disease <- ['Anemia', 'Pain']"});
        row("underscore needs a character", ItemKind::Abbreviation, "_bp", {"ABP"});
        // SQLite folds ASCII letters only; the test server's collation folds Ä too.
        row("non-ASCII capital", ItemKind::Disease, QString::fromUtf8("ärger"), {},
            QStringList{QString::fromUtf8("Ärger-Syndrom")});
        row("non-ASCII as stored", ItemKind::Disease, QString::fromUtf8("Ärger"),
            {QString::fromUtf8("Ärger-Syndrom")});
        // PostgreSQL's default escape character makes the percent sign literal.
        row("backslash", ItemKind::Disease, "50\\% of", {},
            QStringList{QString::fromUtf8("Ärger-Syndrom <- 50% of cases")});
        // A text that SQLite alone can be trusted with: the database ranks there too.
        row("lone surrogate, asked of the database", ItemKind::Disease, QStringLiteral("anemia") + QChar(0xD800), {});
        // Fixed items: full case folding, and the same ranks.
        row("page", ItemKind::Page, "NOTES", {"Notes"});
        row("calculator, non-ASCII folded", ItemKind::Calculator, QString::fromUtf8("ärztl"),
            {QString::fromUtf8("Ärztliche Dosis")});
        row("calculator, a word beginning before holding", ItemKind::Calculator, "mass", {"Body mass index"});
        row("calculators, percent is a plain character", ItemKind::Calculator, "a%n", {});
        row("converter", ItemKind::Converter, "mas", {"Mass"});
    }

    void search()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(ItemKind, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedOnPostgres);
        Fixture f(dialect);
        QCOMPARE(hits_of(*f.store, kind, text),
                 dialect == Dialect::PostgreSQL ? expectedOnPostgres : expected);
    }

    // The groups that hold a hit come in the order of the kinds; an empty text finds nothing.
    void groups_in_kind_order_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ItemKind>>("expected");
        QTest::newRow("every kind") << "a" << QList<ItemKind>(kItemKinds.begin(), kItemKinds.end());
        QTest::newRow("some kinds") << "an"
                                    << QList<ItemKind>{ItemKind::Calculator, ItemKind::Disease,
                                                       ItemKind::Icd10Code};
        QTest::newRow("empty text") << "" << QList<ItemKind>{};
    }

    void groups_in_kind_order()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(QList<ItemKind>, expected);
        Fixture f(dialect);
        const auto groups = f.store->search(text, 5);
        QVERIFY2(groups.ok(), qPrintable(groups.error()));
        QList<ItemKind> kinds;
        for (const QuickGroup &group : *groups) {
            QVERIFY(!group.hits.isEmpty());
            for (const QuickHit &hit : group.hits)
                QCOMPARE(hit.ref.kind, group.kind);
            kinds << group.kind;
        }
        QCOMPARE(kinds, expected);
    }

    void per_kind_limit_data()
    {
        QTest::addColumn<int>("perKind");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("more");
        QTest::newRow("fewer than found")
            << 3 << QStringList{"Anemia", "Anemia of chronic disease", "Pernicious anemia"} << true;
        QTest::newRow("one short") << 5
                                   << QStringList{"Anemia", "Anemia of chronic disease", "Pernicious anemia",
                                                  "Hemolytic anemia", "Dysanemia syndrome"}
                                   << true;
        QTest::newRow("all")
            << 6 << QStringList{"Anemia",           "Anemia of chronic disease", "Pernicious anemia",
                                "Hemolytic anemia", "Dysanemia syndrome",        "Sickle cell disease"}
            << false;
    }

    void per_kind_limit()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(int, perKind);
        QFETCH(QStringList, expected);
        QFETCH(bool, more);
        Fixture f(dialect);
        const auto groups = f.store->search(QStringLiteral("anemia"), perKind);
        QVERIFY2(groups.ok(), qPrintable(groups.error()));
        const auto diseases = std::find_if(groups->begin(), groups->end(), [](const QuickGroup &group) {
            return group.kind == ItemKind::Disease;
        });
        QVERIFY(diseases != groups->end());
        QStringList titles;
        for (const QuickHit &hit : diseases->hits)
            titles << hit.title;
        QCOMPARE(titles, expected);
        QCOMPARE(diseases->more, more);
    }

    // For texts aimed at the matching rules, every kind finds exactly the rows that the
    // pages' own query finds (LIKE or ILIKE over the same columns), keyed by their ids.
    void same_rows_as_the_query_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text :
             {"a", "AN", "anemia", "%", "_", "%n_m%", "50%", "\\", "ä", "Ä", "ÄRGER", "zzq", "'"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void same_rows_as_the_query()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        QFETCH(QString, text);
        Fixture f(dialect);
        struct Kind
        {
            ItemKind kind;
            const db::Table &table;
            QStringList searched;
        };
        using stores::HealthDomain;
        using stores::ReferenceStore;
        const Kind kinds[] = {
            {ItemKind::Disease, db::Disease::table(),
             ReferenceStore::searched_columns(HealthDomain::Diseases)},
            {ItemKind::Icd10Code, db::ICD10Code::table(),
             ReferenceStore::searched_columns(HealthDomain::Icd10Codes)},
            {ItemKind::Drug, db::Drug::table(), ReferenceStore::searched_columns(HealthDomain::Drugs)},
            {ItemKind::Antidote, db::Antidote::table(),
             ReferenceStore::searched_columns(HealthDomain::Antidotes)},
            {ItemKind::NormalValue, db::MedicalNormalRange::table(),
             ReferenceStore::searched_columns(HealthDomain::NormalValues)},
            {ItemKind::Abbreviation, db::MedicalAbbreviation::table(), {"abbreviation", "term"}},
            {ItemKind::GermanTerm, db::MedicalGerman::table(), {"german_term", "english_term"}},
            {ItemKind::Note, db::Note::table(), {"title"}},
        };
        const auto groups = f.store->search(text, 1000);
        QVERIFY2(groups.ok(), qPrintable(groups.error()));
        for (const Kind &kind : kinds) {
            QStringList expected;
            const int id = kind.table.index_of(QStringLiteral("id"));
            for (const QVariantList &row : f.session->search_values(kind.table, kind.searched, text))
                expected << row[id].toString();
            QStringList found;
            for (const QuickGroup &group : *groups) {
                if (group.kind == kind.kind) {
                    for (const QuickHit &hit : group.hits)
                        found << hit.ref.key;
                }
            }
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            QVERIFY2(found == expected,
                     qPrintable(item_kind_key(kind.kind) + QStringLiteral(": ") + found.join(u',') +
                                QStringLiteral(" != ") + expected.join(u',')));
        }
    }

    // What another connection commits shows at the next search: a row added, changed and
    // deleted; a note saved through the session shows at once.
    void fresh_after_other_connections_and_own_saves()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        QuickSearchStore &store = *f.store;
        QCOMPARE(hits_of(store, ItemKind::Drug, "warfarin"), QStringList());
        QCOMPARE(hits_of(store, ItemKind::Drug, "pain").size(), 2); // the copies are read

        db::Engine other_engine(f.database.target());
        db::Session other(other_engine);
        db::Drug warfarin;
        warfarin.name = QStringLiteral("Warfarin");
        warfarin.indications = QStringLiteral("['Pain']");
        other.add(warfarin);
        QCOMPARE(hits_of(store, ItemKind::Drug, "warfarin"), QStringList()); // not committed yet
        other.commit();
        QCOMPARE(hits_of(store, ItemKind::Drug, "warfarin"), QStringList{"Warfarin"});
        QCOMPARE(hits_of(store, ItemKind::Drug, "pain").size(), 3);

        warfarin.name = QStringLiteral("Coumadin");
        other.update(warfarin);
        other.commit();
        QCOMPARE(hits_of(store, ItemKind::Drug, "warfarin"), QStringList());
        QCOMPARE(hits_of(store, ItemKind::Drug, "coumadin"), QStringList{"Coumadin"});

        other.remove(warfarin);
        other.commit();
        QCOMPARE(hits_of(store, ItemKind::Drug, "coumadin"), QStringList());

        QCOMPARE(hits_of(store, ItemKind::Note, "discharge"), QStringList());
        stores::NotesStore notes(*f.session);
        const auto saved = notes.save(std::nullopt, QStringLiteral("Discharge letter"), QString());
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        QCOMPARE(hits_of(store, ItemKind::Note, "discharge"), QStringList{"Discharge letter"});

        // A failed read comes back as an error, and the next search runs again.
        QSqlQuery drop(other_engine.connection());
        QVERIFY2(drop.exec(QStringLiteral("DROP TABLE notes")), qPrintable(drop.lastError().text()));
        const auto failed = store.search(QStringLiteral("discharge"), 5);
        QVERIFY(!failed.ok());
        QVERIFY2(failed.error().contains(QStringLiteral("notes")), qPrintable(failed.error()));
        db::create_missing_tables(other_engine);
        QCOMPARE(hits_of(store, ItemKind::Note, "discharge"), QStringList());
    }

    void describe()
    {
        QFETCH_GLOBAL(Dialect, dialect);
        Fixture f(dialect);
        const auto title_of = [&](ItemKind kind, const QString &key) -> QString {
            const auto hit = f.store->describe({kind, key});
            if (!hit.ok())
                return QStringLiteral("error: ") + hit.error();
            if (!*hit)
                return QStringLiteral("<gone>");
            if ((*hit)->matched_text != (*hit)->title || (*hit)->ref != ItemRef{kind, key})
                return QStringLiteral("<inconsistent>");
            return (*hit)->title;
        };
        const auto id_of = [&](const db::Table &table, const QString &column, const QString &value) {
            const auto rows = f.session->select_rows(table, column + QStringLiteral(" = ?"), {value});
            return rows.value(0).value(QStringLiteral("id")).toString();
        };
        QCOMPARE(title_of(ItemKind::Page, "Notes"), QStringLiteral("Notes"));
        QCOMPARE(title_of(ItemKind::Page, "Billing"), QStringLiteral("<gone>"));
        QCOMPARE(title_of(ItemKind::Calculator, "Notes"), QStringLiteral("<gone>")); // another kind's key
        const QString code = id_of(db::ICD10Code::table(), "code", "D64.9");
        QCOMPARE(title_of(ItemKind::Icd10Code, code), QString::fromUtf8("D64.9 — Anemia, unspecified"));
        const QString bp = id_of(db::MedicalAbbreviation::table(), "abbreviation", "BP");
        QCOMPARE(title_of(ItemKind::Abbreviation, bp), QStringLiteral("BP"));
        QCOMPARE(title_of(ItemKind::Abbreviation, "x" + bp), QStringLiteral("<gone>"));

        const QString note = id_of(db::Note::table(), "title", "Ward round");
        QCOMPARE(title_of(ItemKind::Note, note), QStringLiteral("Ward round"));
        stores::NotesStore notes(*f.session);
        QVERIFY(notes.save(note.toLongLong(), QStringLiteral("Ward round, day 2"), QString()).ok());
        QCOMPARE(title_of(ItemKind::Note, note), QStringLiteral("Ward round, day 2"));
        QVERIFY(notes.remove(note.toLongLong()).ok());
        QCOMPARE(title_of(ItemKind::Note, note), QStringLiteral("<gone>"));

        const QString anemia = id_of(db::Disease::table(), "name", "Anemia");
        QCOMPARE(title_of(ItemKind::Disease, anemia), QStringLiteral("Anemia"));
        f.database.exec(QStringLiteral("DELETE FROM diseases WHERE id = ") + anemia);
        QCOMPARE(title_of(ItemKind::Disease, anemia), QStringLiteral("<gone>"));
    }
};

QTEST_GUILESS_MAIN(TestDbQuickSearch)
#include "test_db_quick_search.moc"
