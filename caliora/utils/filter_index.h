#pragma once

// The in-memory filter of a list read once: lower-cased copies of the texts each row is
// searched by, made once per list so that a filter pass lower-cases only what the user
// typed. Matching is Unicode lower-casing, not case folding (ß stays apart from ss), and
// a plain substring test: "%" and "_" are ordinary characters. The copies are kept in
// UTF-8, half the memory of QString's UTF-16 for the mostly ASCII texts; a character's
// UTF-8 bytes never begin or end inside another's, so a byte substring is a character
// substring. A typed text that is not valid UTF-16 (a lone surrogate) names no character
// and matches no row.

#include <QByteArray>
#include <QList>
#include <QString>

namespace caliora {

class FilterIndex
{
public:
    FilterIndex() = default;

    // The index of `records`, searched by the texts of `columns`, one row per record.
    template<class Record>
    static FilterIndex of(const QList<Record> &records, const QList<QString Record::*> &columns)
    {
        FilterIndex index;
        index.m_columns = columns.size();
        index.m_ends.reserve(records.size() * columns.size());
        for (const Record &record : records) {
            for (QString Record::*column : columns)
                index.append(lower_cased(record.*column));
        }
        return index;
    }

    // QString::toLower(), faster for ASCII text, where it only maps A-Z.
    static QString lower_cased(const QString &text);

    // The number of rows.
    qsizetype size() const { return m_columns == 0 ? 0 : m_ends.size() / m_columns; }

    // The typed search text as rows are compared with it: lower-cased, then trimmed.
    static QString needle_of(const QString &typed);

    // The positions, in order, of the rows with at least one text that contains `needle`
    // (every row for an empty needle).
    QList<qsizetype> matching_rows(const QString &needle) const;

private:
    void append(const QString &text);

    qsizetype m_columns = 0;
    // The texts row by row, m_columns each, in UTF-8 end to end in one buffer with a NUL
    // after each, so that a filter pass searches one long text rather than a short one per
    // row and column; m_ends[t] is where text t's NUL sits.
    QByteArray m_chars;
    QList<qsizetype> m_ends;
};

} // namespace caliora
