#pragma once

// The fixed-width "order" text file of an ICD-10-CM code release: one code per line, in
// tabular order, with these columns (counted from 1):
//   1-5    order number, five digits
//   6      blank
//   7-13   the code without its dot, left-aligned and padded with blanks
//   14     blank
//   15     0 for a header (a code that has codes below it), 1 for a billable code
//   16     blank
//   17-76  short description, padded with blanks
//   77     blank
//   78-    long description

#include <QByteArray>
#include <QList>
#include <QString>

namespace caliora {

struct Icd10OrderEntry
{
    int line = 0; // line in the file, from 1
    int order = 0;
    QString code; // with the dot after the third character, as in "E11.9"
    bool billable = false;
    QString short_description;
    QString description;
};

struct Icd10OrderResult
{
    QList<Icd10OrderEntry> entries;
    QString error;     // "line N: ..." for the first bad line; empty when all lines read
    int errorLine = 0;

    bool ok() const { return error.isEmpty(); }
};

// Reads the whole file (UTF-8; LF or CR LF line ends; trailing blanks and empty lines
// are ignored). The first bad line stops the reading and `entries` is then empty, so
// that nothing of a faulty file is imported. A code that appears twice is a fault.
Icd10OrderResult parse_icd10_order_file(const QByteArray &content);

// "E119" -> "E11.9"; a code of three characters has no dot.
QString icd10_dotted_code(const QString &undottedCode);

// The depth of a code below its three-character category: the number of characters
// after the dot. "I10" is 0, "E11.9" 1, "E11.65" 2, "S72.001A" 4.
int icd10_code_level(const QString &code);

} // namespace caliora
