/*
 * Turns the text of one literal into a tree of Value nodes. decode_source makes a string of code
 * points, Lexer cuts it into tokens on demand, Parser builds nodes by recursive descent with one
 * token of lookahead, and merge_containers settles duplicate keys and members last. A fault in the
 * text throws NotLiteral from whatever depth, and the entry point turns it into an empty result. A
 * fault of building waits until the whole text has read, so a text with both kinds gives the empty
 * result and no exception.
 */
#include "utils/literal_reader.h"

#include "utils/ui_utils.h"

#include <unicode/uchar.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace caliora::literal {

namespace {

// Thrown inside the reader when the text does not read; never leaves this file.
struct NotLiteral
{
};

// The noreturn mark lets a function that returns a value end in this call, and lets a switch case
// end in it without running into the next case.
[[noreturn]] void fail()
{
    throw NotLiteral{};
}

enum class Tok {
    End,
    Newline, // a line break outside all brackets: it ends the value
    LBracket,
    RBracket,
    LParen,
    RParen,
    LBrace,
    RBrace,
    Comma,
    Colon,
    Plus,
    Minus,
    Ellipsis,
    Number,
    String,
    Name,
};

// Fields that do not belong to the token's type keep their defaults. The parser moves value out of
// its current token, so it has to advance before it looks at that field again.
struct Token
{
    Tok type = Tok::End;
    Value value;         // Number, String
    bool bytes = false;  // String
    std::u32string name; // Name
};

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_hex_digit(char32_t c)
{
    return is_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// Everything from 0x80 up counts as part of a name, so a non-ASCII letter ends up in a Name token,
// and word() refuses it there.
bool is_name_start(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c >= 0x80;
}

bool is_name_char(char32_t c) { return is_name_start(c) || is_digit(c); }

// Needs a character that is_hex_digit accepted; anything else falls to the last line and gives a
// meaningless number.
int hex_value(char32_t c)
{
    if (is_digit(c))
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a') + 10;
    return int(c - U'A') + 10;
}

std::string to_ascii(const std::u32string &text)
{
    return std::string(text.begin(), text.end()); // callers pass ASCII only
}

// Code points with line breaks made uniform (CR LF and lone CR become LF, also inside
// texts). Lone surrogates and NUL characters make the text unreadable.
std::u32string decode_source(const QString &source)
{
    std::u32string out;
    // Each UTF-16 unit yields at most one code point, so the unit count is an upper bound and the
    // appends below do not reallocate.
    out.reserve(std::size_t(source.size()));
    for (qsizetype i = 0; i < source.size(); ++i) {
        const char16_t c = source.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= source.size() || !QChar::isLowSurrogate(source.at(i + 1).unicode()))
                fail();
            out += char32_t(QChar::surrogateToUcs4(c, source.at(i + 1).unicode()));
            // Skips the low half, which would otherwise be met on its own in the next round and
            // fail.
            ++i;
        } else if (QChar::isLowSurrogate(c) || c == 0) {
            fail();
        } else if (c == u'\r') {
            // The lexer builds on this: it passes over a continued line as exactly two characters,
            // a backslash and one LF.
            out += U'\n';
            if (i + 1 < source.size() && source.at(i + 1) == u'\n')
                ++i;
        } else {
            out += char32_t(c);
        }
    }
    return out;
}

// A double from decimal parts that the lexer checked. Values beyond the double range
// become infinity, values below the smallest subnormal zero.
double parse_real(const std::string &int_digits, const std::string &frac_digits, bool exp_negative,
                  const std::string &exp_digits)
{
    // Missing parts are filled with "0" so that from_chars sees one complete form: ".5" becomes
    // "0.5e0" and "2.e3" becomes "2.0e3".
    std::string text = (int_digits.empty() ? "0" : int_digits) + "."
        + (frac_digits.empty() ? "0" : frac_digits) + "e" + (exp_negative ? "-" : "")
        + (exp_digits.empty() ? "0" : exp_digits);
    double value = 0.0;
    // from_chars ignores the locale, so the decimal point is a dot everywhere. It reports overflow
    // and underflow with the same error code and leaves value untouched, which is why the
    // direction is worked out below.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc())
        return value;

    // Out of range: the decimal position of the first significant digit says which way.
    long long exponent = 0;
    // The cap keeps the sum from overflowing however many digits the exponent has: no more than
    // 1000000000 * 10 + 9 is formed before std::min cuts it back.
    for (char c : exp_digits)
        exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
    if (exp_negative)
        exponent = -exponent;
    const std::size_t int_start = int_digits.find_first_not_of('0');
    // Places the first significant digit, so that the number is 0.d... times 10^(magnitude +
    // exponent): "12" gives 2, and "0.00012" gives -3.
    long long magnitude;
    if (int_start != std::string::npos) {
        magnitude = (long long)(int_digits.size() - int_start);
    } else {
        const std::size_t frac_start = frac_digits.find_first_not_of('0');
        magnitude = frac_start == std::string::npos ? 0 : -(long long)frac_start;
    }
    // 1e400 gives 1 + 400 = 401 and so infinity; 1e-400 gives 1 - 400 = -399 and so zero.
    return magnitude + exponent > 0 ? HUGE_VAL : 0.0;
}

