#pragma once

// The two export formats of the notes, written without widgets so that the bytes can be
// checked on a QBuffer, and the atomic file save the notes page writes them through.

#include "utils/date_time.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace caliora {

// One note as it is exported. A null `content` or a missing time stamp stands for a value
// missing in the database (rows written by other tools); the notes page never stores one.
struct ExportedNote
{
    qint64 id = 0;
    QString title;
    QString content;
    std::optional<UtcDateTime> created_at;
    std::optional<UtcDateTime> updated_at;
};

// "YYYY-MM-DDTHH:MM:SS", with ".ffffff" only when the microseconds are not zero.
QString export_date_time_text(const UtcDateTime &value);

// The complete file contents. CSV: UTF-8 without byte-order mark, every row ending in
// CR LF, fields quoted only when they hold a comma, a double quote, CR or LF. JSON: an
// array indented by 4 spaces, pure ASCII (\uXXXX escapes in lower-case hex, surrogate
// pairs above U+FFFF), "[]" for no notes, no line break after the closing bracket.
// A missing content or time stamp is an empty CSV field and a JSON null.
QByteArray notes_csv(const QList<ExportedNote> &notes);
QByteArray notes_json(const QList<ExportedNote> &notes);

// Writes the format to an open device. Returns the error's text, or nothing on success.
std::optional<QString> write_notes_csv(QIODevice &device, const QList<ExportedNote> &notes);
std::optional<QString> write_notes_json(QIODevice &device, const QList<ExportedNote> &notes);

using DeviceWriter = std::function<std::optional<QString>(QIODevice &)>;

// Runs `write` on a temporary file beside `path` and puts it in place of `path` only when
// everything was written: a failure at any point leaves no partial file behind and an
// existing file at `path` as it was. Returns the error's text, or nothing on success; a
// file that cannot be created gives the system's reason followed by the path.
std::optional<QString> save_file_atomically(const QString &path, const DeviceWriter &write);

} // namespace caliora
