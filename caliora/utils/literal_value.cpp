/*
 * Builds, prints and compares the values of the literal notation. Whole numbers are kept as
 * decimal digits with a separate sign, so digits in other bases are converted up front. For
 * printing, append_literal and to_text hand each other the kinds they do not write themselves.
 * Equality rests on byte strings from append_key, which merge_containers uses to find repeated
 * keys and members. A Dict keeps its keys and values in turn in one flat item list, and both
 * printing and merging step through it in twos.
 */
#include "utils/literal_value.h"

#include "utils/number_format.h"
#include "utils/ui_utils.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace caliora::literal {

namespace {

// Decimal limbs, least significant first.
constexpr std::uint32_t limb_base = 1000000000;

// Beyond this many bits a number has more than max_integer_digits decimal digits
// (10^4300 < 2^14285), so conversion is refused before any work is done.
constexpr std::size_t max_integer_bits = 14300;

// Not meant for base 10, which would get 4 like base 16; from_digits returns before it gets here
// with decimal digits.
int bits_per_digit(int base)
{
    switch (base) {
    case 2: return 1;
    case 8: return 3;
    default: return 4;
    }
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than the bases in use, so one comparison with the base refuses foreign characters and
    // digits too high for it alike.
    return 99;
}

std::string limbs_to_decimal(const std::vector<std::uint32_t> &limbs)
{
    if (limbs.empty())
        return "0";
    std::string out = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        // A limb below the top one stands for exactly nine digits, so its leading zeros must be
        // written: the limbs 5 and 1 give "1" and then "000000005".
        out.append(9 - part.size(), '0');
        out += part;
    }
    return out;
}

} // namespace

// Zero keeps its sign, so no negative zero arises here and the hash keys of zeros agree.
BigInteger BigInteger::negated() const
{
    BigInteger out = *this;
    if (!out.is_zero())
        out.negative = !negative;
    return out;
}

// Gives nothing for empty input, for a digit outside the base and for a number over the size
// limit. The result carries no minus sign; callers negate it afterwards.
std::optional<BigInteger> BigInteger::from_digits(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    for (char c : digits) {
        if (digit_value(c) >= base)
            return std::nullopt;
    }
    // Zeros in front count toward this limit, as they are removed only below.
    if (base == 10 && digits.size() > std::size_t(max_integer_digits))
        return std::nullopt;

    const std::size_t first = digits.find_first_not_of('0');
    BigInteger out;
    if (first == std::string_view::npos)
        return out;
    digits.remove_prefix(first);
    if (base == 10) {
        out.digits = std::string(digits);
        return out;
    }

    // Counts the exact bit length. The first digit is not zero any more, so "1ff" has 2 * 4 bits
    // plus 1 for its leading 1, which makes 9.
    const int bpd = bits_per_digit(base);
    int lead_bits = 0;
    for (int v = digit_value(digits.front()); v > 0; v >>= 1)
        ++lead_bits;
    if ((digits.size() - 1) * std::size_t(bpd) + std::size_t(lead_bits) > max_integer_bits)
        return std::nullopt;

    // Feed up to 28 bits of digits at a time: limb * 2^28 + carry stays within 64 bits.
    const std::size_t chunk = std::size_t(28 / bpd);
    std::vector<std::uint32_t> limbs;
    for (std::size_t pos = 0; pos < digits.size(); pos += chunk) {
        const std::size_t count = std::min(chunk, digits.size() - pos);
        // Grows with the digits really taken, because the last chunk can be short: two hexadecimal
        // digits give 256.
        std::uint64_t multiplier = 1;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < count; ++i) {
            multiplier <<= bpd;
            carry = (carry << bpd) | std::uint64_t(digit_value(digits[pos + i]));
        }
        // Multiplies the number so far and adds the chunk. For "3b9aca01" the first seven digits
        // give the limb 62500000. The last digit makes it 62500000 * 16 + 1 = 1000000001, which
        // leaves 1 here and carries 1 into a new limb.
        for (std::uint32_t &limb : limbs) {
            const std::uint64_t cur = std::uint64_t(limb) * multiplier + carry;
            limb = std::uint32_t(cur % limb_base);
            carry = cur / limb_base;
        }
        // Also creates the first limb, since the loop above has nothing to walk over in the first
        // chunk.
        while (carry > 0) {
            limbs.push_back(std::uint32_t(carry % limb_base));
            carry /= limb_base;
        }
    }
    out.digits = limbs_to_decimal(limbs);
    // The bit limit is coarse: a number of 14300 bits has 4305 decimal digits, so the digits are
    // counted once more.
    if (out.digits.size() > std::size_t(max_integer_digits))
        return std::nullopt;
    return out;
}

