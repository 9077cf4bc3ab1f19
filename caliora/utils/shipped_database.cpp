#include "utils/shipped_database.h"

#include "utils/diagnostics.h"
#include "utils/resource_utils.h"

#include <QFile>
#include <QFileInfo>

namespace caliora {

namespace {

bool nameTaken(const QString &path)
{
    // exists() follows links, so a dangling link would read as free; copying onto it
    // would write wherever it points.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString shipped_database_path(const QString &workingDatabasePath)
{
    return workingDatabasePath + QStringLiteral(".dist");
}

ShippedDatabaseResult place_shipped_database(const QString &workingDatabasePath)
{
    using Outcome = ShippedDatabaseResult::Outcome;
    if (nameTaken(workingDatabasePath))
        return {Outcome::KeptExisting, {}};
    const QString shipped = shipped_database_path(workingDatabasePath);
    if (!QFileInfo(shipped).isFile())
        return {Outcome::NoneShipped, {}};
    // QFile::copy writes a temporary file and renames it, and never replaces an existing
    // target: a half-written copy is never taken for the working database.
    QFile source(shipped);
    if (source.copy(workingDatabasePath))
        return {Outcome::Placed, {}};
    if (nameTaken(workingDatabasePath))
        return {Outcome::KeptExisting, {}};
    return {Outcome::Failed, QStringLiteral("Cannot put the shipped database %1 in place as %2: %3")
                                 .arg(shipped, workingDatabasePath, source.errorString())};
}

void place_shipped_database_for_bundle()
{
    const QString folder = executable_folder();
    if (detect_layout(folder) != ResourceLayout::Packaged)
        return;
    const QString working = resolve_resource_path(QStringLiteral("caliora/emr_local.db"),
                                                  ResourceLayout::Packaged, folder);
    const ShippedDatabaseResult result = place_shipped_database(working);
    if (result.outcome == ShippedDatabaseResult::Outcome::Failed)
        print_error(result.error);
}

} // namespace caliora
