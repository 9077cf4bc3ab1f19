#pragma once

#include "utils/item_ref.h"

#include <QToolButton>

namespace caliora::ui {

// The star of a calculator card or a record's detail dialog: checked while the item is
// among the user's favourites (utils/personal_items.h). It follows the favourites as they
// change anywhere, so the same item starred elsewhere shows here at once. A favourite that
// cannot be written to its file stays for this run, and a warning box says why.
class FavouriteButton : public QToolButton
{
    Q_OBJECT
public:
    FavouriteButton(ItemRef item, QWidget *parent = nullptr);

    const ItemRef &item() const { return m_item; }

private:
    void show_state();
    void set_favourite(bool favourite);

    ItemRef m_item;
};

} // namespace caliora::ui
