#pragma once

// What the quick search finds and the favourites and recent items keep: one thing the
// user can open, named by its kind and a key that stays the same from one run to the
// next. Kinds and keys are written to the user's favourites file, so their texts never
// change.

#include <QString>

#include <array>
#include <optional>

namespace caliora {

enum class ItemKind {
    Page,         // key: the page's sidebar text ("Notes")
    Calculator,   // key: the card's title as the calculators page shows it
    Converter,    // key: the unit category's name as the converter lists it
    Disease,      // key: the record's id, in decimal
    Icd10Code,
    Drug,
    Antidote,
    NormalValue,
    Abbreviation,
    GermanTerm,
    Note,
};

inline constexpr std::array<ItemKind, 11> kItemKinds{
    ItemKind::Page,     ItemKind::Calculator,  ItemKind::Converter,    ItemKind::Disease,
    ItemKind::Icd10Code, ItemKind::Drug,       ItemKind::Antidote,     ItemKind::NormalValue,
    ItemKind::Abbreviation, ItemKind::GermanTerm, ItemKind::Note,
};

// The kind's name in the favourites file ("page", "icd10_code", ...).
QString item_kind_key(ItemKind kind);
std::optional<ItemKind> item_kind_from_key(const QString &key);
// The heading of the kind's group in the quick search ("Pages", "ICD-10 Codes", ...).
QString item_kind_heading(ItemKind kind);

struct ItemRef
{
    ItemKind kind = ItemKind::Page;
    QString key;

    bool operator==(const ItemRef &) const = default;
};

} // namespace caliora