char32_t lookup_character_name(const std::u32string &name)
{
    // The longest Unicode character name is well below this.
    if (name.empty() || name.size() > 256)
        fail();
    // Has to come before to_ascii, which narrows each character to one byte.
    for (char32_t c : name) {
        if (c >= 0x80)
            fail();
    }
    const std::string ascii = to_ascii(name);
    for (UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_CHAR_NAME_ALIAS}) {
        // Set afresh for each round: ICU functions return at once when handed a failed status, so
        // a miss among the names would also spoil the lookup among the aliases.
        UErrorCode error = U_ZERO_ERROR;
        const UChar32 c = u_charFromName(choice, ascii.c_str(), &error);
        // U+FFFF has no name, so it doubles as "not found".
        if (U_SUCCESS(error) && c != 0xffff && c >= 0)
            return char32_t(c);
    }
    fail();
}

// Works on demand and keeps just a position and a bracket depth between calls. Once the source is
// used up, further calls to next() go on returning End.
class Lexer
{
public:
    explicit Lexer(const std::u32string &source)
        : m_src(source)
    {
    }

    // Blanks, comments and joined lines go first, so the character switched on starts a token. A
    // leading sign is a token of its own: "-5" gives Minus and then Number, and the parser applies
    // the sign.
    Token next()
    {
        skip_blanks();
        Token token;
        if (m_pos >= m_src.size())
            return token;
        const char32_t c = m_src[m_pos];
        switch (c) {
        // skip_blanks has already passed over the line breaks inside brackets, so this one stands
        // at depth zero.
        case U'\n':
            ++m_pos;
            token.type = Tok::Newline;
            return token;
        case U'[': return open(Tok::LBracket);
        case U'(': return open(Tok::LParen);
        case U'{': return open(Tok::LBrace);
        case U']': return close(Tok::RBracket);
        case U')': return close(Tok::RParen);
        case U'}': return close(Tok::RBrace);
        case U',': return single(Tok::Comma);
        case U':': return single(Tok::Colon);
        case U'+': return single(Tok::Plus);
        case U'-': return single(Tok::Minus);
        case U'.':
            // A dot starts a number only when a digit follows. Otherwise it must be the first of
            // three, so "." and ".." fail.
            if (is_digit(at(m_pos + 1)))
                return number();
            if (at(m_pos + 1) == U'.' && at(m_pos + 2) == U'.') {
                m_pos += 3;
                token.type = Tok::Ellipsis;
                return token;
            }
            fail();
        case U'\'':
        case U'"':
            return string_literal(false, false);
        default:
            break;
        }
        if (is_digit(c))
            return number();
        if (is_name_start(c))
            return name_or_prefixed_string();
        fail();
    }

private:
    // Past the end this gives NUL, which decode_source keeps out of the source. The two cannot be
    // confused, so lookahead needs no bounds tests of its own.
    char32_t at(std::size_t pos) const { return pos < m_src.size() ? m_src[pos] : U'\0'; }

    void skip_blanks()
    {
        while (m_pos < m_src.size()) {
            const char32_t c = m_src[m_pos];
            if (c == U' ' || c == U'\t' || c == U'\f') {
                ++m_pos;
            } else if (c == U'#') {
                // Stops in front of the line break and leaves it to the loop, because at depth
                // zero it still has to end the value.
                while (m_pos < m_src.size() && m_src[m_pos] != U'\n')
                    ++m_pos;
            } else if (c == U'\\') {
                // The line break must follow the backslash directly; a blank between them, or the
                // end of the source, fails.
                if (at(m_pos + 1) != U'\n')
                    fail();
                m_pos += 2;
            } else if (c == U'\n' && m_depth > 0) {
                ++m_pos; // inside brackets a line break is plain white space
            } else {
                return;
            }
        }
    }

