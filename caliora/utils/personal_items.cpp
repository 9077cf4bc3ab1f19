#include "utils/personal_items.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace caliora {

namespace {

const QString kFavouritesKey = u"favourites"_s;
const QString kRecentKey = u"recent"_s;

// The entries that name a kind this program knows and a key; anything else (an entry of a
// newer or older program, a hand edit) is left out rather than spoiling the whole list.
QList<ItemRef> items_of(const QJsonValue &value)
{
    QList<ItemRef> items;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        const QJsonValue key = object.value(u"key"_s);
        const std::optional<ItemKind> kind = item_kind_from_key(object.value(u"kind"_s).toString());
        if (!kind || !key.isString() || key.toString().isEmpty())
            continue;
        const ItemRef ref{*kind, key.toString()};
        if (!items.contains(ref))
            items.append(ref);
    }
    return items;
}

QJsonArray array_of(const QList<ItemRef> &items)
{
    QJsonArray array;
    for (const ItemRef &item : items)
        array.append(QJsonObject{{u"kind"_s, item_kind_key(item.kind)}, {u"key"_s, item.key}});
    return array;
}

} // namespace

PersonalItems::PersonalItems(const QString &file_name, QObject *parent)
    : QObject(parent)
    , m_file(file_name)
{
    const QByteArray bytes = m_file.read();
    if (bytes.isEmpty())
        return; // no file yet, or one that could not be read (read() said so)
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        m_file.report_unusable(u"not JSON: %1 at offset %2"_s.arg(error.errorString()).arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        m_file.report_unusable(u"not a JSON object"_s);
        return;
    }
    const QJsonObject root = document.object();
    m_favourites = items_of(root.value(kFavouritesKey));
    m_recent = items_of(root.value(kRecentKey)).mid(0, kRecentLimit);
}

std::optional<QString> PersonalItems::set_favourite(const ItemRef &ref, bool favourite)
{
    if (favourite == is_favourite(ref))
        return std::nullopt;
    if (favourite)
        m_favourites.append(ref);
    else
        m_favourites.removeAll(ref);
    return save();
}

std::optional<QString> PersonalItems::record_opened(const ItemRef &ref)
{
    if (!m_recent.isEmpty() && m_recent.first() == ref)
        return std::nullopt;
    m_recent.removeAll(ref);
    m_recent.prepend(ref);
    if (m_recent.size() > kRecentLimit)
        m_recent.resize(kRecentLimit);
    return save();
}

std::optional<QString> PersonalItems::forget(const ItemRef &ref)
{
    const bool known = m_favourites.removeAll(ref) + m_recent.removeAll(ref) > 0;
    if (!known)
        return std::nullopt;
    return save();
}

std::optional<QString> PersonalItems::save()
{
    const QJsonObject root{{kFavouritesKey, array_of(m_favourites)}, {kRecentKey, array_of(m_recent)}};
    auto error = m_file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // The change holds for this run whether or not it reached the file.
    emit changed();
    return error;
}

PersonalItems &personal_items()
{
    static PersonalItems items;
    return items;
}

} // namespace caliora
