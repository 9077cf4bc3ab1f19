#pragma once

// A table model for QTableView over rows that are held elsewhere (a page's records, or a
// store's answer), for pages that show many rows. A cell's text is made only when the view
// asks for it (painting, or measuring a resize-to-contents column), so a refill costs what
// the visible rows cost, however many rows there are.
//
// Columns are data: each has a header, a function that gives the stored value of the cell
// from the rows and a row number, and a formatter that makes the cell's text from that
// value. `Rows` is any cheap-to-copy container with size() (a QList of records, RowSelection
// below, stores::ReferenceRows); set_rows() takes a copy, so implicitly shared lists cost
// nothing to hand over.
//
// The model behaves as the QTableWidget it replaces, so a page keeps what a user sees:
// - every cell can be edited in place; the edit changes only what the view shows, is never
//   written anywhere, and is gone at the next set_rows() (so is any data set on a cell);
// - Qt::UserRole of a row's first cell is the row's key, when the page gives a key function;
// - the vertical header numbers the rows from 1; flags as a table widget's cells have them;
// - a formatter that can throw (Column::may_fail says for which values) is run when the
//   rows are set, for those values only, in row order: if it throws, the model keeps the
//   rows before, the cells before the failing one in its row, that row without its key, and
//   set_rows() rethrows, as a table filled cell by cell stops at the failing cell.
//
// Used by the Health Tools, Normal Values, abbreviation, dictionary and notes tables; keep
// this interface stable.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace caliora::ui {

// The part of TableModel that does not depend on the rows' type.
class TableModelBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text shown in a cell; none for a cell that a failed fill did not reach.
    std::optional<QString> cell_text(int row, int column) const;
    // The key of a row (Qt::UserRole of its first cell); none when it has none.
    std::optional<qint64> row_key(int row) const;

protected:
    TableModelBase(QStringList headers, QObject *parent);

    // What a cell shows and what a row's key is, from the current rows.
    virtual QVariant cell_value(int row, int column) const = 0;
    virtual QVariant key_value(int row) const = 0;

    // Resets the model to `row_count` rows; with `cut`, the rows after cut->first are left
    // out and the cells of row cut->first from column cut->second on, key included.
    void reset_rows(int row_count, std::optional<std::pair<int, int>> cut);
    void begin_reset();

private:
    // A cell that exists: not beyond the point where a failed fill stopped.
    bool has_cell(int row, int column) const;

    QStringList m_headers;
    int m_row_count = 0;
    std::optional<std::pair<int, int>> m_cut;
    // Data set on cells since the last refill (in-place edits), by cell and role.
    QHash<qint64, QHash<int, QVariant>> m_set;
};

// A list of records and the positions of those shown, in the order shown: the rows of a
// filtered list without copying the records.
template<class R> struct RowSelection
{
    QList<R> records;
    QList<qsizetype> shown;

    qsizetype size() const { return shown.size(); }
    const R &operator[](qsizetype row) const { return records[shown[row]]; }
};

template<class Rows> class TableModel : public TableModelBase
{
public:
    struct Column
    {
        QString header;
        // The stored value the cell shows.
        std::function<QVariant(const Rows &rows, qsizetype row)> value;
        // The cell's text from that value; the value's own text when empty.
        std::function<QString(const QVariant &value)> format = {};
        // True where `format` may throw for the row's value; empty when it never throws.
        // Called for every row when the rows are set, so it must be cheap.
        std::function<bool(const Rows &rows, qsizetype row)> may_fail = {};
        // False when `may_fail` is false for every row of `rows`: the rows are then not
        // asked one by one. Empty: they are.
        std::function<bool(const Rows &rows)> any_may_fail = {};
    };
    // The row's key; a null variant for none.
    using Key = std::function<QVariant(const Rows &rows, qsizetype row)>;

    TableModel(QList<Column> columns, Key key, QObject *parent = nullptr)
        : TableModelBase(headers_of(columns), parent)
        , m_columns(std::move(columns))
        , m_key(std::move(key))
    {
    }

    // Shows `rows`, dropping what was set on cells before. Rethrows the first formatter
    // error, with the rows and cells before it shown (see above).
    void set_rows(Rows rows)
    {
        begin_reset();
        m_rows = std::move(rows);
        const int count = int(m_rows.size());
        std::exception_ptr failure;
        std::optional<std::pair<int, int>> cut;
        // Columns none of whose values can fail cannot stop the fill: the first failing
        // cell, in row order, is among the others.
        QList<int> checked;
        for (int column = 0; column < int(m_columns.size()); ++column) {
            const Column &c = m_columns[column];
            if (c.may_fail && (!c.any_may_fail || c.any_may_fail(m_rows)))
                checked << column;
        }
        for (int row = 0; row < count && !failure && !checked.isEmpty(); ++row) {
            for (const int column : std::as_const(checked)) {
                const Column &c = m_columns[column];
                if (!c.may_fail(m_rows, row))
                    continue;
                try {
                    c.format(c.value(m_rows, row));
                } catch (...) {
                    failure = std::current_exception();
                    cut = std::pair{row, column};
                    break;
                }
            }
        }
        reset_rows(cut ? cut->first + 1 : count, cut);
        if (failure)
            std::rethrow_exception(failure);
    }

    const Rows &rows() const { return m_rows; }

protected:
    QVariant cell_value(int row, int column) const override
    {
        const Column &c = m_columns[column];
        const QVariant value = c.value(m_rows, row);
        if (!c.format)
            return value.toString();
        try {
            return c.format(value);
        } catch (...) {
            // Only values checked when the rows were set reach this point, and they
            // formatted then; an error here would have to escape through the view.
            return QString();
        }
    }
    QVariant key_value(int row) const override { return m_key ? m_key(m_rows, row) : QVariant(); }

private:
    static QStringList headers_of(const QList<Column> &columns)
    {
        QStringList headers;
        for (const Column &column : columns)
            headers << column.header;
        return headers;
    }

    QList<Column> m_columns;
    Key m_key;
    Rows m_rows{};
};

} // namespace caliora::ui