    Token single(Tok type)
    {
        ++m_pos;
        Token token;
        token.type = type;
        return token;
    }

    Token open(Tok type)
    {
        // The parser recurses for each open bracket, so refusing level 101 here bounds its stack
        // use before it descends, and that of the later walks over the finished tree.
        if (++m_depth > max_nesting_depth)
            fail();
        return single(type);
    }

    Token close(Tok type)
    {
        // Only the count is checked here: "[)" passes the lexer and fails in the parser, which
        // waits for one particular closer. The depth drops before the next token is read, so a
        // line break after the outermost closer is a Newline token again.
        if (--m_depth < 0)
            fail();
        return single(type);
    }

    // Digits with single underscores between them; at least one digit.
    std::string digits(bool (*accept)(char32_t))
    {
        std::string out;
        if (!accept(at(m_pos)))
            fail();
        while (true) {
            const char32_t c = at(m_pos);
            if (accept(c)) {
                out += char(c);
                ++m_pos;
            } else if (c == U'_') {
                // Underscores are dropped from the result, so "1_000" returns "1000". "1__0" and
                // "1_" fail because no accepted digit follows the underscore.
                if (!accept(at(m_pos + 1)))
                    fail();
                ++m_pos;
            } else {
                return out;
            }
        }
    }

    // Reads an unsigned number. Digits alone make an Int, a dot or an exponent makes a Float, and
    // a trailing j makes a Complex. It is entered on a digit, or on a dot with a digit behind it,
    // so the whole and the fractional part are not both empty.
    Token number()
    {
        Token token;
        token.type = Tok::Number;
        const char32_t prefix = at(m_pos + 1);
        if (at(m_pos) == U'0' && prefix != U'\0' && std::u32string_view(U"xXoObB").find(prefix) != std::u32string_view::npos) {
            m_pos += 2;
            // Allows one underscore after the prefix, as in "0x_ff"; digits() would refuse to
            // start on it.
            if (at(m_pos) == U'_')
                ++m_pos;
            int base = 16;
            bool (*accept)(char32_t) = is_hex_digit;
            if (prefix == U'o' || prefix == U'O') {
                base = 8;
                accept = [](char32_t c) { return c >= U'0' && c <= U'7'; };
            } else if (prefix == U'b' || prefix == U'B') {
                base = 2;
                accept = [](char32_t c) { return c == U'0' || c == U'1'; };
            }
            const std::string text = digits(accept);
            // In "0b102" digits() stops in front of the 2, which is not a binary digit, and this
            // test refuses the leftover.
            if (is_name_char(at(m_pos)))
                fail();
            // from_digits also gives nothing for a number over the size limit, so such a number
            // counts as not reading.
            auto value = BigInteger::from_digits(text, base);
            if (!value)
                fail();
            token.value = Value::from_int(std::move(*value));
            return token;
        }

        std::string int_digits, frac_digits, exp_digits;
        bool is_real = false;
        bool exp_negative = false;
        // Passed over for ".5", where digits() would fail on the dot.
        if (is_digit(at(m_pos)))
            int_digits = digits(is_digit);
        if (at(m_pos) == U'.') {
            ++m_pos;
            is_real = true;
            if (is_digit(at(m_pos)))
                frac_digits = digits(is_digit);
        }
        if (at(m_pos) == U'e' || at(m_pos) == U'E') {
            ++m_pos;
            if (at(m_pos) == U'+' || at(m_pos) == U'-') {
                exp_negative = at(m_pos) == U'-';
                ++m_pos;
            }
            // Needs at least one digit, so "1e" and "1e+" fail in digits().
            exp_digits = digits(is_digit);
            is_real = true;
        }
        bool imaginary = false;
        if (at(m_pos) == U'j' || at(m_pos) == U'J') {
            ++m_pos;
            imaginary = true;
        }
        // Refuses a number that runs straight into a word, such as "12abc" or "3jx".
        if (is_name_char(at(m_pos)))
            fail();

        // "007" fails while "000" is zero. Real and imaginary numbers do not pass through here, so
        // "007.5" and "007j" do read.
        if (!is_real && !imaginary) {
            // Leading zeros only in zero itself.
            if (int_digits.size() > 1 && int_digits.front() == '0'
                && int_digits.find_first_not_of('0') != std::string::npos)
                fail();
            auto value = BigInteger::from_digits(int_digits, 10);
            if (!value)
                fail();
            token.value = Value::from_int(std::move(*value));
            return token;
        }
        const double value = parse_real(int_digits, frac_digits, exp_negative, exp_digits);
        // An imaginary number carries a real part of 0.0, so "3j" is (0.0, 3.0). element() counts
        // on this when it adds the other operand.
        token.value = imaginary ? Value::from_complex(0.0, value) : Value::from_float(value);
        return token;
    }

