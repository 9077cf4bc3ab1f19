#pragma once

// A label for one line of plain text that lays its text out once for its size hints.
// QLabel lays a text out three times for them (with no width, the widest and the narrowest),
// and Qt decodes a colour emoji's bitmap again for every layout; for text that never wraps
// the three answers are the same. Wrapping, rich text, pictures and mnemonics are left to
// QLabel, and so is everything else.

#include <QLabel>

namespace caliora::ui {

class OneLineLabel : public QLabel
{
public:
    explicit OneLineLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // What the size depends on, so that a change of any of them measures again.
    struct Key
    {
        QString text;
        QFont font;
        QMargins contents_margins;
        int margin = 0;
        int indent = 0;
        int frame_width = 0;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize minimum;

        bool operator==(const Key &other) const;
    };

    // Whether QLabel's three layouts agree, so that one will do.
    bool is_one_line() const;
    Key key() const;
    QSize measure() const;

    mutable Key m_key;
    mutable QSize m_size;
};

} // namespace caliora::ui
