#include "utils/ui_utils.h"

#include "utils/number_format.h"

#include <QStringList>

#include <optional>

namespace caliora {

namespace {

// Interim reader: a bracketed list of plain quoted texts only. Anything else is
// treated as not parsing and comes back unchanged.
std::optional<QStringList> read_text_list(const QString &text)
{
    QStringList items;
    qsizetype i = 1;
    const qsizetype end = text.size() - 1;
    auto skip_space = [&] {
        while (i < end && text.at(i).isSpace())
            ++i;
    };
    skip_space();
    while (i < end) {
        const QChar quote = text.at(i);
        if (quote != u'\'' && quote != u'"')
            return std::nullopt;
        QString item;
        ++i;
        while (i < end && text.at(i) != quote) {
            if (text.at(i) == u'\\' && i + 1 < end) {
                ++i;
            }
            item += text.at(i);
            ++i;
        }
        if (i >= end)
            return std::nullopt;
        ++i;
        items << item;
        skip_space();
        if (i < end) {
            if (text.at(i) != u',')
                return std::nullopt;
            ++i;
            skip_space();
        }
    }
    return items;
}

QString join_items(const QStringList &raw, const QString &mode)
{
    QStringList items;
    for (const QString &item : raw) {
        if (!item.isEmpty())
            items << item.trimmed();
    }
    if (items.isEmpty())
        return QString();
    if (mode == QLatin1String("bullet"))
        return QStringLiteral("\u2022 ") + items.join(QStringLiteral("\n\u2022 "));
    return items.join(QStringLiteral(", "));
}

} // namespace

QString format_list_data(const QVariant &value, const QString &mode)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QString();
    if (value.typeId() == QMetaType::Double)
        return value.toDouble() == 0.0 ? QString() : format_shortest(value.toDouble());
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toLongLong() == 0 ? QString() : QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList raw;
        for (const QVariant &v : value.toList())
            raw << format_list_data(v, QStringLiteral("comma"));
        return join_items(raw, mode);
    }
    const QString text = value.toString();
    if (text.size() >= 2 && text.front() == u'[' && text.back() == u']') {
        if (const auto items = read_text_list(text))
            return join_items(*items, mode);
    }
    return text;
}

} // namespace caliora
