#pragma once

// Small files that belong to the user rather than to a team: the favourites and recent
// items, the personal spelling word list. They live in the user's configuration folder,
// never in the read-only settings store nor in the shared database, are written
// atomically (a crash leaves the old file or the new one, never half of one) and are
// readable by their owner only.

#include <QByteArray>
#include <QString>

#include <optional>

namespace caliora {

// The folder of the user's own files: "<configuration folder>/Solvantra", beside the
// settings store (XDG_CONFIG_HOME or ~/.config on Linux). Tests point XDG_CONFIG_HOME
// elsewhere, or turn on QStandardPaths' test mode.
QString personal_folder();

class PersonalFile
{
public:
    // `name` is a file name in personal_folder(); an absolute path is used as it is.
    explicit PersonalFile(const QString &name);

    const QString &path() const { return m_path; }

    // The file's bytes. A file that does not exist yet is empty, silently. One that exists
    // but cannot be read is empty too and says so once on standard error; the caller, which
    // writes only when the user changes something, then leaves it as it is until then.
    QByteArray read() const;
    // A caller whose file could be read but not understood (broken JSON): says so once on
    // standard error, in the same words.
    void report_unusable(const QString &reason) const;

    // Writes the bytes in place of the file, making the folder if needed: the new file is
    // readable and writable by its owner only. Returns the system's message on failure.
    std::optional<QString> write(const QByteArray &bytes) const;

private:
    QString m_path;
};

} // namespace caliora
