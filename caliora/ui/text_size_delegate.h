#pragma once

// An item delegate that measures each distinct cell text once. A resize-to-contents column
// is measured over up to a thousand rows after every refill, one text layout per cell; a
// search mostly shows texts shown before, and cells that show the same text with the same
// options have the same size. What it returns is what QStyledItemDelegate returns: cells
// with more than a text (an icon, a check box, a font, alignment or size of their own) are
// measured each time, and the sizes are forgotten when the options differ (font, state,
// ...) or the view's style, style sheet, font, palette, direction, locale or properties
// change.

#include <QHash>
#include <QSize>
#include <QString>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemView;

namespace caliora::ui {

class TextSizeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Becomes `view`'s item delegate.
    explicit TextSizeDelegate(QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget() const;

    mutable QHash<QString, QSize> m_sizes;
    mutable std::optional<QStyleOptionViewItem> m_option; // the options m_sizes were measured with
};

} // namespace caliora::ui