    // Scans the whole word first; a quote directly behind it makes the word a prefix. With a blank
    // between them it stays a Name, so "b 'x'" fails in word().
    Token name_or_prefixed_string()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_src.size() && is_name_char(m_src[m_pos]))
            ++m_pos;
        std::u32string name = m_src.substr(start, m_pos - start);
        const char32_t c = at(m_pos);
        if (c == U'\'' || c == U'"') {
            // Prefixes count in either case, so "Rb" is compared as "rb".
            std::u32string lower;
            for (char32_t ch : name)
                lower += (ch >= U'A' && ch <= U'Z') ? ch + 32 : ch;
            if (lower == U"r" || lower == U"u")
                return string_literal(lower == U"r", false);
            if (lower == U"b")
                return string_literal(false, true);
            if (lower == U"br" || lower == U"rb")
                return string_literal(true, true);
            fail(); // formatted texts and unknown prefixes
        }
        Token token;
        token.type = Tok::Name;
        token.name = std::move(name);
        return token;
    }

    Token string_literal(bool raw, bool bytes)
    {
        const char32_t quote = m_src[m_pos];
        // Two quotes without a third are an empty text: one opens it, and the loop below meets the
        // other at once.
        const bool triple = at(m_pos + 1) == quote && at(m_pos + 2) == quote;
        m_pos += triple ? 3 : 1;

        // The body as written; a backslash always takes the next character with it,
        // so an escaped quote never ends the text, raw or not.
        std::u32string body;
        while (true) {
            if (m_pos >= m_src.size())
                fail();
            const char32_t c = m_src[m_pos];
            if (c == U'\\') {
                if (m_pos + 1 >= m_src.size())
                    fail();
                body += c;
                // The second character may be a line break, so a text in single-character quotes
                // can run on to the next line this way. unescape() drops the pair, and a raw text
                // keeps it.
                body += m_src[m_pos + 1];
                m_pos += 2;
            } else if (c == quote && (!triple || (at(m_pos + 1) == quote && at(m_pos + 2) == quote))) {
                m_pos += triple ? 3 : 1;
                break;
            } else if (c == U'\n' && !triple) {
                fail();
            } else {
                body += c;
                ++m_pos;
            }
        }

        Token token;
        token.type = Tok::String;
        token.bytes = bytes;
        if (bytes) {
            // Tests the body as written, before escapes are resolved: a written "é" is refused,
            // while the four ASCII characters \xe9 pass and give the byte 0xe9.
            for (char32_t c : body) {
                if (c >= 0x80)
                    fail();
            }
        }
        // Without a backslash unescape() would return the same characters, so the body is moved
        // instead of copied.
        const bool plain = raw || body.find(U'\\') == std::u32string::npos;
        std::u32string text = plain ? std::move(body) : unescape(body, bytes);
        if (bytes) {
            std::string data;
            data.reserve(text.size());
            // The cast loses nothing: the body is ASCII, \x takes two digits and octal values are
            // masked, so no code point here exceeds 0xff.
            for (char32_t c : text)
                data += char(static_cast<unsigned char>(c));
            token.value = Value::from_bytes(std::move(data));
        } else {
            token.value = Value::from_text(std::move(text));
        }
        return token;
    }

    // Takes exactly count digits and leaves i behind them, where the loop in unescape() goes on.
    // Eight digits fill 32 bits, so the value cannot wrap.
    static char32_t fixed_hex(const std::u32string &body, std::size_t &i, int count)
    {
        char32_t value = 0;
        for (int k = 0; k < count; ++k, ++i) {
            if (i >= body.size() || !is_hex_digit(body[i]))
                fail();
            value = value * 16 + char32_t(hex_value(body[i]));
        }
        return value;
    }

    // Byte texts hold byte values (0-255) as code points here.
    static std::u32string unescape(const std::u32string &body, bool bytes)
    {
        std::u32string out;
        out.reserve(body.size());
        for (std::size_t i = 0; i < body.size();) {
            if (body[i] != U'\\') {
                out += body[i++];
                continue;
            }
            const char32_t e = body[i + 1]; // the scanner never ends a body on a backslash
            i += 2;
            switch (e) {
            case U'\n': break;
            case U'\\':
            case U'\'':
            case U'"': out += e; break;
            case U'a': out += U'\a'; break;
            case U'b': out += U'\b'; break;
            case U'f': out += U'\f'; break;
            case U'n': out += U'\n'; break;
            case U'r': out += U'\r'; break;
            case U't': out += U'\t'; break;
            case U'v': out += U'\v'; break;
            case U'x': out += fixed_hex(body, i, 2); break;
            default:
                // Octal escapes have one to three digits, the first of them in e. \101 is 1 * 64 +
                // 0 * 8 + 1 = 65, the letter A. \777 is 511, which a byte text cuts to 255.
                if (e >= U'0' && e <= U'7') {
                    char32_t value = e - U'0';
                    for (int k = 0; k < 2 && i < body.size() && body[i] >= U'0' && body[i] <= U'7'; ++k)
                        value = value * 8 + (body[i++] - U'0');
                    out += bytes ? (value & 0xff) : value;
                } else if (!bytes && e == U'u') {
                    out += fixed_hex(body, i, 4);
                } else if (!bytes && e == U'U') {
                    const char32_t value = fixed_hex(body, i, 8);
                    if (value > 0x10ffff)
                        fail();
                    out += value;
                } else if (!bytes && e == U'N') {
                    if (i >= body.size() || body[i] != U'{')
                        fail();
                    // The name lies between the braces, without them. "{}" gives an empty name,
                    // which lookup_character_name refuses.
                    const std::size_t close = body.find(U'}', i + 1);
                    if (close == std::u32string::npos)
                        fail();
                    out += lookup_character_name(body.substr(i + 1, close - i - 1));
                    i = close + 1;
                } else {
                    // An unknown escape keeps its backslash.
                    out += U'\\';
                    out += e;
                }
            }
        }
        return out;
    }

    // A reference, so the string must outlive the lexer; read_literal keeps it in a local variable
    // for the whole read.
    const std::u32string &m_src;
    std::size_t m_pos = 0;
    // Counts open brackets of all three kinds together; the parser checks that the kinds match.
    int m_depth = 0;
};

