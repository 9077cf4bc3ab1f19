// Linked into the bundle's two executables. A bundle fresh from its archive holds only
// the shipped database; before main() runs, this puts it in place as the working database
// when there is none, so that the first start (from the menu, a file manager or a shell)
// shows the reference data. Start-up itself stays as it is, and a working database that
// exists, with the notes in it, is never replaced.

#include "utils/diagnostics.h"
#include "utils/resource_utils.h"
#include "utils/shipped_database.h"

#include <iostream> // the standard streams exist before this file's static object

namespace {

struct PlaceShippedDatabase
{
    PlaceShippedDatabase()
    {
        const QString folder = caliora::executable_folder();
        // The source tree's database is the developer's own; it has no shipped copy.
        if (caliora::detect_layout(folder) != caliora::ResourceLayout::Packaged)
            return;
        const QString working = caliora::resolve_resource_path(QStringLiteral("caliora/emr_local.db"),
                                                               caliora::ResourceLayout::Packaged, folder);
        const caliora::ShippedDatabaseResult result = caliora::place_shipped_database(working);
        // Start-up goes on and reports the database's own failure if there is one.
        if (result.outcome == caliora::ShippedDatabaseResult::Outcome::Failed)
            caliora::print_error(result.error);
    }
};

const PlaceShippedDatabase placeShippedDatabase;

} // namespace
