#pragma once

// A reader of comma-separated text as RFC 4180 describes it: fields in double quotes may
// hold commas, line breaks and quotes written twice. Used for the curated reference files.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace caliora {

struct CsvRecord
{
    int line = 0; // the line on which the record starts, from 1
    QStringList fields;
};

struct CsvReadResult
{
    QList<CsvRecord> records;
    QString error;     // empty when the whole text was read
    int errorLine = 0; // the line of the fault, from 1

    bool ok() const { return error.isEmpty(); }
};

// Reads UTF-8 text (a leading byte order mark is skipped). Records end at CR LF or LF; a
// line that is wholly empty is no record. Any fault (an unterminated quoted field, a
// quote inside an unquoted field, text after a closing quote, bytes that are not UTF-8)
// stops the reading and is reported with its line; `records` is then empty.
CsvReadResult read_csv(const QByteArray &content);

// Reads a file as above; a file that cannot be opened is reported as an error at line 0.
CsvReadResult read_csv_file(const QString &path);

} // namespace caliora
