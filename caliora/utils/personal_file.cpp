#include "utils/personal_file.h"

#include "utils/diagnostics.h"
#include "utils/notes_export.h"
#include "utils/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace caliora {

QString personal_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Solvantra");
}

PersonalFile::PersonalFile(const QString &name)
    : m_path(QFileInfo(name).isAbsolute() ? name : personal_folder() + QLatin1Char('/') + name)
{
}

QByteArray PersonalFile::read() const
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        report_unusable(file.errorString());
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        report_unusable(file.errorString());
        return {};
    }
    return bytes;
}

void PersonalFile::report_unusable(const QString &reason) const
{
    print_error(QStringLiteral("Could not read '%1' (%2): starting empty; the file is kept until you change something.")
                    .arg(m_path, reason));
}

std::optional<QString> PersonalFile::write(const QByteArray &bytes) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    // Only the user's own files go there: the folder is made for its owner alone.
    if (!QFileInfo::exists(folder)) {
        errno = 0;
        if (!QDir().mkpath(folder))
            return QStringLiteral("%1: '%2'").arg(system_error_text(errno ? errno : EACCES), folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    if (auto error = save_file_atomically(m_path, [&](QIODevice &device) -> std::optional<QString> {
            if (device.write(bytes) != bytes.size())
                return device.errorString();
            return std::nullopt;
        }))
        return error;
    // An older file kept its mode through the save; these files are the user's alone.
    ::chmod(QFile::encodeName(m_path).constData(), 0600);
    return std::nullopt;
}

} // namespace caliora
