#include "utils/resource_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace caliora {

namespace {

QString packagedBaseFolder(const QString &executableFolder)
{
    const QFileInfo internal(QDir(executableFolder).filePath(QStringLiteral("_internal")));
    // A file named "_internal" does not count; only a folder does.
    return internal.isDir() ? internal.absoluteFilePath() : executableFolder;
}

} // namespace

QString resolve_resource_path(const QString &relative_path, ResourceLayout layout,
                              const QString &baseFolder)
{
    if (layout == ResourceLayout::Packaged) {
        QString shortened = relative_path;
        if (shortened.startsWith(QLatin1String("caliora/"))
            || shortened.startsWith(QLatin1String("caliora\\"))) {
            shortened.remove(0, 8);
        }
        return QDir(packagedBaseFolder(baseFolder)).filePath(shortened);
    }
    return QDir(baseFolder).filePath(relative_path);
}

QString executable_folder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Called while the data store is brought up, before the application object exists.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    return QDir::currentPath();
}

ResourceLayout detect_layout(const QString &executableFolder)
{
    const QString base = packagedBaseFolder(executableFolder);
    const QDir dir(base);
    const bool holdsResources = QFileInfo::exists(dir.filePath(QStringLiteral("styles/modern.qss")))
        || QFileInfo::exists(dir.filePath(QStringLiteral("emr_local.db")));
    if (holdsResources || base != executableFolder)
        return ResourceLayout::Packaged;
    return ResourceLayout::Source;
}

QString find_project_folder(const QString &executableFolder)
{
    QDir dir(executableFolder);
    do {
        QFile marker(dir.filePath(QString::fromLatin1(kProjectFolderMarker)));
        if (marker.open(QIODevice::ReadOnly)) {
            const QString folder = QString::fromUtf8(marker.readAll()).trimmed();
            if (!folder.isEmpty())
                return folder;
        }
    } while (dir.cdUp());
    return executableFolder;
}

QString source_project_folder()
{
    return find_project_folder(executable_folder());
}

QString get_resource_path(const QString &relative_path)
{
    const QString exeFolder = executable_folder();
    if (detect_layout(exeFolder) == ResourceLayout::Packaged)
        return resolve_resource_path(relative_path, ResourceLayout::Packaged, exeFolder);
    const QString projectParent = QFileInfo(source_project_folder()).absolutePath();
    return resolve_resource_path(relative_path, ResourceLayout::Source, projectParent);
}

} // namespace caliora
