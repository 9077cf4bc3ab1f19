// The optional trigram indexes of a team database on PostgreSQL: the searches give the
// same rows in the same order with and without them, the commands that create and drop
// them, and the other commands working on a database that has them.

#include "database/reference_data.h"
#include "database/search_indexes.h"
#include "stores/notes_store.h"
#include "stores/reference_store.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>

using namespace caliora;
using caliora::db::Dialect;
using caliora::stores::HealthDomain;
using caliora::stores::ReferenceStore;

namespace {

const QList<HealthDomain> kDomains{HealthDomain::Diseases, HealthDomain::Icd10Codes, HealthDomain::Drugs,
                                   HealthDomain::Antidotes, HealthDomain::NormalValues};

QString toolPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/caliora-data"));
}

QStringList values(QSqlQuery &&query)
{
    QStringList list;
    while (query.next())
        list << query.value(0).toString();
    return list;
}

QStringList query_values(db::Engine &engine, const QString &sql)
{
    QSqlQuery query(engine.connection());
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    return values(std::move(query));
}

// The trigram indexes of the database, by name.
QStringList search_indexes(db::Engine &engine)
{
    QStringList names = query_values(engine, QStringLiteral("SELECT relname FROM pg_class WHERE relkind = 'i' "
                                                            "AND relname LIKE 'trgm\\_%' "
                                                            "AND relnamespace = current_schema()::regnamespace"));
    names.sort();
    return names;
}

QStringList expected_index_names()
{
    QStringList names;
    for (const db::SearchedColumn &column : ReferenceStore::server_searched_columns())
        names << db::search_index_name(*column.table, column.column);
    names.sort();
    return names;
}

// Texts that the searches are made of: every few rows a missing or an empty value, list
// literals, letters in both cases, non-ASCII letters, "%", "_" and a backslash stored in
// the text, figures and dots, a character that is no letter at all.
const QStringList kWords{
    QStringLiteral("Anemia"),        QStringLiteral("anemia of chronic disease"), QStringLiteral("ANEMIA"),
    QString::fromUtf8("Ärger"),      QString::fromUtf8("ärger"),                  QString::fromUtf8("Straße"),
    QString::fromUtf8("STRAẞE"),     QString::fromUtf8("İnsulin"),                QStringLiteral("pain_relief"),
    QStringLiteral("50% of PAIN"),   QStringLiteral("Fever"),                     QStringLiteral("heart failure"),
    QStringLiteral("E11.9"),         QStringLiteral("back\\slash"),               QStringLiteral("(primary)"),
    QString::fromUtf8("💊 tablet"), QStringLiteral("cardiac"),                   QStringLiteral("Hämoglobin"),
};

QVariant text_for(int row, int salt)
{
    const int pick = (row * 7 + salt * 5) % (kWords.size() + 2);
    if (pick == kWords.size())
        return QVariant();
    if (pick == kWords.size() + 1)
        return QStringLiteral("");
    return kWords[pick] + QLatin1Char(' ') + QString::number(row);
}

// For a column that takes no missing value: empty text instead.
QString required_text_for(int row, int salt)
{
    const QVariant text = text_for(row, salt);
    return text.isNull() ? QStringLiteral("") : text.toString();
}

QVariant literal_for(int row, int salt)
{
    if (row % 4 == 0)
        return text_for(row, salt);
    return QStringLiteral("['%1', '%2']").arg(kWords[(row + salt) % kWords.size()], kWords[(row * 3) % kWords.size()]);
}

constexpr int kRows = 400;

