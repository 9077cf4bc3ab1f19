#pragma once

// SQLite's `text LIKE '%' || needle || '%'` answered in memory, for a column's texts read
// once: the rule of the reference searches on SQLite, kept exact so that an answer from
// memory is the answer of the query. The rules, as SQLite applies them without an ESCAPE
// clause and with case_sensitive_like off:
// - "%" in the needle matches any run of characters, "_" exactly one character (one code
//   point, so two UTF-16 units for a character beyond the BMP); nothing else is special;
// - letters compare without case for ASCII only: "A" matches "a", "Ä" does not match "ä";
// - a missing value matches nothing; an empty one matches a needle of "%" alone;
// - SQLite ends a text (and the pattern) at its first NUL character.

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace caliora::stores {

// The texts of one column, one per row, as LIKE compares them: ASCII letters lower-cased,
// cut at the first NUL, kept end to end in one buffer.
class FoldedTexts
{
public:
    void reserve(qsizetype rows, qsizetype characters);
    // Adds the next row's text; a null string for a missing value.
    void append(const QString &text);
    // Adds row `row` of `other` as the next row, already folded.
    void append_row(const FoldedTexts &other, qsizetype row);
    // Row `row`'s text becomes `text`, as append() would have added it; the rows after it
    // move, in place.
    void replace(qsizetype row, const QString &text);
    qsizetype size() const { return m_present.size(); }
    qsizetype characters() const { return m_chars.size(); }
    bool present(qsizetype row) const { return m_present[std::size_t(row)]; }
    // The folded text of a row (empty for a missing value).
    QStringView text(qsizetype row) const
    {
        const qsizetype length = std::max<qsizetype>(0, m_starts[row + 1] - m_starts[row] - 1);
        return QStringView(m_chars).sliced(m_starts[row], length);
    }

private:
    friend class LikePattern;
    // Each present text followed by a NUL, which no text holds; m_starts[r] is where row r
    // begins and m_starts[r + 1] where the next begins (a missing value takes no space).
    QString m_chars;
    QList<qsizetype> m_starts{0};
    std::vector<bool> m_present;
};

class LikePattern
{
public:
    // The pattern '%' + needle + '%'; none when the needle is one that only SQLite itself
    // can be trusted to treat (it holds a NUL or a lone surrogate, or is longer than
    // SQLite's limit on patterns), so that the caller runs the query instead.
    static std::optional<LikePattern> contains(const QString &needle);
    // A whole pattern as LIKE takes it, "%" and "_" its wildcards: tied to the text's
    // beginning unless it begins with "%", and to its end unless it ends with "%"
    // ('abc' equal, 'abc%' beginning with). None as for contains().
    static std::optional<LikePattern> whole(const QString &pattern);
    // A whole pattern as PostgreSQL's LIKE takes it: "%" and "_" its wildcards, and a
    // backslash making the character after it literal (backslash-percent a percent sign,
    // two backslashes one backslash), so that a pattern ending in backslash-percent is tied
    // to the text's end. With the pattern and the texts as the server lower-cased them,
    // this is how the server answers ILIKE in a database of more than one byte a character:
    // `lower(text) LIKE lower(pattern)`. Only ASCII letters are folded here, which lower()
    // has done already. None for a pattern that holds a NUL or a lone surrogate, or that
    // ends in an escape, which the server refuses.
    static std::optional<LikePattern> whole_escaped(const QString &pattern);

    // Sets matched[r] for each row r of `texts` whose text matches; leaves the others.
    void mark(const FoldedTexts &texts, std::vector<char> &matched) const;
    // The same for the rows in `rows` only, for a caller that knows no other row matches.
    void mark_rows(const FoldedTexts &texts, const QList<qsizetype> &rows, std::vector<char> &matched) const;
    // Whether one text (already folded) matches, tied to its ends as the pattern says.
    bool matches(QStringView text) const;

private:
    static LikePattern parsed(const QString &text, bool backslash_escapes);

    // One run of the pattern between two "%": characters, NUL standing for any one ("_").
    struct Piece
    {
        QString chars;
        bool any_one = false; // holds "_"
    };

    // Where `piece` first matches in `text` at or after `from`, at a character boundary;
    // -1 when nowhere. Returns its end through `end`.
    static qsizetype find_piece(const Piece &piece, QStringView text, qsizetype from, qsizetype &end);
    // Whether `piece` matches `text` at exactly `at`; its end through `end`.
    static bool piece_at(const Piece &piece, QStringView text, qsizetype at, qsizetype &end);
    // Whether the pieces from `first` on match, in order, in `text` from `from` on.
    bool rest_matches(QStringView text, qsizetype first, qsizetype from) const;

    QList<Piece> m_pieces;
    bool m_tied_to_start = true;
    bool m_tied_to_end = true;
};

} // namespace caliora::stores
