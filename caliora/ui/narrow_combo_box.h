#pragma once

// A drop-down that asks for room for a given number of characters whatever its items hold,
// as QComboBox does under AdjustToMinimumContentsLengthWithIcon, without that policy. A
// QComboBox given any policy but its default builds its drop-down list at once (a popup
// frame, a list view with its viewport and scroll bars, two scroll arrows, each styled by the
// style sheet: about 80 kB a box), which otherwise waits until the list first opens; the
// score cards hold about a hundred boxes that are mostly never opened. Everything but the
// two size hints is QComboBox's own: the list still opens as wide as its longest item.

#include <QComboBox>

namespace caliora::ui {

class NarrowComboBox : public QComboBox
{
public:
    NarrowComboBox(int characters, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_characters;
};

} // namespace caliora::ui