BigInteger BigInteger::from_int64(long long value)
{
    BigInteger out;
    if (value < 0) {
        out.negative = true;
        // Through unsigned arithmetic, so the most negative value has a magnitude too.
        out.digits = std::to_string(0ULL - static_cast<unsigned long long>(value));
    } else {
        out.digits = std::to_string(value);
    }
    return out;
}

BigInteger BigInteger::from_uint64(unsigned long long value)
{
    BigInteger out;
    out.digits = std::to_string(value);
    return out;
}

Value Value::from_bool(bool b)
{
    Value v;
    v.kind = Kind::Bool;
    v.boolean = b;
    return v;
}

Value Value::from_int(BigInteger i)
{
    Value v;
    v.kind = Kind::Int;
    v.integer = std::move(i);
    return v;
}

Value Value::from_float(double d)
{
    Value v;
    v.kind = Kind::Float;
    v.real = d;
    return v;
}

Value Value::from_complex(double re, double im)
{
    Value v;
    v.kind = Kind::Complex;
    v.real = re;
    v.imag = im;
    return v;
}

Value Value::from_text(std::u32string s)
{
    Value v;
    v.kind = Kind::Str;
    v.text = std::move(s);
    return v;
}

Value Value::from_bytes(std::string b)
{
    Value v;
    v.kind = Kind::Bytes;
    v.bytes = std::move(b);
    return v;
}

// Stores the items as given. For a Dict they must come in pairs, and repeated keys or members stay
// until merge_containers runs.
Value Value::container(Kind kind, std::vector<Value> items)
{
    Value v;
    v.kind = kind;
    v.items = std::move(items);
    return v;
}

Value Value::ellipsis()
{
    Value v;
    v.kind = Kind::Ellipsis;
    return v;
}

bool is_truthy(const Value &value)
{
    switch (value.kind) {
    case Kind::None: return false;
    case Kind::Bool: return value.boolean;
    case Kind::Int: return !value.integer.is_zero();
    // Compares by value, so -0.0 is false, while NaN differs from zero and is true.
    case Kind::Float: return value.real != 0.0;
    case Kind::Complex: return value.real != 0.0 || value.imag != 0.0;
    case Kind::Str: return !value.text.empty();
    case Kind::Bytes: return !value.bytes.empty();
    case Kind::List:
    case Kind::Tuple:
    case Kind::Dict:
    case Kind::Set: return !value.items.empty();
    case Kind::Ellipsis: return true;
    }
    return true;
}

QString to_qstring(const std::u32string &text)
{
    // Counts the UTF-16 units first, so the buffer is allocated once. Both passes must split at
    // the same limit, 0x10000, or the second one would write a different number of units than were
    // reserved.
    qsizetype units = 0;
    for (char32_t c : text)
        units += c >= 0x10000 ? 2 : 1;
    QString out(units, Qt::Uninitialized);
    QChar *data = out.data();
    for (char32_t c : text) {
        if (c >= 0x10000) {
            *data++ = QChar(QChar::highSurrogate(c));
            *data++ = QChar(QChar::lowSurrogate(c));
        } else {
            *data++ = QChar(char16_t(c));
        }
    }
    return out;
}