// What an element was written as, for the rules on signs and imaginary sums:
// parentheses around a single element keep its shape.
enum class Shape { NumberConstant, SignedNumber, Sum, Other };

// The shape travels with the value up to signed_element() and element(), which test it, and is
// dropped once the value enters a container.
struct Parsed
{
    Value value;
    // Texts, words and containers keep this default, and so can take neither a sign nor a part in
    // a sum.
    Shape shape = Shape::Other;
};

// Each method for a construct starts with m_tok on its first token and leaves m_tok on the first
// token after it. Code added here has to keep to that, or its callers misjudge what follows.
class Parser
{
public:
    explicit Parser(const std::u32string &source)
        : m_lexer(source)
    {
    }

    Value read()
    {
        advance();
        while (m_tok.type == Tok::Newline)
            advance();
        // An empty text, or one of comments alone, arrives here with End as its token and fails in
        // atom().
        Value value = elements_until(Tok::Newline);
        while (m_tok.type == Tok::Newline)
            advance();
        // Catches a second value on a later line: "1\n2" reads the 1, skips the line break and
        // finds a Number.
        if (m_tok.type != Tok::End)
            fail();
        // Only now is it certain that the text reads, so a stored fault may be thrown. It also
        // takes precedence over an unhashable key, which shows up only in the merging below.
        if (!m_build_error.empty())
            throw LiteralBuildError(m_build_error);
        merge_containers(value);
        return value;
    }

private:
    void advance() { m_tok = m_lexer.next(); }

    void expect(Tok type)
    {
        if (m_tok.type != type)
            fail();
        advance();
    }

    // The last line may end with the text itself, so End does as well as Newline at the top level.
    bool at_end_of(Tok closer) const
    {
        return m_tok.type == closer || (closer == Tok::Newline && m_tok.type == Tok::End);
    }

