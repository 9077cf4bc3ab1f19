// caliora-data: the reference data tool. Runs apart from the application.
//
//   caliora-data build [--data SOURCE] [--output FILE]
//       Creates a new SQLite database from the reference data; an existing file is left alone.
//   caliora-data refresh [--data SOURCE] [--database FILE]
//       Replaces the reference tables' rows with the reference data in one transaction,
//       creating missing tables; notes stay as they are.
//   caliora-data import-icd10 ORDER_FILE [--database FILE]
//       Loads an ICD-10-CM order file into "icd10_codes" in one transaction.
//   caliora-data create-search-indexes
//   caliora-data drop-search-indexes
//       Adds (or removes) the optional trigram indexes of the searched columns in a team
//       database on PostgreSQL, the one the settings store selects.
//
// SOURCE is a folder of curated files or an SQLite database file to take the reference
// tables from. Without --data a bundle uses its shipped database, a build tree the
// curated files under data/ of its source tree. Without --database, refresh and import
// use the database the settings store selects, as the program does (SQLite or PostgreSQL).

#include "database/reference_data.h"
#include "database/search_indexes.h"
#include "database/shipped_reference.h"
#include "stores/reference_store.h"
#include "utils/diagnostics.h"
#include "utils/icd10_order_file.h"
#include "utils/resource_utils.h"
#include "utils/shipped_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace caliora;

