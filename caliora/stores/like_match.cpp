#include "stores/like_match.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace caliora::stores {

namespace {

// SQLite refuses longer LIKE patterns (SQLITE_MAX_LIKE_PATTERN_LENGTH, in UTF-8 bytes).
constexpr qsizetype max_pattern_bytes = 50000;

// What "_" becomes in a piece: NUL, which no text holds (texts end at their first), so a
// literal "_" (escaped) stays apart from the wildcard.
constexpr char16_t any_one_char = u'\0';

char16_t fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Where `piece` (plain characters, no NUL) first occurs in text[from, n), or -1. Texts are
// searched end to end for every row at each keystroke, so the common case compares eight
// positions at once: those whose first and last characters both fit, then the rest of
// each such candidate.
qsizetype find_chars(const char16_t *text, qsizetype from, qsizetype n, const char16_t *piece, qsizetype m)
{
    if (m == 1)
        return QStringView(text, n).indexOf(QChar(piece[0]), from);
    const char16_t first = piece[0];
    const char16_t last = piece[m - 1];
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i at_last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + m - 1));
        auto mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(at_first, firsts), _mm_cmpeq_epi16(at_last, lasts))));
        while (mask) {
            const int bit = std::countr_zero(mask); // two bits per character
            const qsizetype at = i + bit / 2;
            if (std::equal(text + at + 1, text + at + m - 1, piece + 1))
                return at;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (text[i] == first && text[i + m - 1] == last && std::equal(text + i + 1, text + i + m - 1, piece + 1))
            return i;
    }
    return -1;
}

// Whether the pattern ends in a backslash that escapes nothing: an odd run of them.
bool ends_in_escape(const QString &pattern)
{
    qsizetype run = 0;
    for (qsizetype i = pattern.size() - 1; i >= 0 && pattern[i] == u'\\'; --i)
        ++run;
    return run % 2 == 1;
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

void FoldedTexts::replace(qsizetype row, const QString &text)
{
    FoldedTexts one;
    one.append(text);
    const qsizetype start = m_starts[row];
    const qsizetype delta = one.m_chars.size() - (m_starts[row + 1] - start);
    m_chars.replace(start, m_starts[row + 1] - start, one.m_chars);
    if (delta != 0) {
        for (qsizetype later = row + 1; later < m_starts.size(); ++later)
            m_starts[later] += delta;
    }
    m_present[std::size_t(row)] = one.m_present.front();
}

void FoldedTexts::append_row(const FoldedTexts &other, qsizetype row)
{
    const bool present = other.present(row);
    if (present)
        m_chars.append(QStringView(other.m_chars).sliced(other.m_starts[row], other.m_starts[row + 1] - other.m_starts[row]));
    m_present.push_back(present);
    m_starts.append(m_chars.size());
}

std::optional<LikePattern> LikePattern::contains(const QString &needle)
{
    return whole(QLatin1Char('%') + needle + QLatin1Char('%'));
}

std::optional<LikePattern> LikePattern::whole(const QString &text)
{
    if (text.contains(QChar(u'\0')) || !QStringView(text).isValidUtf16())
        return std::nullopt;
    if (text.size() * 3 > max_pattern_bytes && text.toUtf8().size() > max_pattern_bytes)
        return std::nullopt;
    return parsed(text, false);
}

std::optional<LikePattern> LikePattern::whole_escaped(const QString &pattern)
{
    if (pattern.contains(QChar(u'\0')) || !QStringView(pattern).isValidUtf16() || ends_in_escape(pattern))
        return std::nullopt;
    return parsed(pattern, true);
}

LikePattern LikePattern::parsed(const QString &text, bool backslash_escapes)
{
    LikePattern pattern;
    Piece piece;
    bool escaped = false;
    bool ends_in_any_run = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (backslash_escapes && !escaped && c == u'\\') {
            escaped = true;
            continue;
        }
        const bool literal = std::exchange(escaped, false);
        ends_in_any_run = !literal && c == u'%';
        if (ends_in_any_run) {
            if (i == 0)
                pattern.m_tied_to_start = false;
            if (!piece.chars.isEmpty())
                pattern.m_pieces.append(std::exchange(piece, {}));
            continue;
        }
        if (!literal && c == u'_') {
            piece.chars.append(QChar(any_one_char));
            piece.any_one = true;
            continue;
        }
        piece.chars.append(QChar(fold(c.unicode())));
    }
    if (!piece.chars.isEmpty())
        pattern.m_pieces.append(piece);
    pattern.m_tied_to_end = !ends_in_any_run;
    return pattern;
}

bool LikePattern::piece_at(const Piece &piece, QStringView text, qsizetype at, qsizetype &end)
{
    qsizetype i = at;
    for (const QChar c : piece.chars) {
        if (i >= text.size())
            return false;
        if (c == any_one_char) {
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
        const qsizetype at = from > text.size()
            ? -1
            : find_chars(text.utf16(), from, text.size(), QStringView(piece.chars).utf16(), piece.chars.size());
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
    if (m_pieces.isEmpty()) // '' matches the empty text only, any run of "%" every text
        return !(m_tied_to_start && m_tied_to_end) || text.isEmpty();
    qsizetype first = 0;
    qsizetype from = 0;
    if (m_tied_to_start) {
        if (!piece_at(m_pieces.first(), text, 0, from))
            return false;
        first = 1;
        if (m_pieces.size() == 1 && m_tied_to_end)
            return from == text.size();
    }
    if (!m_tied_to_end)
        return rest_matches(text, first, from);

    // The pieces before the last at their first places leave it the most room; the last
    // then has to end where the text ends.
    for (qsizetype i = first; i + 1 < m_pieces.size(); ++i) {
        qsizetype end = 0;
        if (find_piece(m_pieces[i], text, from, end) < 0)
            return false;
        from = end;
    }
    const Piece &last = m_pieces.last();
    for (qsizetype at = from; at < text.size(); ++at) {
        qsizetype end = 0;
        if (!inside_pair(text, at) && piece_at(last, text, at, end) && end == text.size())
            return true;
    }
    return false;
}

void LikePattern::mark(const FoldedTexts &texts, std::vector<char> &matched) const
{
    const qsizetype rows = texts.size();
    const qsizetype *starts = texts.m_starts.constData();
    if (m_tied_to_start || m_tied_to_end) {
        for (qsizetype row = 0; row < rows; ++row) {
            if (texts.m_present[std::size_t(row)] && matches(texts.text(row)))
                matched[std::size_t(row)] = 1;
        }
        return;
    }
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
    const qsizetype n = all.size();
    qsizetype from = 0;
    qsizetype row = 0;
    while (from < n) {
        const qsizetype hit = find_chars(all.utf16(), from, n, QStringView(first).utf16(), m);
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
    for (const qsizetype row : rows) {
        if (texts.m_present[std::size_t(row)] && matches(texts.text(row)))
            matched[std::size_t(row)] = 1;
    }
}

} // namespace caliora::stores
