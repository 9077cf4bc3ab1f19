/*
 * Turns a stored column value into display text along one of two routes. Text with "[" and "]" at
 * its ends is parsed by read_literal, while a value of another type is rebuilt as a literal Value
 * by from_variant. Either way a list ends in join_items; other text comes back as stored. The
 * may-throw test mirrors the text route without parsing, so a change to which texts reach
 * read_literal has to be matched there.
 */
#include "utils/ui_utils.h"

#include "utils/literal_reader.h"
#include "utils/literal_value.h"

#include <QStringList>

namespace caliora {

namespace {

using literal::Kind;
using literal::Value;

bool is_list_variant(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool is_integer_variant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool is_unsigned_variant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Joins each surrogate pair into one element, so U+1F600, held as D83D DE00, gives one code point
// instead of two. An unpaired surrogate is passed through as it stands.
std::u32string to_code_points(const QString &text)
{
    std::u32string out;
    out.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += char32_t(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else {
            out += char32_t(c);
        }
    }
    return out;
}

// A column value as a value of the literal notation. A null of any type is a missing
// value; types outside the column kinds count as their text.
Value from_variant(const QVariant &value)
{
    if (value.isNull())
        return Value::none();
    if (value.typeId() == QMetaType::Bool)
        return Value::from_bool(value.toBool());
    if (is_integer_variant(value)) {
        // Unsigned values take their own path because a 64-bit one above the signed maximum would
        // turn negative in toLongLong: 18446744073709551615 would come out as -1.
        return Value::from_int(is_unsigned_variant(value)
                                   ? literal::BigInteger::from_uint64(value.toULongLong())
                                   : literal::BigInteger::from_int64(value.toLongLong()));
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Value::from_float(value.toDouble());
    if (is_list_variant(value)) {
        std::vector<Value> items;
        // toList also converts a QStringList, and the recursion keeps nested lists as nested
        // values.
        for (const QVariant &item : value.toList())
            items.push_back(from_variant(item));
        return Value::container(Kind::List, std::move(items));
    }
    return Value::from_text(to_code_points(value.toString()));
}

QString join_items(const std::vector<Value> &elements, const QString &mode)
{
    // Only the top level is filtered; the drop test comes before trimming, so an
    // element of blanks stays as an empty entry.
    QStringList items;
    items.reserve(qsizetype(elements.size()));
    for (const Value &element : elements) {
        if (literal::is_truthy(element))
            items << literal::trim_unicode_space(literal::to_text(element));
    }
    // Without this, bullet mode would return a lone bullet when no element is left.
    if (items.isEmpty())
        return QString();
    // The first bullet is put in front and the separator carries the rest, so "a" and "b" give two
    // bulleted lines. Any other mode falls through to commas.
    if (mode == QLatin1String("bullet"))
        return QStringLiteral("\u2022 ") + items.join(QStringLiteral("\n\u2022 "));
    return items.join(QStringLiteral(", "));
}

} // namespace

QString format_list_data(const QVariant &value, const QString &mode)
{
    const bool is_text = value.typeId() == QMetaType::QString;
    if (is_text && !value.isNull()) {
        const QString text = value.toString();
        if (text.isEmpty())
            return QString();
        // Tested on the text as stored: a blank before "[" or a line break after "]"
        // makes it plain text.
        if (!text.startsWith(u'[') || !text.endsWith(u']'))
            return text;
        std::optional<Value> parsed = literal::read_literal(text);
        // Brackets at both ends do not prove a list: what fails to read, or reads as another kind,
        // is shown as stored.
        if (!parsed || parsed->kind != Kind::List)
            return text;
        return join_items(parsed->items, mode);
    }

    Value converted = from_variant(value);
    if (!literal::is_truthy(converted))
        return QString();
    if (converted.kind == Kind::List)
        return join_items(converted.items, mode);
    return literal::to_text(converted);
}

bool format_list_data_may_throw(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    // Reads the string in place instead of copying it; the cast is valid only because the type was
    // checked above.
    const QString *text = static_cast<const QString *>(value.constData());
    if (text->size() < 2 || text->front() != u'[' || text->back() != u']')
        return false;
    // Starting at 1 skips the opening bracket and keeps at(i - 1) in range.
    for (qsizetype i = 1; i < text->size(); ++i) {
        const QChar c = text->at(i);
        // Quotes are not tracked, so a brace inside a quoted item, as in ["a{b"], also gives true.
        if (c == u'{')
            return true;
        // An imaginary number: digits or a point, then "j".
        if ((c == u'j' || c == u'J') && (text->at(i - 1).isDigit() || text->at(i - 1) == u'.'))
            return true;
    }
    return false;
}

} // namespace caliora