namespace {

constexpr int kUsageError = 2;

const char *const kUsage =
    "usage: caliora-data build [--data DIR|FILE] [--output FILE]\n"
    "       caliora-data refresh [--data DIR|FILE] [--database FILE]\n"
    "       caliora-data import-icd10 ORDER_FILE [--database FILE]\n"
    "       caliora-data create-search-indexes\n"
    "       caliora-data drop-search-indexes";

const QString kCreateIndexes = QStringLiteral("create-search-indexes");
const QString kDropIndexes = QStringLiteral("drop-search-indexes");

struct Arguments
{
    QString command;
    QStringList positional;
    QString data;
    QString output;
    QString database;
};

// The reference data without --data, found from the executable's own folder so that no
// path of the build machine is compiled in: a bundle's shipped database, or the curated
// files of the source tree that a build tree was made from.
QString defaultReferenceSource()
{
    if (detect_layout(executable_folder()) == ResourceLayout::Packaged)
        return shipped_database_path(get_resource_path(QStringLiteral("caliora/emr_local.db")));
    return QDir(QFileInfo(source_project_folder()).absolutePath()).filePath(QStringLiteral("data"));
}

std::optional<Arguments> parseArguments(const QStringList &list, QString &problem)
{
    Arguments args;
    args.data = defaultReferenceSource();
    if (list.size() < 2) {
        problem = QStringLiteral("no command given");
        return std::nullopt;
    }
    args.command = list[1];
    if (!QStringList{QStringLiteral("build"), QStringLiteral("refresh"), QStringLiteral("import-icd10"),
                     kCreateIndexes, kDropIndexes}
             .contains(args.command)) {
        problem = QStringLiteral("unknown command %1").arg(args.command);
        return std::nullopt;
    }
    const bool indexes = args.command == kCreateIndexes || args.command == kDropIndexes;
    for (qsizetype i = 2; i < list.size(); ++i) {
        const QString &word = list[i];
        QString *option = nullptr;
        if (indexes && (word == QLatin1String("--database") || word == QLatin1String("--data"))) {
            problem = QStringLiteral("%1 takes no options: it works on the PostgreSQL database that the "
                                     "settings select")
                          .arg(args.command);
            return std::nullopt;
        }
        if (word == QLatin1String("--data"))
            option = &args.data;
        else if (word == QLatin1String("--output") && args.command == QLatin1String("build"))
            option = &args.output;
        else if (word == QLatin1String("--database") && args.command != QLatin1String("build"))
            option = &args.database;
        if (option) {
            if (++i >= list.size()) {
                problem = QStringLiteral("%1 needs a value").arg(word);
                return std::nullopt;
            }
            *option = list[i];
        } else if (word.startsWith(QLatin1String("--"))) {
            problem = QStringLiteral("unknown option %1").arg(word);
            return std::nullopt;
        } else {
            args.positional << word;
        }
    }
    const qsizetype wanted = args.command == QLatin1String("import-icd10") ? 1 : 0;
    if (args.positional.size() != wanted) {
        problem = wanted ? QStringLiteral("import-icd10 takes one order file")
                         : QStringLiteral("%1 takes no file name").arg(args.command);
        return std::nullopt;
    }
    return args;
}

// The database to change: an SQLite file given on the command line, or the settings' choice.
db::ConnectionTarget targetFor(const Arguments &args)
{
    db::ConnectionTarget target;
    if (args.database.isEmpty()) {
        target = db::build_connection_target();
    } else {
        target.dialect = db::Dialect::SQLite;
        target.sqlitePath = QFileInfo(args.database).absoluteFilePath();
        target.url = QStringLiteral("sqlite:///") + target.sqlitePath;
    }
    // Opening a missing SQLite file would create an empty one; a typing error should not.
    if (target.dialect == db::Dialect::SQLite && !QFileInfo(target.sqlitePath).isFile())
        throw db::DatabaseError(
            QStringLiteral("there is no database at %1 (\"caliora-data build\" creates one)").arg(target.sqlitePath));
    return target;
}

// Describes the database without its password.
QString describe(const db::ConnectionTarget &target)
{
    if (target.dialect == db::Dialect::SQLite)
        return target.sqlitePath;
    return QStringLiteral("PostgreSQL database %1 on %2:%3").arg(target.dbname, target.host, target.port);
}

// The files the reference data at `source` is read from.
QFileInfoList sourceFiles(const QString &source)
{
    if (!QFileInfo(source).isDir())
        return {QFileInfo(source)};
    QFileInfoList files;
    for (const db::ReferenceSource &reference : db::reference_sources())
        files << QFileInfo(QDir(source).filePath(QString::fromLatin1(reference.fileName)));
    return files;
}

// "1558 icd10_codes, 80 diseases, ..." for the tables the data gives rows for.
QString rowCounts(const db::CuratedData &data)
{
    QStringList counts;
    for (const db::CuratedTable &table : data.tables) {
        if (table.present)
            counts << QStringLiteral("%1 %2").arg(table.rows.size()).arg(table.table->name);
    }
    return counts.join(QStringLiteral(", "));
}

int runBuild(const Arguments &args)
{
    const QString output = args.output.isEmpty() ? get_resource_path(QStringLiteral("caliora/emr_local.db"))
                                                 : args.output;
    const QFileInfo existing(output);
    if (existing.exists()) {
        // Said on every build until the file is refreshed, so that stale data is noticed.
        for (const QFileInfo &source : sourceFiles(args.data)) {
            if (source.exists() && source.lastModified() > existing.lastModified()) {
                print_line(QStringLiteral("%1 is older than the reference data in %2 and was left alone; "
                                          "\"caliora-data refresh --database %1\" updates its reference tables.")
                               .arg(output, args.data));
                break;
            }
        }
        return 0;
    }
    const db::CuratedData data = db::read_reference_data(args.data);
    for (const QString &message : data.messages)
        print_line(message);
    if (db::build_reference_database(output, data) == db::BuildOutcome::LeftAlone) {
        print_line(QStringLiteral("%1 appeared during the build and was left alone.").arg(output));
        return 0;
    }
    QStringList counts;
    for (const db::CuratedTable &table : data.tables)
        counts << QStringLiteral("%1 %2").arg(table.rows.size()).arg(table.table->name);
    print_line(QStringLiteral("Created %1: %2.").arg(output, counts.join(QStringLiteral(", "))));
    return 0;
}

int runRefresh(const Arguments &args)
{
    // All the reference data is read and checked before the database is touched.
    const db::CuratedData data = db::read_reference_data(args.data);
    for (const QString &message : data.messages)
        print_line(message);
    const db::ConnectionTarget target = targetFor(args);
    db::Engine engine(target);
    db::RefreshSummary summary;
    {
        db::Session session(engine);
        summary = db::refresh_reference_tables(session, data);
    }
    print_line(QStringLiteral("Refreshed %1 from %2: %3.").arg(describe(target), args.data, rowCounts(data)));
    if (!summary.keptTables.isEmpty())
        print_line(QStringLiteral("Left as they were: %1.").arg(summary.keptTables.join(QStringLiteral(", "))));
    return 0;
}

int runSearchIndexes(const Arguments &args)
{
    const db::ConnectionTarget target = db::build_connection_target();
    if (target.dialect != db::Dialect::PostgreSQL) {
        print_error(QStringLiteral("%1 is for a team database on PostgreSQL, but the settings select the SQLite "
                                   "file %2; nothing was changed")
                        .arg(args.command, target.sqlitePath));
        return 1;
    }
    db::Engine engine(target);
    if (args.command == kCreateIndexes) {
        const db::SearchIndexChange change =
            db::create_search_indexes(engine, stores::ReferenceStore::server_searched_columns());
        if (change.extensionCreated)
            print_line(QStringLiteral("Created the extension pg_trgm in %1.").arg(describe(target)));
        if (!change.changed.isEmpty())
            print_line(QStringLiteral("Created %1 trigram indexes in %2: %3.")
                           .arg(change.changed.size())
                           .arg(describe(target), change.changed.join(QStringLiteral(", "))));
        if (!change.unchanged.isEmpty())
            print_line(QStringLiteral("Already present: %1.").arg(change.unchanged.join(QStringLiteral(", "))));
        return 0;
    }
    const db::SearchIndexChange change = db::drop_search_indexes(engine);
    if (change.changed.isEmpty())
        print_line(QStringLiteral("%1 has no trigram indexes to drop.").arg(describe(target)));
    else
        print_line(QStringLiteral("Dropped %1 trigram indexes from %2: %3.")
                       .arg(change.changed.size())
                       .arg(describe(target), change.changed.join(QStringLiteral(", "))));
    return 0;
}

int runImport(const Arguments &args)
{
    const QString path = args.positional.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        print_error(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return 1;
    }
    const Icd10OrderResult parsed = parse_icd10_order_file(file.readAll());
    if (!parsed.ok()) {
        print_error(QStringLiteral("%1: %2; nothing was imported.").arg(path, parsed.error));
        return 1;
    }
    const db::ConnectionTarget target = targetFor(args);
    db::Engine engine(target);
    db::ImportSummary summary;
    {
        db::Session session(engine);
        summary = db::import_icd10_codes(session, parsed.entries);
    }
    print_line(QStringLiteral("Imported %1 codes (%2 billable, %3 replaced codes already present) into %4.")
                   .arg(summary.imported)
                   .arg(summary.billable)
                   .arg(summary.replaced)
                   .arg(describe(target)));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The SQL drivers are plugins; Qt loads them only with an application object.
    QCoreApplication app(argc, argv);
    QString problem;
    const std::optional<Arguments> args = parseArguments(QCoreApplication::arguments(), problem);
    if (!args) {
        print_error(problem + QLatin1Char('\n') + QString::fromLatin1(kUsage));
        return kUsageError;
    }
    try {
        if (args->command == QLatin1String("build"))
            return runBuild(*args);
        if (args->command == QLatin1String("refresh"))
            return runRefresh(*args);
        if (args->command == kCreateIndexes || args->command == kDropIndexes)
            return runSearchIndexes(*args);
        return runImport(*args);
    } catch (const std::exception &error) {
        print_error(error_text(error));
        return 1;
    }
}
