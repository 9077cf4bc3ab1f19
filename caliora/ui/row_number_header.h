#pragma once

// The vertical header of a table of many rows, which numbers them from 1. A header sizes
// itself from its labels: after every refill Qt measures the first and the last hundred,
// one text layout each, for every table of the page whether shown or not. The numbers
// repeat from one refill to the next, so this header measures each distinct label once.
// What it returns is what QHeaderView returns: a section with a size, font or icon of its
// own, or a header showing a sort indicator, is measured each time, and the sizes are
// forgotten when the header's font, state, style, direction or locale change.

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QString>
#include <QStyle>

#include <optional>

class QTableView;

namespace caliora::ui {

class RowNumberHeader : public QHeaderView
{
    Q_OBJECT
public:
    // Becomes `table`'s vertical header, set up as a table view sets up its own.
    explicit RowNumberHeader(QTableView *table);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent *event) override;

private:
    mutable QHash<QString, QSize> m_sizes;
    // What m_sizes were measured under.
    mutable std::optional<std::pair<QFont, QStyle::State>> m_measured_under;
};

} // namespace caliora::ui
