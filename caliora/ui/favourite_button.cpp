#include "ui/favourite_button.h"

#include "ui/dialogs.h"
#include "utils/personal_items.h"

using namespace Qt::StringLiterals;

namespace caliora::ui {

FavouriteButton::FavouriteButton(ItemRef item, QWidget *parent)
    : QToolButton(parent)
    , m_item(std::move(item))
{
    setCheckable(true);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // A bare star, grey or gold, on the cards and dialogs of either theme; the style of
    // other tool buttons would put it in a pale box where a gold star hardly shows.
    setStyleSheet(u"QToolButton { background: transparent; border: 1px solid transparent; border-radius: 4px;"
                  u" padding: 0px 3px; color: #8a8a8a; font-size: 18px; }"
                  u" QToolButton:checked, QToolButton:hover { color: #f5b301; }"
                  u" QToolButton:focus { border-color: #0a84ff; }"_s);
    show_state();
    // clicked, not toggled: the state shown when the favourites change is not a new choice.
    connect(this, &QToolButton::clicked, this, &FavouriteButton::set_favourite);
    connect(&personal_items(), &PersonalItems::changed, this, &FavouriteButton::show_state);
}

void FavouriteButton::show_state()
{
    const bool favourite = personal_items().is_favourite(m_item);
    setChecked(favourite);
    setText(favourite ? u"\u2605"_s : u"\u2606"_s); // a filled star, an empty one
    const QString action = favourite ? u"Remove from favourites"_s : u"Add to favourites"_s;
    setAccessibleName(action);
    setToolTip(action);
}

void FavouriteButton::set_favourite(bool favourite)
{
    const std::optional<QString> error = personal_items().set_favourite(m_item, favourite);
    // The favourites changed in memory either way, and every star showed it already.
    show_state();
    if (error) {
        dialogs::warning(window(), u"Favourites"_s,
                         u"The favourites could not be saved; they are kept until Caliora closes.\n\n%1"_s.arg(*error));
    }
}

} // namespace caliora::ui
