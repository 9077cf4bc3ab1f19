#include "utils/filter_index.h"

#include <algorithm>
#include <numeric>

namespace caliora {

QString FilterIndex::lower_cased(const QString &text)
{
    // toLower() looks each character up in the Unicode tables; most stored texts are ASCII,
    // and many have no capital at all, so they are shared unchanged.
    const qsizetype size = text.size();
    // constData(), not utf16(): that one may reallocate the text it is given, turning a
    // null text in a record into an empty one.
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype first = 0;
    for (; first < size; ++first) {
        const char16_t c = chars[first];
        if (c >= 0x80)
            return text.toLower();
        if (c >= u'A' && c <= u'Z')
            break;
    }
    if (first == size)
        return text;
    QString lower = text;
    char16_t *out = reinterpret_cast<char16_t *>(lower.data());
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = out[i];
        if (c >= 0x80)
            return text.toLower();
        if (c >= u'A' && c <= u'Z')
            out[i] = char16_t(c + (u'a' - u'A'));
    }
    return lower;
}

QString FilterIndex::needle_of(const QString &typed)
{
    return typed.toLower().trimmed();
}

void FilterIndex::append(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (m_chars.capacity() < m_chars.size() + utf8.size() + 1)
        m_chars.reserve(std::max(m_chars.size() + utf8.size() + 1, 2 * m_chars.capacity()));
    m_chars += utf8;
    m_ends.append(m_chars.size());
    m_chars += '\0';
}

QList<qsizetype> FilterIndex::matching_rows(const QString &needle) const
{
    QList<qsizetype> rows;
    const qsizetype count = size();
    if (needle.isEmpty()) {
        rows.resize(count);
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    if (!needle.isValidUtf16())
        return rows;
    const QByteArray bytes = needle.toUtf8();
    // Each hit decides its row, and the search goes on at the next row; a hit that runs
    // past the end of its text (a needle holding a NUL, or none at all) is no hit there.
    const QByteArrayView all(m_chars);
    qsizetype text = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype hit = all.indexOf(bytes, from);
        if (hit < 0)
            break;
        while (m_ends[text] < hit)
            ++text;
        if (hit + bytes.size() > m_ends[text]) {
            from = hit + 1;
            continue;
        }
        const qsizetype row = text / m_columns;
        rows.append(row);
        text = (row + 1) * m_columns;
        if (text >= m_ends.size())
            break;
        from = m_ends[text - 1] + 1;
    }
    return rows;
}

} // namespace caliora