    // The top level: one element, or a group when a comma follows.
    Value elements_until(Tok closer)
    {
        Parsed first = element();
        if (m_tok.type != Tok::Comma)
            return std::move(first.value);
        std::vector<Value> items;
        items.push_back(std::move(first.value));
        advance();
        // The end is tested before each element, so a trailing comma is allowed: "1," is a group
        // of one, while "1" is the plain number.
        while (!at_end_of(closer)) {
            items.push_back(element().value);
            if (m_tok.type == Tok::Comma)
                advance();
            else if (!at_end_of(closer))
                fail();
        }
        return Value::container(Kind::Tuple, std::move(items));
    }

    // The opening bracket is consumed already, and items may hold an element the caller had to
    // read first to tell what it was in. The closer is consumed here. An unclosed bracket ends the
    // loop too, since End fails in element().
    std::vector<Value> items_until(Tok closer, std::vector<Value> items = {})
    {
        while (m_tok.type != closer) {
            items.push_back(element().value);
            if (m_tok.type == Tok::Comma)
                advance();
            else if (m_tok.type != closer)
                fail();
        }
        advance();
        return items;
    }

    static bool is_real_kind(const Value &v) { return v.kind == Kind::Int || v.kind == Kind::Float; }

    // A signed value, or the sum or difference of a (signed) whole or real number and
    // an unsigned imaginary number.
    Parsed element()
    {
        Parsed left = signed_element();
        if (m_tok.type != Tok::Plus && m_tok.type != Tok::Minus)
            return left;
        const bool subtract = m_tok.type == Tok::Minus;
        // "(1)+2j" reads because the parentheses keep the shape. "2j+1" fails on its left kind,
        // and "(1+2j)+3j" on its shape.
        if ((left.shape != Shape::NumberConstant && left.shape != Shape::SignedNumber)
            || !is_real_kind(left.value))
            fail();
        advance();
        // Taking an atom rules out a second sign, so "1+-2j" fails. In "1+2j+3j" the second plus
        // is left over, and none of the callers accepts it.
        Parsed right = atom();
        if (right.shape != Shape::NumberConstant || right.value.kind != Kind::Complex)
            fail();

        double re = left.value.real;
        if (left.value.kind == Kind::Int) {
            const BigInteger &n = left.value.integer;
            // The digits hold no sign, so it is applied afterwards. Beyond about 1.8e308
            // from_chars reports an error, which a whole number of more than 309 digits is sure to
            // cause.
            const auto result = std::from_chars(n.digits.data(), n.digits.data() + n.digits.size(), re);
            if (result.ec != std::errc()) {
                // Reading goes on after this fault, because a later reading fault outranks it. The
                // infinity set below does not get out, since read() throws before it returns the
                // value.
                if (m_build_error.empty())
                    m_build_error = "whole number too large for a real number";
                re = HUGE_VAL;
            }
            if (n.negative)
                re = -re;
        }
        // The real operand is widened to a complex number with a zero imaginary part.
        const Value &im = right.value;
        Parsed out;
        out.shape = Shape::Sum;
        // "-1-2j" gives -1.0 - 0.0 = -1.0 and 0.0 - 2.0 = -2.0. Zero signs follow floating-point
        // rules: a left operand of -0.0 stays -0.0 under subtraction and becomes 0.0 under
        // addition.
        out.value = subtract ? Value::from_complex(re - im.real, 0.0 - im.imag)
                             : Value::from_complex(re + im.real, 0.0 + im.imag);
        return out;
    }

    // Allows one sign at most. The operand is an atom, so "--1" fails. "-(1)" reads, because
    // group() hands the inner shape on, and "-(-1)" fails on that same shape.
    Parsed signed_element()
    {
        if (m_tok.type != Tok::Plus && m_tok.type != Tok::Minus)
            return atom();
        const bool negate = m_tok.type == Tok::Minus;
        advance();
        Parsed operand = atom();
        if (operand.shape != Shape::NumberConstant)
            fail();
        operand.shape = Shape::SignedNumber;
        if (negate) {
            Value &v = operand.value;
            switch (v.kind) {
            case Kind::Int: v.integer = v.integer.negated(); break;
            case Kind::Float: v.real = -v.real; break;
            default:
                // Complex is the one kind left that number() makes. Both parts change sign, so
                // "-2j" has a real part of -0.0.
                v.real = -v.real;
                v.imag = -v.imag;
                break;
            }
        }
        return operand;
    }