// Rows over several pages of each table; then some rows changed in place. A change of a
// column that no index holds keeps the row on its page under its first place (PostgreSQL's
// heap-only update), so an index scan returns it where it first was and a sequential scan
// where it is now; a change of a searched column moves it to the end for both.
void fill(db::Session &session)
{
    QList<QVariantMap> diseases, codes, drugs, antidotes, ranges;
    for (int i = 0; i < kRows; ++i) {
        diseases.append({{"name", required_text_for(i, 1)}, {"symptoms", literal_for(i, 2)},
                         {"treatment", literal_for(i, 3)}});
        codes.append({{"code", QStringLiteral("C%1.%2").arg(i / 10).arg(i % 10)},
                      {"description", required_text_for(i, 4)},
                      {"is_billable", i % 3 != 0}});
        drugs.append({{"name", required_text_for(i, 5)}, {"classification", text_for(i, 6)},
                      {"indications", literal_for(i, 7)}});
        antidotes.append({{"poison", required_text_for(i, 8)}, {"antidotes", literal_for(i, 9)}});
        // Few categories and analytes, so that many rows tie in the normal values' order.
        ranges.append({{"category", i % 11 == 0 ? QVariant() : QVariant(kWords[i % 3])},
                       {"analyte", kWords[(i / 3) % 4]},
                       {"sex_or_group", text_for(i, 10)},
                       {"medical_condition", text_for(i, 11)},
                       {"specimen", QStringLiteral("Serum")}});
    }
    session.insert_rows(db::Disease::table(), diseases, 100);
    session.insert_rows(db::ICD10Code::table(), codes, 100);
    session.insert_rows(db::Drug::table(), drugs, 100);
    session.insert_rows(db::Antidote::table(), antidotes, 100);
    session.insert_rows(db::MedicalNormalRange::table(), ranges, 100);
    session.commit();

    const QList<std::pair<const char *, const char *>> unsearched{
        {"diseases", "treatment"}, {"icd10_codes", "short_description"}, {"drugs", "classification"},
        {"antidotes", "details"},  {"medical_normal_ranges", "specimen"},
    };
    for (const auto &[table, column] : unsearched) {
        // The last page has room for the new versions.
        for (int id : {kRows - 12, kRows - 7, kRows - 3})
            session.execute(QStringLiteral("UPDATE %1 SET %2 = 'changed' WHERE id = ?").arg(table, column), {id},
                            true);
    }
    session.execute(QStringLiteral("UPDATE diseases SET name = 'Anemia moved' WHERE id = 2"), {}, true);
    session.execute(QStringLiteral("UPDATE medical_normal_ranges SET analyte = 'Anemia' WHERE id = 5"), {}, true);
    session.commit();
}

// What the store hands back for one text: every row with every value, in order.
QStringList describe(const QList<stores::ReferenceRow> &rows)
{
    QStringList lines;
    for (const stores::ReferenceRow &row : rows) {
        QStringList parts{QString::number(row.id)};
        for (const QVariant &value : row.values)
            parts << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        lines << parts.join(QLatin1Char('|'));
    }
    return lines;
}

QStringList describe(const stores::ReferenceRows &rows)
{
    QList<stores::ReferenceRow> list;
    for (qsizetype i = 0; i < rows.size(); ++i)
        list << rows.at(i);
    return describe(list);
}

QStringList describe(const QList<db::MedicalNormalRange> &ranges)
{
    const auto shown = [](const QString &value) { return value.isNull() ? QStringLiteral("<null>") : value; };
    QStringList lines;
    for (const db::MedicalNormalRange &range : ranges)
        lines << QStringLiteral("%1|%2|%3").arg(*range.id).arg(shown(range.category), shown(range.analyte));
    return lines;
}

// The searches through the store: the Health Tools ones answered from its copies.
QMap<QString, QStringList> search_all(db::Session &session, const QString &text)
{
    ReferenceStore store(session);
    QMap<QString, QStringList> results;
    for (const HealthDomain domain : kDomains) {
        const db::Table &table = ReferenceStore::table_of(domain);
        const auto rows = store.search(domain, text, table.columnNames());
        if (!rows.ok())
            throw std::runtime_error(rows.error().toStdString());
        results[table.name] = describe(*rows);
    }
    const auto ranges = store.normal_values(text);
    if (!ranges.ok())
        throw std::runtime_error(ranges.error().toStdString());
    results[QStringLiteral("normal values")] = describe(*ranges);
    return results;
}

// The same searches as the server answers them: the queries the store's copies stand in
// for, which the trigram indexes serve (the normal values search is one in any case).
QMap<QString, QStringList> query_all(db::Session &session, const QString &text)
{
    QMap<QString, QStringList> results;
    for (const HealthDomain domain : kDomains) {
        const db::Table &table = ReferenceStore::table_of(domain);
        const int id = table.index_of(QStringLiteral("id"));
        QList<stores::ReferenceRow> rows;
        for (QVariantList &values :
             session.search_values_in_table_order(table, ReferenceStore::searched_columns(domain), text)) {
            stores::ReferenceRow &row = rows.emplace_back();
            row.id = values.value(id).toLongLong();
            row.values = std::move(values);
        }
        results[table.name] = describe(rows);
    }
    ReferenceStore store(session);
    const auto ranges = store.normal_values(text);
    if (!ranges.ok())
        throw std::runtime_error(ranges.error().toStdString());
    results[QStringLiteral("normal values")] = describe(*ranges);
    return results;
}

