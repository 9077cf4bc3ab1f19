#include "utils/notes_export.h"

#include <QIODevice>
#include <QSaveFile>

namespace caliora {

namespace {

// The JSON lines end as text files do on the platform; CSV rows always end in CR LF.
#ifdef Q_OS_WIN
constexpr char kNativeLineEnd[] = "\r\n";
#else
constexpr char kNativeLineEnd[] = "\n";
#endif

QString optionalDateTimeText(const std::optional<UtcDateTime> &value)
{
    return value ? export_date_time_text(*value) : QString();
}

QByteArray csvField(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool needsQuotes = bytes.contains(',') || bytes.contains('"') || bytes.contains('\r')
        || bytes.contains('\n');
    if (!needsQuotes)
        return bytes;
    QByteArray quoted = bytes;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

void appendCsvRow(QByteArray &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += csvField(fields[i]);
    }
    out += "\r\n";
}

// Escapes UTF-16 code units one by one, so a character above U+FFFF comes out as the two
// escapes of its surrogate pair.
QByteArray jsonString(const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        switch (u) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u >= 0x7f) {
                out += "\\u";
                out += hex[(u >> 12) & 0xf];
                out += hex[(u >> 8) & 0xf];
                out += hex[(u >> 4) & 0xf];
                out += hex[u & 0xf];
            } else {
                out += char(u);
            }
        }
    }
    out += '"';
    return out;
}

QByteArray jsonStringOrNull(const QString &text, bool present)
{
    return present ? jsonString(text) : QByteArray("null");
}

std::optional<QString> writeAll(QIODevice &device, const QByteArray &bytes)
{
    if (device.write(bytes) != bytes.size())
        return device.errorString();
    return std::nullopt;
}

} // namespace

QString export_date_time_text(const UtcDateTime &value)
{
    return value.toText(QLatin1Char('T'));
}

QByteArray notes_csv(const QList<ExportedNote> &notes)
{
    QByteArray out;
    appendCsvRow(out, {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Content"),
                       QStringLiteral("Created At"), QStringLiteral("Updated At")});
    for (const ExportedNote &note : notes) {
        appendCsvRow(out, {QString::number(note.id), note.title, note.content,
                           optionalDateTimeText(note.created_at),
                           optionalDateTimeText(note.updated_at)});
    }
    return out;
}

QByteArray notes_json(const QList<ExportedNote> &notes)
{
    if (notes.isEmpty())
        return QByteArrayLiteral("[]");
    const QByteArray nl(kNativeLineEnd);
    QByteArray out = "[" + nl;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const ExportedNote &note = notes[i];
        const auto dateTime = [](const std::optional<UtcDateTime> &value) {
            return value ? jsonString(export_date_time_text(*value)) : QByteArray("null");
        };
        out += "    {" + nl;
        out += "        \"id\": " + QByteArray::number(note.id) + "," + nl;
        out += "        \"title\": " + jsonString(note.title) + "," + nl;
        out += "        \"content\": " + jsonStringOrNull(note.content, !note.content.isNull()) + "," + nl;
        out += "        \"created_at\": " + dateTime(note.created_at) + "," + nl;
        out += "        \"updated_at\": " + dateTime(note.updated_at) + nl;
        out += "    }";
        if (i + 1 < notes.size())
            out += ",";
        out += nl;
    }
    out += "]";
    return out;
}

std::optional<QString> write_notes_csv(QIODevice &device, const QList<ExportedNote> &notes)
{
    return writeAll(device, notes_csv(notes));
}

std::optional<QString> write_notes_json(QIODevice &device, const QList<ExportedNote> &notes)
{
    return writeAll(device, notes_json(notes));
}

std::optional<QString> save_file_atomically(const QString &path, const DeviceWriter &write)
{
    QSaveFile file(path);
    // Never fall back to writing the target in place: that is what could truncate it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: '%2'").arg(file.errorString(), path);
    if (auto error = write(file)) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return QStringLiteral("%1: '%2'").arg(file.errorString(), path);
    return std::nullopt;
}

} // namespace caliora
