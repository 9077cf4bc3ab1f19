#include "ui/row_number_header.h"

#include <QEvent>
#include <QStyleOptionHeader>
#include <QTableView>

namespace caliora::ui {

namespace {

constexpr qsizetype max_remembered = 100000;

} // namespace

RowNumberHeader::RowNumberHeader(QTableView *table)
    : QHeaderView(Qt::Vertical, table)
{
    // As QTableView makes its own vertical header.
    setSectionsClickable(true);
    setHighlightSections(true);
    table->setVerticalHeader(this);
    // Back in the table's own order of children, behind the horizontal header and the
    // corner button as the header it replaces was: a change of font or style sheet reaches
    // the children in that order, and the columns' widths depend on it.
    table->horizontalHeader()->raise();
    for (QWidget *child : table->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->inherits("QTableCornerButton"))
            child->raise();
    }
}

QSize RowNumberHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *rows = model();
    if (!rows || isSortIndicatorShown())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    for (const int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole)}) {
        if (rows->headerData(logicalIndex, orientation(), role).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    // Besides the label, a section's size depends on the header's font and the state its
    // style option is made with.
    QStyleOptionHeader option;
    initStyleOption(&option);
    const std::pair<QFont, QStyle::State> under{font(), option.state};
    if (m_measured_under != under) {
        m_sizes.clear();
        m_measured_under = under;
    }
    const QString label = rows->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const auto known = m_sizes.constFind(label);
    if (known != m_sizes.constEnd())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_sizes.size() >= max_remembered)
        m_sizes.clear();
    m_sizes.insert(label, size);
    return size;
}

bool RowNumberHeader::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::Polish:
        m_sizes.clear();
        m_measured_under.reset();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}

} // namespace caliora::ui