// Sets a planner switch on the connection for the rest of its life (outside a transaction).
void set_planner(db::Engine &engine, const QString &setting)
{
    QSqlQuery query(engine.connection());
    if (!query.exec(QStringLiteral("SET ") + setting))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// One transaction on the engine's connection around reads of a session, which runs reads
// on their own otherwise: the server's per-transaction statistics then cover them all.
class ReadTransaction
{
public:
    explicit ReadTransaction(db::Engine &engine)
        : m_connection(engine.connection())
    {
        if (!m_connection.transaction())
            throw std::runtime_error(m_connection.lastError().text().toStdString());
    }
    ~ReadTransaction() { m_connection.rollback(); }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    QSqlDatabase m_connection;
};

// Every index of the schema (the tables' own and the trigram ones) with its definition.
QStringList index_definitions(db::Engine &engine)
{
    QStringList definitions = query_values(
        engine, QStringLiteral("SELECT indexrelid::regclass || ' ' || indexrelid || ' ' || pg_get_indexdef(indexrelid) "
                               "FROM pg_index JOIN pg_class c ON c.oid = indexrelid "
                               "WHERE c.relnamespace = current_schema()::regnamespace AND indisvalid"));
    definitions.sort();
    return definitions;
}

// The ten tables as a reader of the database sees them: each column with its type,
// nullability and default, each constraint, and a digest of the rows in id order.
QStringList table_definitions(db::Engine &engine)
{
    QStringList lines;
    for (const db::Table *table : db::all_tables()) {
        lines << query_values(engine, QStringLiteral("SELECT column_name || ' ' || data_type || ' ' || is_nullable || ' ' "
                                                     "|| coalesce(column_default, '-') FROM information_schema.columns "
                                                     "WHERE table_schema = current_schema() AND table_name = '%1' "
                                                     "ORDER BY ordinal_position")
                                          .arg(table->name));
        lines << query_values(engine, QStringLiteral("SELECT conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
                                                     "WHERE conrelid = '%1'::regclass ORDER BY conname")
                                          .arg(table->name));
        lines << query_values(engine, QStringLiteral("SELECT '%1 ' || count(*) || ' ' || "
                                                     "coalesce(md5(string_agg(t::text, E'\\n' ORDER BY id)), '-') "
                                                     "FROM %1 t")
                                          .arg(table->name));
    }
    return lines;
}

// A login role of the test server that is not a superuser, dropped again with whatever it
// owns in `database`.
class TestRole
{
public:
    explicit TestRole(test::TestDatabase &database)
        : m_database(database)
        , m_name(QStringLiteral("caliora_role_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)))
    {
        m_database.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(m_name, password()));
    }
    ~TestRole()
    {
        try {
            m_database.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2")
                                .arg(m_database.target().dbname, m_database.target().user));
            m_database.exec(QStringLiteral("DROP OWNED BY %1").arg(m_name));
            m_database.exec(QStringLiteral("DROP ROLE %1").arg(m_name));
        } catch (const std::exception &error) {
            qWarning("could not drop the test role: %s", error.what());
        }
    }
    TestRole(const TestRole &) = delete;
    TestRole &operator=(const TestRole &) = delete;

    const QString &name() const { return m_name; }
    static QString password() { return QStringLiteral("r0le-p@ss"); }
    db::ConnectionTarget target() const
    {
        db::ConnectionTarget target = m_database.target();
        target.user = m_name;
        target.password = password();
        return target;
    }

private:
    test::TestDatabase &m_database;
    QString m_name;
};

QString error_of(const std::function<void()> &work)
{
    try {
        work();
    } catch (const db::DatabaseError &error) {
        return error.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestDbSearchIndexes : public QObject
{
    Q_OBJECT

    // One filled database for the search cases, made once: each case adds and drops the
    // indexes itself.
    std::unique_ptr<test::TestDatabase> m_filled;

    test::TestDatabase &filled()
    {
        if (!m_filled) {
            m_filled = std::make_unique<test::TestDatabase>(Dialect::PostgreSQL);
            m_filled->create_tables();
            db::Session session(m_filled->engine());
            fill(session);
        }
        return *m_filled;
    }

private slots:
    // A case that failed half-way may have left its indexes behind.
    void init()
    {
        if (m_filled)
            db::drop_search_indexes(m_filled->engine());
    }
    void cleanupTestCase() { m_filled.reset(); }

    // The commands as a team's administrator runs them: created once, then nothing to do;
    // dropped once, then nothing to do; the ten tables (columns, constraints, rows) and
    // their own indexes untouched throughout.
    void commandsCreateAndDropOnce()
    {
        CALIORA_REQUIRE_POSTGRES();
        QVERIFY2(QFile::exists(toolPath()), qPrintable(toolPath()));
        test::TestDatabase database(Dialect::PostgreSQL);
        database.create_tables();
        {
            db::Session session(database.engine());
            fill(session);
        }
        test::TemporarySettings settings;
        database.write_settings(settings);
        const QStringList ownIndexes = index_definitions(database.engine());
        const QStringList tables = table_definitions(database.engine());
        QVERIFY2(tables.contains(QRegularExpression(QStringLiteral("^diseases %1 [0-9a-f]{32}$").arg(kRows))),
                 qPrintable(tables.join(QLatin1Char('\n'))));
        const QString where = QStringLiteral("PostgreSQL database %1 on %2:%3")
                                  .arg(database.target().dbname, database.target().host, database.target().port);
        const QString password = database.target().password;

        const auto created = test::run_program(toolPath(), {QStringLiteral("create-search-indexes")}, settings.folder());
        QVERIFY2(created.finished && created.exitCode == 0, qPrintable(created.err));
        const QStringList names = expected_index_names();
        QCOMPARE(created.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).first(),
                 QStringLiteral("Created the extension pg_trgm in %1.").arg(where));
        QVERIFY2(created.out.contains(QStringLiteral("Created %1 trigram indexes in %2: ").arg(names.size()).arg(where)),
                 qPrintable(created.out));
        QCOMPARE(search_indexes(database.engine()), names);
        // Each a GIN trigram index of its column.
        for (const db::SearchedColumn &column : ReferenceStore::server_searched_columns()) {
            const QString name = db::search_index_name(*column.table, column.column);
            const QStringList definition = query_values(
                database.engine(), QStringLiteral("SELECT pg_get_indexdef('%1'::regclass)").arg(name));
            QVERIFY2(definition.value(0).endsWith(QStringLiteral(" ON public.%1 USING gin (%2 gin_trgm_ops)")
                                                      .arg(column.table->name, column.column)),
                     qPrintable(definition.value(0)));
        }
        const QStringList withIndexes = index_definitions(database.engine());
        QCOMPARE(table_definitions(database.engine()), tables);

        const auto again = test::run_program(toolPath(), {QStringLiteral("create-search-indexes")}, settings.folder());
        QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.err));
        QStringList inColumnOrder;
        for (const db::SearchedColumn &column : ReferenceStore::server_searched_columns())
            inColumnOrder << db::search_index_name(*column.table, column.column);
        QCOMPARE(again.out.trimmed(), QStringLiteral("Already present: %1.").arg(inColumnOrder.join(QStringLiteral(", "))));
        QCOMPARE(index_definitions(database.engine()), withIndexes); // the same objects (oids), not new ones
        QCOMPARE(table_definitions(database.engine()), tables);

        const auto dropped = test::run_program(toolPath(), {QStringLiteral("drop-search-indexes")}, settings.folder());
        QVERIFY2(dropped.finished && dropped.exitCode == 0, qPrintable(dropped.err));
        QVERIFY2(dropped.out.startsWith(QStringLiteral("Dropped %1 trigram indexes from %2: ").arg(names.size()).arg(where)),
                 qPrintable(dropped.out));
        QCOMPARE(index_definitions(database.engine()), ownIndexes);
        QCOMPARE(table_definitions(database.engine()), tables);
        QCOMPARE(db::extension_state(database.engine(), QStringLiteral("pg_trgm")), db::ExtensionState::Installed);

        const auto nothing = test::run_program(toolPath(), {QStringLiteral("drop-search-indexes")}, settings.folder());
        QVERIFY2(nothing.finished && nothing.exitCode == 0, qPrintable(nothing.err));
        QCOMPARE(nothing.out.trimmed(), QStringLiteral("%1 has no trigram indexes to drop.").arg(where));
        QCOMPARE(index_definitions(database.engine()), ownIndexes);
        QCOMPARE(table_definitions(database.engine()), tables);

        for (const auto *result : {&created, &again, &dropped, &nothing})
            QVERIFY(!(result->out + result->err).contains(password));
    }

    void commandsRefuseSqlite_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("create") << QStringLiteral("create-search-indexes");
        QTest::newRow("drop") << QStringLiteral("drop-search-indexes");
    }

    // The settings select the SQLite file: the command says so and leaves the file alone;
    // --database, which names an SQLite file, is not taken.
    void commandsRefuseSqlite()
    {
        QFETCH(QString, command);
        test::TemporarySettings settings;
        settings.set(QStringLiteral("db_type"), QStringLiteral("sqlite"));
        const auto refused = test::run_program(toolPath(), {command}, settings.folder());
        QVERIFY(refused.finished);
        QCOMPARE(refused.exitCode, 1);
        const QString prefix =
            command + QStringLiteral(" is for a team database on PostgreSQL, but the settings select the SQLite file ");
        const QString error = refused.err.trimmed();
        QVERIFY2(error.startsWith(prefix) && error.endsWith(QStringLiteral("; nothing was changed")),
                 qPrintable(error));
        const QString file = error.mid(prefix.size()).chopped(QStringLiteral("; nothing was changed").size());
        QVERIFY2(QFileInfo(file).isAbsolute() && file.endsWith(QStringLiteral("/emr_local.db")), qPrintable(file));
        QCOMPARE(refused.out, QString());

        QTemporaryDir folder;
        const QString sqlite = folder.filePath(QStringLiteral("team.db"));
        const auto withFile = test::run_program(toolPath(), {command, QStringLiteral("--database"), sqlite}, settings.folder());
        QVERIFY(withFile.finished);
        QCOMPARE(withFile.exitCode, 2);
        QVERIFY2(withFile.err.startsWith(command + QStringLiteral(" takes no options: it works on the PostgreSQL "
                                                                  "database that the settings select\n")),
                 qPrintable(withFile.err));
        QVERIFY(!QFile::exists(sqlite));
    }

    // A role that may not create the extension, and one that may not index the tables,
    // each told what is missing, with nothing changed; the owner of the database, without
    // being a superuser, may do both.
    void rightsTheCommandNeeds()
    {
        CALIORA_REQUIRE_POSTGRES();
        test::TestDatabase database(Dialect::PostgreSQL);
        database.create_tables();
        const QList<db::SearchedColumn> columns = ReferenceStore::server_searched_columns();
        QCOMPARE(db::extension_state(database.engine(), QStringLiteral("pg_trgm")), db::ExtensionState::Available);
        QCOMPARE(db::extension_state(database.engine(), QStringLiteral("caliora_no_such_extension")),
                 db::ExtensionState::Missing);
        {
            // A role that reads the tables, as a clinician's may, but owns nothing.
            TestRole reader(database);
            database.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader.name()));
            db::Engine engine(reader.target());
            const QString noExtension = error_of([&] { db::create_search_indexes(engine, columns); });
            QVERIFY2(noExtension.startsWith(QStringLiteral("the role %1 may not create the extension pg_trgm "
                                                           "(permission denied to create extension \"pg_trgm\"")
                                                .arg(reader.name())),
                     qPrintable(noExtension));
            QVERIFY2(noExtension.contains(QStringLiteral("CREATE EXTENSION pg_trgm; in the database %1")
                                              .arg(database.target().dbname)),
                     qPrintable(noExtension));
            QVERIFY(noExtension.endsWith(QStringLiteral("nothing was changed")));
            QVERIFY(!noExtension.contains(TestRole::password()));
            QCOMPARE(db::extension_state(database.engine(), QStringLiteral("pg_trgm")), db::ExtensionState::Available);

            // With the extension in place (made by a superuser) the tables' owner is missing.
            database.exec(QStringLiteral("CREATE EXTENSION pg_trgm"));
            const QString notOwner = error_of([&] { db::create_search_indexes(engine, columns); });
            QCOMPARE(notOwner, QStringLiteral("the role %1 may not add indexes to the table diseases (must be owner of "
                                              "table diseases); the role that owns the tables, the one that created "
                                              "them, can; nothing was changed")
                                   .arg(reader.name()));
            QCOMPARE(search_indexes(database.engine()), QStringList());
            database.exec(QStringLiteral("DROP EXTENSION pg_trgm"));
        }
        {
            // A team's role as the README sets it up: it owns the database and so the tables
            // it creates there.
            TestRole owner(database);
            database.exec(QStringLiteral("DROP TABLE %1").arg([] {
                QStringList names;
                for (const db::Table *table : db::all_tables())
                    names << table->name;
                return names.join(QStringLiteral(", "));
            }()));
            database.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database.target().dbname, owner.name()));
            db::Engine engine(owner.target());
            const db::SearchIndexChange change = db::create_search_indexes(engine, columns);
            QVERIFY(change.extensionCreated);
            QCOMPARE(change.changed.size(), columns.size());
            QCOMPARE(search_indexes(database.engine()), expected_index_names());
            QCOMPARE(db::drop_search_indexes(engine).changed.size(), columns.size());
        }
    }

    // A running Caliora that has searched holds no transaction, so the drop goes ahead
    // while it stays open; a connection with a transaction open on a table makes the drop
    // give up: it says why and changes nothing.
    void dropWaitsOnlyForOpenTransactions()
    {
        CALIORA_REQUIRE_POSTGRES();
        test::TestDatabase &database = filled();
        db::Engine admin(database.target());
        db::create_search_indexes(admin, ReferenceStore::server_searched_columns());

        db::Engine client(database.target());
        db::Session session(client);
        ReferenceStore store(session);
        QVERIFY(store.search(HealthDomain::Drugs, QStringLiteral("ane"), {QStringLiteral("name")}).ok());
        QCOMPARE(db::drop_search_indexes(admin).changed.size(), expected_index_names().size());
        QVERIFY(store.search(HealthDomain::Drugs, QStringLiteral("ane"), {QStringLiteral("name")}).ok());

        db::create_search_indexes(admin, ReferenceStore::server_searched_columns());
        db::Engine holder(database.target());
        QSqlDatabase connection = holder.connection();
        QVERIFY(connection.transaction());
        QSqlQuery read(connection);
        QVERIFY2(read.exec(QStringLiteral("SELECT count(*) FROM drugs")), qPrintable(read.lastError().text()));
        QCOMPARE(error_of([&] { db::drop_search_indexes(admin); }),
                 QStringLiteral("the table drugs is in use: another connection has a transaction open on it (a "
                                "refresh or an import in progress, or a session of a database client), and "
                                "dropping an index must wait for it to end; run this again once it has; nothing "
                                "was changed"));
        QCOMPARE(search_indexes(admin), expected_index_names());
        // The searches go on meanwhile.
        QVERIFY(store.search(HealthDomain::Drugs, QStringLiteral("ane"), {QStringLiteral("name")}).ok());

        read.finish();
        QVERIFY(connection.rollback());
        QCOMPARE(db::drop_search_indexes(admin).changed.size(), expected_index_names().size());
    }

    // With the indexes in place: the maintenance entry, a refresh and an import through
    // caliora-data, creating missing tables, and saving and deleting a note all work; the
    // indexes stay valid and serve the new rows.
    void otherCommandsWorkWithIndexes()
    {
        CALIORA_REQUIRE_POSTGRES();
        test::TestDatabase database(Dialect::PostgreSQL);
        database.create_tables();
        db::create_search_indexes(database.engine(), ReferenceStore::server_searched_columns());
        const QStringList withIndexes = index_definitions(database.engine());
        test::TemporarySettings settings;
        database.write_settings(settings);

        const auto seeded = test::run_program(QStringLiteral(CALIORA_MAINTENANCE_PATH), {}, settings.folder());
        QVERIFY2(seeded.finished && seeded.exitCode == 0, qPrintable(seeded.err));
        QCOMPARE(seeded.out.trimmed(), QStringLiteral("Database initialized and seeded."));

        const auto refreshed = test::run_program(
            toolPath(), {QStringLiteral("refresh"), QStringLiteral("--data"), QStringLiteral(CALIORA_SOURCE_ROOT "/data")},
            settings.folder());
        QVERIFY2(refreshed.finished && refreshed.exitCode == 0, qPrintable(refreshed.err));
        QVERIFY2(refreshed.out.startsWith(QStringLiteral("Refreshed PostgreSQL database ")), qPrintable(refreshed.out));

        QTemporaryDir folder;
        QFile order(folder.filePath(QStringLiteral("order.txt")));
        QVERIFY(order.open(QIODevice::WriteOnly));
        // The release's layout: order (5), code without its dot (7), flag, short text (60), long text.
        order.write(QStringLiteral("00001 %1 1 %2 Zzyzzx syndrome\n")
                        .arg(QStringLiteral("Z9991"), -7)
                        .arg(QStringLiteral("Zzyzzx short"), -60)
                        .toUtf8());
        order.close();
        const auto imported = test::run_program(toolPath(), {QStringLiteral("import-icd10"), order.fileName()},
                                                settings.folder());
        QVERIFY2(imported.finished && imported.exitCode == 0, qPrintable(imported.err));

        {
            test::CapturedOutput output;
            db::init_db(database.engine());
            QCOMPARE(output.out(), QString());
        }
        {
            db::Session session(database.engine());
            stores::NotesStore notes(session);
            const auto added = notes.save(std::nullopt, QStringLiteral("Ward round"), QStringLiteral("anemia"));
            QVERIFY2(added.ok(), qPrintable(added.error()));
            const auto listed = notes.list();
            QVERIFY(listed.ok() && listed->size() == 1);
            const auto removed = notes.remove(*listed->first().id);
            QVERIFY2(removed.ok() && *removed == stores::NotesStore::DeleteOutcome::Deleted, qPrintable(removed.error()));
        }

        // The same indexes, still valid (index_definitions lists valid ones only) ...
        QCOMPARE(index_definitions(database.engine()), withIndexes);
        // ... serving the rows the commands wrote.
        db::Engine engine(database.target());
        set_planner(engine, QStringLiteral("enable_seqscan = off"));
        db::Session session(engine);
        ReadTransaction transaction(engine);
        const db::Table &codes = db::ICD10Code::table();
        const QList<QVariantList> code = session.search_values_in_table_order(
            codes, ReferenceStore::searched_columns(HealthDomain::Icd10Codes), QStringLiteral("zzyzzx"));
        QCOMPARE(code.size(), 1);
        QCOMPARE(code.first().value(codes.index_of(QStringLiteral("code"))).toString(), QStringLiteral("Z99.91"));
        const QList<QVariantList> drugs = session.search_values_in_table_order(
            db::Drug::table(), ReferenceStore::searched_columns(HealthDomain::Drugs), QStringLiteral("metformin"));
        QVERIFY2(!drugs.isEmpty(), "the refreshed drugs are not found through the index");
        const QStringList scans = values(session.execute(QStringLiteral(
            "SELECT relname FROM pg_stat_xact_user_tables WHERE seq_scan > 0 AND relname IN ('icd10_codes', 'drugs')")));
        QCOMPARE(scans, QStringList());
        const QStringList indexed = values(session.execute(QStringLiteral(
            "SELECT relname FROM pg_stat_xact_user_tables WHERE idx_scan > 0 AND relname IN ('icd10_codes', 'drugs') "
            "ORDER BY relname")));
        QCOMPARE(indexed, (QStringList{QStringLiteral("drugs"), QStringLiteral("icd10_codes")}));
    }

    // The fixture does what the comparison below needs: where the server reads through
    // the indexes, some rows come in another order than a sequential scan gives them.
    void fixtureHasRowsAnIndexScanReorders()
    {
        CALIORA_REQUIRE_POSTGRES();
        test::TestDatabase &database = filled();
        db::Engine admin(database.target());
        db::create_search_indexes(admin, ReferenceStore::server_searched_columns());
        for (const HealthDomain domain : kDomains) {
            const db::Table &table = ReferenceStore::table_of(domain);
            QStringList conditions;
            for (const QString &column : ReferenceStore::searched_columns(domain))
                conditions << column + QStringLiteral(" ILIKE '%'");
            const QString sql =
                QStringLiteral("SELECT id FROM %1 WHERE %2").arg(table.name, conditions.join(QStringLiteral(" OR ")));
            db::Engine engine(database.target());
            set_planner(engine, QStringLiteral("enable_bitmapscan = off"));
            const QStringList scanned = query_values(engine, sql);
            set_planner(engine, QStringLiteral("enable_bitmapscan = on"));
            set_planner(engine, QStringLiteral("enable_seqscan = off"));
            const QStringList indexed = query_values(engine, sql);
            QVERIFY2(!scanned.isEmpty(), qPrintable(table.name));
            QCOMPARE(QSet<QString>(indexed.cbegin(), indexed.cend()), QSet<QString>(scanned.cbegin(), scanned.cend()));
            QVERIFY2(indexed != scanned, qPrintable(table.name + QStringLiteral(": the index gives the scan's order")));
        }
        db::drop_search_indexes(admin);
    }

    void sameRowsWithAndWithoutIndexes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one letter") << QStringLiteral("a");
        QTest::newRow("two letters") << QStringLiteral("an");
        QTest::newRow("three letters") << QStringLiteral("ane");
        QTest::newRow("a word") << QStringLiteral("anemia");
        QTest::newRow("upper case") << QStringLiteral("ANEMIA");
        QTest::newRow("blank inside") << QStringLiteral("heart fa");
        QTest::newRow("non-ASCII lower case finds upper case") << QString::fromUtf8("ärg");
        QTest::newRow("non-ASCII upper case") << QString::fromUtf8("HÄMO");
        QTest::newRow("sharp s") << QString::fromUtf8("straß");
        QTest::newRow("capital sharp s") << QString::fromUtf8("STRAẞ");
        QTest::newRow("dotted capital I") << QString::fromUtf8("İns");
        QTest::newRow("percent inside") << QStringLiteral("50%pain");
        QTest::newRow("percent alone") << QStringLiteral("%");
        QTest::newRow("underscore inside") << QStringLiteral("pain_re");
        QTest::newRow("underscore alone") << QStringLiteral("_");
        QTest::newRow("backslash escapes percent") << QStringLiteral("50\\% of");
        QTest::newRow("backslash escapes underscore") << QStringLiteral("n\\_r");
        QTest::newRow("backslash escapes a letter") << QStringLiteral("back\\slash");
        QTest::newRow("figures and a dot") << QStringLiteral("11.9");
        QTest::newRow("list literal punctuation") << QStringLiteral("['Fev");
        QTest::newRow("no letter at all") << QString::fromUtf8("💊");
        QTest::newRow("nothing matches") << QStringLiteral("zzqx");
    }

    // The searches through the store, on the test server, without the indexes and with
    // them, and the queries the store's copies stand in for with the indexes and the server
    // made to read through them (on tables this small it would rather scan): all compared
    // row by row, order included.
    void sameRowsWithAndWithoutIndexes()
    {
        CALIORA_REQUIRE_POSTGRES();
        QFETCH(QString, text);
        test::TestDatabase &database = filled();
        db::Engine admin(database.target());
        QCOMPARE(search_indexes(admin), QStringList());

        QMap<QString, QStringList> without;
        {
            db::Engine engine(database.target());
            db::Session session(engine);
            without = search_all(session, text);
        }

        db::create_search_indexes(admin, ReferenceStore::server_searched_columns());
        QMap<QString, QStringList> with;
        QMap<QString, QStringList> with_store;
        {
            db::Engine engine(database.target());
            db::Session session(engine);
            with_store = search_all(session, text);
        }
        {
            db::Engine engine(database.target());
            set_planner(engine, QStringLiteral("enable_seqscan = off"));
            db::Session session(engine);
            ReadTransaction transaction(engine);
            with = query_all(session, text);
            // Nothing was read by a sequential scan: every row came through an index.
            const QStringList scans = values(session.execute(
                QStringLiteral("SELECT relname || ' ' || seq_scan FROM pg_stat_xact_user_tables "
                               "WHERE seq_scan > 0 ORDER BY relname")));
            QCOMPARE(scans, QStringList());
            const QStringList used = values(session.execute(
                QStringLiteral("SELECT relname FROM pg_class WHERE relkind = 'i' AND relname LIKE 'trgm\\_%' "
                               "AND pg_stat_get_xact_numscans(oid) > 0 ORDER BY relname")));
            QVERIFY2(!used.isEmpty(), "no trigram index was used");
        }
        db::drop_search_indexes(admin);

        QCOMPARE(with.keys(), without.keys());
        QCOMPARE(with_store.keys(), without.keys());
        for (auto it = without.cbegin(); it != without.cend(); ++it) {
            QCOMPARE(with.value(it.key()).join(QLatin1Char('\n')), it.value().join(QLatin1Char('\n')));
            QCOMPARE(with_store.value(it.key()).join(QLatin1Char('\n')), it.value().join(QLatin1Char('\n')));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbSearchIndexes)
#include "test_db_search_indexes.moc"