namespace {

// The white space that trimming removes: every character with the Unicode white-space
// property or a separator category (the ASCII controls 0x1c-0x1f count as separators).
bool is_unicode_space(char16_t c)
{
    // Testing single UTF-16 units is enough: these characters all lie below 0x10000, and surrogate
    // halves match none of the ranges.
    return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0
        || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029
        || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Printable unless it is a control, format, surrogate, private-use or unassigned
// character, or a separator other than the ASCII blank.
bool is_printable(char32_t c)
{
    if (c == U' ')
        return true;
    if (c > 0x10ffff)
        return false;
    switch (u_charType(UChar32(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    // Which characters are unassigned depends on the ICU data, so one text can come out with fewer
    // escapes under a newer ICU.
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return false;
    default:
        return true;
    }
}

void append_hex(std::u32string &out, char prefix, std::uint32_t value, int width)
{
    static const char hex[] = "0123456789abcdef";
    out += U'\\';
    out += char32_t(prefix);
    // Writes the highest four bits first and pads with zeros to width: 0x1b with width 2 gives 1
    // and then b.
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        out += char32_t(hex[(value >> shift) & 0xf]);
}

// Single quotes unless the content holds a single quote and no double quote.
template <typename Container>
char32_t choose_quote(const Container &content)
{
    bool single = false;
    bool dbl = false;
    for (auto c : content) {
        single = single || c == '\'';
        dbl = dbl || c == '"';
    }
    // The text it's comes out in double quotes without escapes. With both quotes inside, single
    // quotes are used and the inner single ones are escaped.
    return single && !dbl ? U'"' : U'\'';
}

// Shared by texts and byte texts for what needs no lookup of character properties.
bool append_common_escape(std::u32string &out, char32_t c, char32_t quote)
{
    // Only the quote in use needs a backslash; the other kind passes through as an ordinary
    // character below.
    if (c == quote || c == U'\\') {
        out += U'\\';
        out += c;
    } else if (c == U'\t') {
        out += U"\\t";
    } else if (c == U'\n') {
        out += U"\\n";
    } else if (c == U'\r') {
        out += U"\\r";
    } else if (c < 0x20 || c == 0x7f) {
        append_hex(out, 'x', c, 2);
    } else if (c < 0x7f) {
        out += c;
    } else {
        // Nothing has been written at this point, and the caller has to deal with the character,
        // which is 0x80 or higher.
        return false;
    }
    return true;
}

std::u32string text_literal(const std::u32string &text)
{
    const char32_t quote = choose_quote(text);
    std::u32string out(1, quote);
    for (char32_t c : text) {
        if (append_common_escape(out, c, quote))
            continue;
        if (is_printable(c))
            out += c;
        else if (c <= 0xff)
            append_hex(out, 'x', c, 2);
        else if (c <= 0xffff)
            append_hex(out, 'u', c, 4);
        else
            append_hex(out, 'U', c, 8);
    }
    out += quote;
    return out;
}

std::u32string bytes_literal(const std::string &bytes)
{
    const char32_t quote = choose_quote(bytes);
    std::u32string out = U"b";
    out += quote;
    for (char b : bytes) {
        // Goes through unsigned char because plain char may be signed, and the byte 0xff would
        // then widen to 0xffffffff.
        const auto c = char32_t(static_cast<unsigned char>(b));
        if (!append_common_escape(out, c, quote))
            append_hex(out, 'x', c, 2);
    }
    out += quote;
    return out;
}

// A part of a complex number: the shortest round-trip digits without the ".0" that
// a plain real number gets.
QString complex_part(double value)
{
    QString text = format_shortest(value);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString complex_literal(double re, double im)
{
    // A real part of -0.0 equals 0.0 but takes the long form, so that its sign is not lost.
    if (re == 0.0 && !std::signbit(re))
        return complex_part(im) + QLatin1Char('j');
    // A negative imaginary part brings its own minus, so a plus is added only for the others.
    return QLatin1Char('(') + complex_part(re) + (std::signbit(im) ? QString() : QStringLiteral("+"))
        + complex_part(im) + QStringLiteral("j)");
}

void append_literal(QString &out, const Value &value)
{
    auto append_items = [&](const std::vector<Value> &items, const QString &separator,
                            std::size_t step) {
        // With a step of 2 the value is read at i + 1 without a test, so a Dict must hold an even
        // number of items.
        for (std::size_t i = 0; i < items.size(); i += step) {
            if (i > 0)
                out += QStringLiteral(", ");
            append_literal(out, items[i]);
            if (step == 2) {
                out += separator;
                append_literal(out, items[i + 1]);
            }
        }
    };

    switch (value.kind) {
    case Kind::Str:
        out += to_qstring(text_literal(value.text));
        return;
    case Kind::Bytes:
        out += to_qstring(bytes_literal(value.bytes));
        return;
    case Kind::List:
        out += QLatin1Char('[');
        append_items(value.items, {}, 1);
        out += QLatin1Char(']');
        return;
    case Kind::Tuple:
        out += QLatin1Char('(');
        append_items(value.items, {}, 1);
        // The comma tells a group of one from a plain value in parentheses.
        if (value.items.size() == 1)
            out += QLatin1Char(',');
        out += QLatin1Char(')');
        return;
    case Kind::Dict:
        out += QLatin1Char('{');
        append_items(value.items, QStringLiteral(": "), 2);
        out += QLatin1Char('}');
        return;
    case Kind::Set:
        // Empty braces would mean an empty dictionary.
        if (value.items.empty()) {
            out += QStringLiteral("set()");
            return;
        }
        out += QLatin1Char('{');
        append_items(value.items, {}, 1);
        out += QLatin1Char('}');
        return;
    default:
        // to_text in turn sends the kinds it does not write to to_literal, which comes back here.
        // A new kind must be written out in at least one of the two functions, or they call each
        // other without end.
        out += to_text(value);
        return;
    }
}

// Hash keys: equal values give equal keys, across the number kinds too. Every part is
// self-delimiting, so the key of a group is the concatenation of its members' keys.
void append_key(std::string &key, const Value &value);

void append_bits(std::string &key, double d)
{
    if (d == 0.0)
        d = 0.0; // -0.0 equals 0.0
    char buf[sizeof(double)];
    std::memcpy(buf, &d, sizeof d);
    key.append(buf, sizeof buf);
}

// The closing semicolon keeps neighbours apart: the group (1, 2) gives "T2:I+1;I+2;" and (12,)
// gives "T1:I+12;".
void append_int_key(std::string &key, bool negative, const std::string &digits)
{
    key += negative ? "I-" : "I+";
    key += digits;
    key += ';';
}

void append_real_key(std::string &key, double d)
{
    // A whole real number takes the integer form, so 1.0, 1 and True share the key "I+1;".
    // Infinities and NaN go by their bits below.
    if (std::isfinite(d) && std::trunc(d) == d) {
        // The largest double has 309 digits before the decimal point, so the buffer holds every
        // value that gets here.
        char buf[400];
        const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed, 0);
        // The test d < 0 is false for -0.0, which therefore shares "I+0;" with the other zeros.
        append_int_key(key, d < 0, std::string(buf, result.ptr));
        return;
    }
    key += 'F';
    append_bits(key, d);
}

// The size in front lets the data hold any byte, even one that looks like a tag. It counts bytes,
// so a text of two characters starts with "S8:". The tag keeps "a" and b"a" apart.
void append_sized(std::string &key, char tag, const char *data, std::size_t size)
{
    key += tag;
    key += std::to_string(size);
    key += ':';
    key.append(data, size);
}

[[noreturn]] void throw_unhashable(const char *type)
{
    throw LiteralBuildError(std::string("a ") + type + " cannot be a dictionary key or a set member");
}

void append_key(std::string &key, const Value &value)
{
    switch (value.kind) {
    case Kind::None: key += 'N'; return;
    case Kind::Ellipsis: key += 'E'; return;
    case Kind::Bool: append_int_key(key, false, value.boolean ? "1" : "0"); return;
    case Kind::Int: append_int_key(key, value.integer.negative, value.integer.digits); return;
    case Kind::Float: append_real_key(key, value.real); return;
    case Kind::Complex:
        // A complex number without an imaginary part equals its real part, so 1+0j gets the key of
        // 1.
        if (value.imag == 0.0) {
            append_real_key(key, value.real);
        } else {
            key += 'C';
            append_bits(key, value.real);
            append_bits(key, value.imag);
        }
        return;
    case Kind::Str:
        append_sized(key, 'S', reinterpret_cast<const char *>(value.text.data()),
                     value.text.size() * sizeof(char32_t));
        return;
    case Kind::Bytes: append_sized(key, 'B', value.bytes.data(), value.bytes.size()); return;
    case Kind::Tuple:
        key += 'T';
        key += std::to_string(value.items.size());
        key += ':';
        // Hashing goes down into the members, so a list inside a group makes the whole group
        // unhashable.
        for (const Value &item : value.items)
            append_key(key, item);
        return;
    case Kind::List: throw_unhashable("list");
    case Kind::Dict: throw_unhashable("dictionary");
    case Kind::Set: throw_unhashable("set");
    }
}

// The map stores and compares the full key, so two different values with the same hash code are
// not merged.
std::string hash_key(const Value &value)
{
    std::string key;
    append_key(key, value);
    return key;
}

} // namespace

QString to_literal(const Value &value)
{
    QString out;
    append_literal(out, value);
    return out;
}

// A text on its own comes out bare, without quotes or escapes. Inside a container it is written by
// append_literal and gets both.
QString to_text(const Value &value)
{
    switch (value.kind) {
    case Kind::None: return QStringLiteral("None");
    case Kind::Bool: return value.boolean ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int: return QString::fromStdString(value.integer.text());
    case Kind::Float: return format_shortest(value.real);
    case Kind::Complex: return complex_literal(value.real, value.imag);
    case Kind::Str: return to_qstring(value.text);
    case Kind::Ellipsis: return QStringLiteral("Ellipsis");
    default: return to_literal(value);
    }
}

// Works in place from the innermost containers outward. An unhashable key or member throws with
// some items already moved out, so the value must then be discarded, as happens to the local one
// in Parser::read.
void merge_containers(Value &value)
{
    // Members are settled before the container, and each dictionary entry's key and
    // value before the key is hashed, so the first fault in reading order is reported.
    if (value.kind == Kind::Dict) {
        std::vector<Value> merged;
        std::unordered_map<std::string, std::size_t> index;
        for (std::size_t i = 0; i + 1 < value.items.size(); i += 2) {
            merge_containers(value.items[i]);
            merge_containers(value.items[i + 1]);
            // The stored number is the position the key is about to take in merged; its value goes
            // one place behind it.
            const auto [it, inserted] = index.emplace(hash_key(value.items[i]), merged.size());
            if (inserted) {
                merged.push_back(std::move(value.items[i]));
                merged.push_back(std::move(value.items[i + 1]));
            } else {
                // A repeated key keeps its first form and place and takes the last value: {1: "a",
                // True: "b"} becomes {1: "b"}.
                merged[it->second + 1] = std::move(value.items[i + 1]);
            }
        }
        value.items = std::move(merged);
    } else if (value.kind == Kind::Set) {
        std::vector<Value> merged;
        std::unordered_map<std::string, std::size_t> index;
        for (Value &item : value.items) {
            merge_containers(item);
            // The first of several equal members stays, so {1, 1.0, True} becomes {1}.
            if (index.emplace(hash_key(item), merged.size()).second)
                merged.push_back(std::move(item));
        }
        value.items = std::move(merged);
    } else {
        for (Value &item : value.items)
            merge_containers(item);
    }
}

QString trim_unicode_space(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_unicode_space(text.at(begin).unicode()))
        ++begin;
    // For a text of nothing but white space the first loop has moved begin up to end, so this loop
    // does not run and the result is empty.
    while (end > begin && is_unicode_space(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace caliora::literal
