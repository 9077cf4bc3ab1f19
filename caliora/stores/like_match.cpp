#include "stores/like_match.h"

#include <algorithm>

namespace caliora::stores {

namespace {

// SQLite refuses longer LIKE patterns (SQLITE_MAX_LIKE_PATTERN_LENGTH, in UTF-8 bytes).
constexpr qsizetype max_pattern_bytes = 50000;

char16_t fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool inside_pair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
}

} // namespace

void FoldedTexts::reserve(qsizetype rows, qsizetype characters)
{
    m_starts.reserve(rows + 1);
    m_present.reserve(std::size_t(rows));
    m_chars.reserve(characters);
}

void FoldedTexts::append(const QString &text)
{
    if (text.isNull()) {
        m_present.push_back(false);
        m_starts.append(m_chars.size());
        return;
    }
    qsizetype length = text.indexOf(QChar(u'\0'));
    if (length < 0)
        length = text.size();
    const qsizetype start = m_chars.size();
    if (m_chars.capacity() < start + length + 1)
        m_chars.reserve(std::max(start + length + 1, 2 * m_chars.capacity()));
    m_chars.resize(start + length + 1);
    QChar *out = m_chars.data() + start;
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = QChar(fold(in[i].unicode()));
    out[length] = QChar(u'\0');
    m_present.push_back(true);
    m_starts.append(m_chars.size());
}

std::optional<LikePattern> LikePattern::contains(const QString &needle)
{
    if (needle.contains(QChar(u'\0')) || !QStringView(needle).isValidUtf16())
        return std::nullopt;
    if (needle.size() * 3 + 2 > max_pattern_bytes && needle.toUtf8().size() + 2 > max_pattern_bytes)
        return std::nullopt;

    LikePattern pattern;
    Piece piece;
    for (const QChar c : needle) {
        if (c == u'%') {
            if (!piece.chars.isEmpty())
                pattern.m_pieces.append(std::exchange(piece, {}));
            continue;
        }
        piece.chars.append(QChar(fold(c.unicode())));
        piece.any_one = piece.any_one || c == u'_';
    }
    if (!piece.chars.isEmpty())
        pattern.m_pieces.append(piece);

    if (!pattern.m_pieces.isEmpty() && !pattern.m_pieces.first().any_one) {
        const QString &first = pattern.m_pieces.first().chars;
        const int m = int(first.size());
        pattern.m_skip.assign(256, m);
        for (int i = 0; i < m - 1; ++i)
            pattern.m_skip[first[i].unicode() & 0xFF] = m - 1 - i;
    }
    return pattern;
}

bool LikePattern::piece_at(const Piece &piece, QStringView text, qsizetype at, qsizetype &end)
{
    qsizetype i = at;
    for (const QChar c : piece.chars) {
        if (i >= text.size())
            return false;
        if (c == u'_') {
            i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            continue;
        }
        if (text[i] != c)
            return false;
        ++i;
    }
    end = i;
    return true;
}

qsizetype LikePattern::find_piece(const Piece &piece, QStringView text, qsizetype from, qsizetype &end)
{
    if (!piece.any_one) {
        const qsizetype at = text.indexOf(QStringView(piece.chars), from);
        if (at >= 0)
            end = at + piece.chars.size();
        return at;
    }
    for (qsizetype at = from; at < text.size(); ++at) {
        if (!inside_pair(text, at) && piece_at(piece, text, at, end))
            return at;
    }
    return -1;
}

bool LikePattern::rest_matches(QStringView text, qsizetype first, qsizetype from) const
{
    qsizetype position = from;
    for (qsizetype i = first; i < m_pieces.size(); ++i) {
        qsizetype end = 0;
        if (find_piece(m_pieces[i], text, position, end) < 0)
            return false;
        position = end;
    }
    return true;
}

bool LikePattern::matches(QStringView text) const
{
    return rest_matches(text, 0, 0);
}

void LikePattern::mark(const FoldedTexts &texts, std::vector<char> &matched) const
{
    const qsizetype rows = texts.size();
    const qsizetype *starts = texts.m_starts.constData();
    if (m_pieces.isEmpty()) {
        for (qsizetype row = 0; row < rows; ++row) {
            if (texts.m_present[std::size_t(row)])
                matched[std::size_t(row)] = 1;
        }
        return;
    }
    const QStringView all(texts.m_chars);
    if (m_pieces.first().any_one) {
        for (qsizetype row = 0; row < rows; ++row) {
            if (texts.m_present[std::size_t(row)] && rest_matches(all.sliced(starts[row], starts[row + 1] - 1 - starts[row]), 0, 0))
                matched[std::size_t(row)] = 1;
        }
        return;
    }

    // The first piece is searched for through all texts at once (it holds no NUL, so it never
    // spans two of them); each hit decides its row, and the search goes on at the next row.
    const QString &first = m_pieces.first().chars;
    const qsizetype m = first.size();
    const QChar *chars = all.data();
    const qsizetype n = all.size();
    const QChar last = first[m - 1];
    qsizetype from = 0;
    qsizetype row = 0;
    while (from < n) {
        qsizetype hit = -1;
        if (m == 1) {
            hit = all.indexOf(last, from);
        } else {
            for (qsizetype i = from; i + m <= n; i += m_skip[chars[i + m - 1].unicode() & 0xFF]) {
                if (chars[i + m - 1] == last && std::equal(chars + i, chars + i + m - 1, first.constData())) {
                    hit = i;
                    break;
                }
            }
        }
        if (hit < 0)
            break;
        while (starts[row + 1] <= hit)
            ++row;
        const qsizetype begin = starts[row];
        const qsizetype end = starts[row + 1] - 1;
        if (m_pieces.size() == 1 || rest_matches(all.sliced(begin, end - begin), 1, hit + m - begin))
            matched[std::size_t(row)] = 1;
        from = starts[row + 1];
    }
}

void LikePattern::mark_rows(const FoldedTexts &texts, const QList<qsizetype> &rows, std::vector<char> &matched) const
{
    const QStringView all(texts.m_chars);
    const qsizetype *starts = texts.m_starts.constData();
    for (const qsizetype row : rows) {
        if (texts.m_present[std::size_t(row)]
            && rest_matches(all.sliced(starts[row], starts[row + 1] - 1 - starts[row]), 0, 0))
            matched[std::size_t(row)] = 1;
    }
}

} // namespace caliora::stores
