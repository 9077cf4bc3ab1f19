#include "utils/csv_reader.h"

#include <QFile>
#include <QStringDecoder>

namespace caliora {

namespace {

CsvReadResult failure(const QString &error, int line)
{
    CsvReadResult result;
    result.error = error;
    result.errorLine = line;
    return result;
}

} // namespace

CsvReadResult read_csv(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(content);
    if (decoder.hasError()) {
        // Find the line of the first bad byte, so that the curator can mend it.
        const QList<QByteArray> lines = content.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            QStringDecoder lineDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = lineDecoder.decode(lines[i]); // decodes only when converted
            if (lineDecoder.hasError())
                return failure(QStringLiteral("the text is not valid UTF-8"), i + 1);
        }
        return failure(QStringLiteral("the text is not valid UTF-8"), lines.size());
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    CsvReadResult result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;

    auto atLineEnd = [&](qsizetype pos) {
        return pos >= n || text[pos] == QLatin1Char('\n')
            || (text[pos] == QLatin1Char('\r') && pos + 1 < n && text[pos + 1] == QLatin1Char('\n'));
    };
    // Steps over one line end at `i` (CR LF or LF) and counts it.
    auto skipLineEnd = [&] {
        if (i < n && text[i] == QLatin1Char('\r'))
            ++i;
        if (i < n && text[i] == QLatin1Char('\n'))
            ++i;
        ++line;
    };

    while (i < n) {
        if (atLineEnd(i)) {
            skipLineEnd();
            continue;
        }
        CsvRecord record;
        record.line = line;
        while (true) {
            QString field;
            if (i < n && text[i] == QLatin1Char('"')) {
                const int openedOn = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\n'))
                        ++line;
                    field += c;
                    ++i;
                }
                if (!closed)
                    return failure(QStringLiteral("a quoted field opened on this line is never closed"), openedOn);
                if (!atLineEnd(i) && text[i] != QLatin1Char(','))
                    return failure(QStringLiteral("text after the closing quote of a field"), line);
            } else {
                while (i < n && !atLineEnd(i) && text[i] != QLatin1Char(',')) {
                    if (text[i] == QLatin1Char('"'))
                        return failure(QStringLiteral("a quote inside a field that does not begin with one"), line);
                    field += text[i];
                    ++i;
                }
            }
            record.fields << field;
            if (i < n && text[i] == QLatin1Char(',')) {
                ++i;
                continue;
            }
            break;
        }
        result.records << record;
        if (i < n)
            skipLineEnd();
    }
    return result;
}

CsvReadResult read_csv_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()), 0);
    return read_csv(file.readAll());
}

} // namespace caliora
