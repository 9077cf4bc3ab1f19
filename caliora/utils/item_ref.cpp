#include "utils/item_ref.h"

namespace caliora {

namespace {

struct KindTexts
{
    const char *key;
    const char *heading;
};

constexpr std::array<KindTexts, kItemKinds.size()> kKindTexts{{
    {"page", "Pages"},
    {"calculator", "Calculators"},
    {"converter", "Unit Converter"},
    {"disease", "Diseases"},
    {"icd10_code", "ICD-10 Codes"},
    {"drug", "Drugs"},
    {"antidote", "Antidotes"},
    {"normal_value", "Normal Values"},
    {"abbreviation", "Abbreviations"},
    {"german_term", "German Terms"},
    {"note", "Notes"},
}};

} // namespace

QString item_kind_key(ItemKind kind)
{
    return QString::fromLatin1(kKindTexts[std::size_t(kind)].key);
}

std::optional<ItemKind> item_kind_from_key(const QString &key)
{
    for (ItemKind kind : kItemKinds)
        if (key == QLatin1String(kKindTexts[std::size_t(kind)].key))
            return kind;
    return std::nullopt;
}

QString item_kind_heading(ItemKind kind)
{
    return QString::fromLatin1(kKindTexts[std::size_t(kind)].heading);
}

} // namespace caliora