    Parsed atom()
    {
        Parsed out;
        switch (m_tok.type) {
        case Tok::Number:
            out.value = std::move(m_tok.value);
            out.shape = Shape::NumberConstant;
            advance();
            return out;
        case Tok::String:
            out.value = strings();
            return out;
        case Tok::Ellipsis:
            out.value = Value::ellipsis();
            advance();
            return out;
        case Tok::Name:
            out.value = word();
            return out;
        case Tok::LBracket:
            advance();
            out.value = Value::container(Kind::List, items_until(Tok::RBracket));
            return out;
        case Tok::LParen:
            // Returned as it is, so that a single element in parentheses keeps its shape.
            return group();
        case Tok::LBrace:
            out.value = braces();
            return out;
        default:
            fail();
        }
    }

    // Adjacent text literals form one text; texts and byte texts do not mix.
    Value strings()
    {
        const bool bytes = m_tok.bytes;
        Value value = std::move(m_tok.value);
        advance();
        while (m_tok.type == Tok::String) {
            if (m_tok.bytes != bytes)
                fail();
            // A token fills either text or bytes and leaves the other empty, so appending both
            // fields works for both kinds.
            value.text += m_tok.value.text;
            value.bytes += m_tok.value.bytes;
            advance();
        }
        return value;
    }

    Value word()
    {
        // Copied before advance() replaces the token that holds it.
        const std::u32string name = m_tok.name;
        advance();
        if (name == U"True")
            return Value::from_bool(true);
        if (name == U"False")
            return Value::from_bool(false);
        if (name == U"None")
            return Value::none();
        // Reads only with empty parentheses. This is the notation for an empty set, as "{}" is an
        // empty dictionary.
        if (name == U"set") {
            expect(Tok::LParen);
            expect(Tok::RParen);
            return Value::container(Kind::Set);
        }
        fail();
    }

    // "()" is an empty group, "(1)" is the number itself and "(1,)" is a group of one, so the
    // comma makes the group.
    Parsed group()
    {
        advance();
        if (m_tok.type == Tok::RParen) {
            advance();
            return {Value::container(Kind::Tuple), Shape::Other};
        }
        Parsed first = element();
        if (m_tok.type == Tok::RParen) {
            advance();
            return first;
        }
        expect(Tok::Comma);
        std::vector<Value> items;
        items.push_back(std::move(first.value));
        return {Value::container(Kind::Tuple, items_until(Tok::RParen, std::move(items))), Shape::Other};
    }

    // Dictionary entries and set members stay raw here, in written order; merging
    // them can fail and happens only once the whole text has read.
    Value braces()
    {
        advance();
        if (m_tok.type == Tok::RBrace) {
            advance();
            return Value::container(Kind::Dict);
        }
        // Has to be read before the kind is known: a colon behind it means a dictionary, and a
        // comma or the closing brace means a set.
        Value first = element().value;
        if (m_tok.type != Tok::Colon) {
            std::vector<Value> items;
            items.push_back(std::move(first));
            if (m_tok.type == Tok::Comma)
                advance();
            else if (m_tok.type != Tok::RBrace)
                fail();
            return Value::container(Kind::Set, items_until(Tok::RBrace, std::move(items)));
        }
        // Keys and values alternate in one flat list: {1: 2, 3: 4} is kept as 1, 2, 3, 4.
        std::vector<Value> items;
        items.push_back(std::move(first));
        advance();
        items.push_back(element().value);
        while (m_tok.type == Tok::Comma) {
            advance();
            // A trailing comma: leave the loop before another key is expected.
            if (m_tok.type == Tok::RBrace)
                break;
            items.push_back(element().value);
            expect(Tok::Colon);
            items.push_back(element().value);
        }
        expect(Tok::RBrace);
        return Value::container(Kind::Dict, std::move(items));
    }

    Lexer m_lexer;
    // The one token of lookahead, already taken from the lexer but not yet consumed.
    Token m_tok;
    std::string m_build_error; // the first fault that is not a reading fault
};

} // namespace

std::optional<Value> read_literal(const QString &source)
{
    // Only NotLiteral is caught; a LiteralBuildError from read() passes on to the caller.
    try {
        const std::u32string text = decode_source(source);
        return Parser(text).read();
    } catch (const NotLiteral &) {
        return std::nullopt;
    }
}

} // namespace caliora::literal
