#include "ui/table_model.h"

namespace caliora::ui {

namespace {

qint64 cell_key(int row, int column)
{
    return (qint64(row) << 32) | quint32(column);
}

// A table widget keeps the display and the edit text as one value.
int stored_role(int role)
{
    return role == Qt::EditRole ? Qt::DisplayRole : role;
}

} // namespace

TableModelBase::TableModelBase(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{
}

int TableModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_row_count;
}

int TableModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

bool TableModelBase::has_cell(int row, int column) const
{
    return !m_cut || row < m_cut->first || column < m_cut->second;
}

QVariant TableModelBase::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = index.row();
    const int column = index.column();
    role = stored_role(role);
    if (!m_set.isEmpty()) {
        const auto cell = m_set.constFind(cell_key(row, column));
        if (cell != m_set.constEnd() && cell->contains(role))
            return cell->value(role);
    }
    if (!has_cell(row, column))
        return {};
    if (role == Qt::DisplayRole)
        return cell_value(row, column);
    if (role == Qt::UserRole && column == 0 && !(m_cut && row == m_cut->first))
        return key_value(row);
    return {};
}

bool TableModelBase::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    role = stored_role(role);
    // As a table widget: no empty cell is made for a missing value, and setting what a
    // cell already holds changes nothing.
    if (!has_cell(index.row(), index.column()) && !m_set.contains(cell_key(index.row(), index.column()))
        && !value.isValid())
        return false;
    const QVariant before = data(index, role);
    m_set[cell_key(index.row(), index.column())].insert(role, value);
    if (before != value) {
        emit dataChanged(index, index,
                         role == Qt::DisplayRole ? QList<int>{Qt::DisplayRole, Qt::EditRole} : QList<int>{role});
    }
    return true;
}

QVariant TableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section >= m_headers.size())
            return {};
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(m_headers[section]) : QVariant();
    }
    if (section >= m_row_count)
        return {};
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags TableModelBase::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
        | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

std::optional<QString> TableModelBase::cell_text(int row, int column) const
{
    const QVariant text = data(index(row, column), Qt::DisplayRole);
    if (!text.isValid())
        return std::nullopt;
    return text.toString();
}

std::optional<qint64> TableModelBase::row_key(int row) const
{
    const QVariant key = data(index(row, 0), Qt::UserRole);
    if (!key.isValid() || key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

void TableModelBase::begin_reset()
{
    beginResetModel();
}

void TableModelBase::reset_rows(int row_count, std::optional<std::pair<int, int>> cut)
{
    m_row_count = row_count;
    m_cut = cut;
    m_set.clear();
    endResetModel();
}

} // namespace caliora::ui
