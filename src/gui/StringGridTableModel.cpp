/*
 * Presents the scrolling cells of a string grid to Qt's views by offsetting indexes past the fixed
 * row and column. Counts and offsets come from a stored copy of the grid's shape, while cell texts
 * are read from the grid at each request. sync() renews the copy and tells the views what to
 * reload, so it has to run after the grid changes.
 */
#include "gui/StringGridTableModel.h"

#include <algorithm>

namespace tarnel {

StringGridTableModel::StringGridTableModel(const StringGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), shape_(currentShape())
{
}

StringGridTableModel::Shape StringGridTableModel::currentShape() const
{
    return Shape{grid_.rowCount(), grid_.colCount(), grid_.fixedRows(), grid_.fixedCols()};
}

void StringGridTableModel::sync()
{
    // A new shape moves the index mapping, so the views get a full reset, which also drops their
    // selection. An unchanged shape only announces new texts and leaves the selection alone.
    const Shape now = currentShape();
    if (now != shape_) {
        beginResetModel();
        shape_ = now;
        endResetModel();
        return;
    }
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

int StringGridTableModel::rowCount(const QModelIndex& parent) const
{
    // 5 rows with 1 fixed give 4; the max keeps a grid with fewer rows than fixed ones from giving
    // a negative count.
    return parent.isValid() ? 0 : std::max(0, shape_.rows - shape_.fixedRows);
}

int StringGridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, shape_.cols - shape_.fixedCols);
}

QVariant StringGridTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The column comes first: with one fixed row and column, index (0, 0) reads cell(1, 1).
    return grid_.cell(gridCol(index.column()), gridRow(index.row()));
}

QVariant StringGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return shape_.fixedRows > 0 ? QVariant(grid_.cell(gridCol(section), 0)) : QVariant();
    return shape_.fixedCols > 0 ? QVariant(grid_.cell(0, gridRow(section))) : QVariant();
}

Qt::ItemFlags StringGridTableModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tarnel
