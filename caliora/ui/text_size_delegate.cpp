#include "ui/text_size_delegate.h"

#include <QAbstractItemView>
#include <QEvent>

namespace caliora::ui {

namespace {

constexpr qsizetype max_remembered = 100000;

// The options that a size depends on, before the cell's own data is added to them; the
// cell's index takes no part in the size.
bool same_options(const QStyleOptionViewItem &a, const QStyleOptionViewItem &b)
{
    return a.state == b.state && a.direction == b.direction && a.rect == b.rect && a.font == b.font
        && a.features == b.features && a.displayAlignment == b.displayAlignment
        && a.decorationAlignment == b.decorationAlignment && a.decorationPosition == b.decorationPosition
        && a.decorationSize == b.decorationSize && a.textElideMode == b.textElideMode
        && a.showDecorationSelected == b.showDecorationSelected && a.viewItemPosition == b.viewItemPosition
        && a.styleObject == b.styleObject && a.locale == b.locale && a.widget == b.widget
        && a.backgroundBrush == b.backgroundBrush && a.checkState == b.checkState;
}

} // namespace

TextSizeDelegate::TextSizeDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
{
    view->setItemDelegate(this);
    view->installEventFilter(this);
}

QSize TextSizeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    for (const int role : {int(Qt::SizeHintRole), int(Qt::DecorationRole), int(Qt::CheckStateRole), int(Qt::FontRole),
                           int(Qt::TextAlignmentRole)}) {
        if (index.data(role).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
    }
    const QVariant display = index.data(Qt::DisplayRole);
    if (display.typeId() != QMetaType::QString)
        return QStyledItemDelegate::sizeHint(option, index);

    // Compared in place: copying the options for every cell would cost more than the lookup.
    if (!m_option || !same_options(*m_option, option)) {
        m_sizes.clear();
        m_option = option;
        m_option->index = QModelIndex();
    }
    const QString text = display.toString();
    const auto known = m_sizes.constFind(text);
    if (known != m_sizes.constEnd())
        return *known;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A bound on what a long session of searches can gather.
    if (m_sizes.size() >= max_remembered)
        m_sizes.clear();
    m_sizes.insert(text, size);
    return size;
}

bool TextSizeDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The view also installs its delegate on the editors it opens: those events are the
    // base class's.
    if (watched != parent())
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::Polish:
        forget();
        break;
    default:
        break;
    }
    return false;
}

void TextSizeDelegate::forget() const
{
    m_sizes.clear();
    m_option.reset();
}

} // namespace caliora::ui
