#include "ui/narrow_combo_box.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace caliora::ui {

NarrowComboBox::NarrowComboBox(int characters, QWidget *parent)
    : QComboBox(parent)
    , m_characters(characters)
{
}

QSize NarrowComboBox::sizeHint() const
{
    // The text area holds the characters and an icon's room beside them (the policy keeps
    // that room whether or not an item has an icon), or the placeholder if it is wider; it
    // is at least one line high, and never less than 14 pixels. The style adds the frame,
    // the arrow and whatever the style sheet gives the box.
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    int width = m_characters * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4;
    if (const QString placeholder = placeholderText(); !placeholder.isEmpty())
        width = std::max(width, metrics.boundingRect(placeholder).width());
    const int line = int(std::ceil(QFontMetricsF(metrics).height()));
    const int height = std::max({line, 14}) + 2;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                     QSize(width, std::max(height, icon.height() + 2)), this);
}

QSize NarrowComboBox::minimumSizeHint() const
{
    // Under the policy both hints are the same: neither looks at the items.
    return sizeHint();
}

} // namespace caliora::ui
