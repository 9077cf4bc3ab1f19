#pragma once

#include <QString>

namespace caliora {

// Where the program's resource files live.
enum class ResourceLayout {
    Packaged, // resources beside the executable, or in its "_internal" folder
    Source,   // resources in the project folder of the source tree
};

// Resolves one resource path ("caliora/styles/modern.qss", "caliora/emr_local.db")
// for an explicit layout. `baseFolder` is the executable's folder for the packaged
// layout and the project folder's parent for the source layout. Never checks that
// the target exists.
QString resolve_resource_path(const QString &relative_path, ResourceLayout layout,
                              const QString &baseFolder);

// The folder that holds the running executable; works before a QCoreApplication exists.
QString executable_folder();

// The layout the running program is in: packaged when the executable's folder (or its
// "_internal" folder) holds a resource file, source otherwise.
ResourceLayout detect_layout(const QString &executableFolder);

// The build writes this file into the top folder of its build tree, naming the project
// folder of the source tree; it is never installed. Only programs in the source layout
// look for it, so installed programs carry no build path.
inline constexpr char kProjectFolderMarker[] = "caliora-project-folder.txt";

// The project folder named by the marker in `executableFolder` or the nearest folder
// above it; `executableFolder` itself when there is none.
QString find_project_folder(const QString &executableFolder);

// The project folder of the source tree this build came from.
QString source_project_folder();

// Absolute path of a resource file for the running program.
QString get_resource_path(const QString &relative_path);

} // namespace caliora
