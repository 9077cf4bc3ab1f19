#pragma once

#include <QString>

namespace caliora {

// A bundle ships its filled database as "emr_local.db.dist" beside the working database
// "emr_local.db" that the program opens and writes notes into. Archives carry only the
// shipped copy, so unpacking a newer bundle over an older one never touches the working
// database; the working one is made from the shipped copy only while it does not exist.
struct ShippedDatabaseResult
{
    enum class Outcome {
        Placed,       // the shipped copy became the working database
        KeptExisting, // a working database was there already and stays as it is
        NoneShipped,  // no working database and no shipped copy: nothing to do
        Failed,       // the copy could not be made; `error` says why
    };
    Outcome outcome = Outcome::NoneShipped;
    QString error;
};

// The shipped copy's path for a working database path.
QString shipped_database_path(const QString &workingDatabasePath);

// Puts the shipped copy in place as the working database at `workingDatabasePath` when
// no file (or dangling link) of that name exists. Never overwrites; a working database
// that appears meanwhile (a second process starting) is kept.
ShippedDatabaseResult place_shipped_database(const QString &workingDatabasePath);

// For the running program: in the packaged layout, puts the bundle's shipped database in
// place when there is no working database yet, so that a bundle fresh from its archive
// starts on the reference data however it is launched. The source tree's database is the
// developer's own and is left alone. A failed copy is reported on standard error; start-up
// goes on and reports the database's own failure if there is one.
void place_shipped_database_for_bundle();

} // namespace caliora
