#include "utils/filter_index.h"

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

QList<qsizetype> FilterIndex::matching_rows(const QString &needle) const
{
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < size(); ++row) {
        const qsizetype first = row * m_columns;
        for (qsizetype column = 0; column < m_columns; ++column) {
            if (m_texts[first + column].contains(needle)) {
                rows.append(row);
                break;
            }
        }
    }
    return rows;
}

} // namespace caliora
