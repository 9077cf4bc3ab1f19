#pragma once

// The values of the bracketed list-literal notation that stored reference cells use,
// and their text forms.

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caliora::literal {

// Decimal texts of whole numbers longer than this are refused, so that a hostile cell
// cannot make the reader or the printer spend quadratic time on a huge number.
inline constexpr int max_integer_digits = 4300;

// A whole number of any size within max_integer_digits: a sign and decimal digits.
struct BigInteger
{
    bool negative = false;
    std::string digits = "0"; // no leading zeros; zero is never negative

    bool is_zero() const { return digits == "0"; }
    std::string text() const { return negative ? "-" + digits : digits; }
    BigInteger negated() const;

    // Digits in base 2, 8, 10 or 16 (no sign, no underscores). Empty when the value
    // would have more than max_integer_digits decimal digits (for base 10: when the
    // text itself is longer than that).
    static std::optional<BigInteger> from_digits(std::string_view digits, int base);
    static BigInteger from_int64(long long value);
    static BigInteger from_uint64(unsigned long long value);
};

enum class Kind { None, Bool, Int, Float, Complex, Str, Bytes, List, Tuple, Dict, Set, Ellipsis };

struct Value
{
    Kind kind = Kind::None;
    bool boolean = false;      // Bool
    BigInteger integer;        // Int
    double real = 0.0;         // Float, and the real part of Complex
    double imag = 0.0;         // Complex
    std::u32string text;       // Str: code points, lone surrogates included
    std::string bytes;         // Bytes
    std::vector<Value> items;  // List, Tuple, Set; Dict as key, value, key, value, ...

    static Value none() { return {}; }
    static Value from_bool(bool b);
    static Value from_int(BigInteger i);
    static Value from_float(double d);
    static Value from_complex(double re, double im);
    static Value from_text(std::u32string s);
    static Value from_bytes(std::string b);
    static Value container(Kind kind, std::vector<Value> items = {});
    static Value ellipsis();
};

// False for the values that count as empty: None, False, zero of any number kind,
// empty texts and byte texts, and empty containers.
bool is_truthy(const Value &value);

// The plain text form: a text is itself, everything else its literal form.
QString to_text(const Value &value);

// The canonical literal form ("['a', 1]", "(1+2j)", "b'x'", "{'k': None}").
QString to_literal(const Value &value);

// Turns the raw entries of every dictionary and set in `value` (as read, in written
// order) into merged ones: a repeated dictionary key keeps its first place and takes
// its last value, equal set members are kept once. Equality follows the values, so
// 1, 1.0, True and (1+0j) are the same key. Throws LiteralBuildError for a key or
// member that is a list, dictionary or set (also inside a group).
void merge_containers(Value &value);

// Code points to UTF-16, keeping lone surrogates as single units.
QString to_qstring(const std::u32string &text);

// Removes the Unicode white space at both ends.
QString trim_unicode_space(const QString &text);

} // namespace caliora::literal
