#include "gui/ResultTableItemModel.h"

namespace tarnel {

ResultTableItemModel::ResultTableItemModel(const ResultTableModel& table, QObject* parent)
    : QAbstractTableModel(parent)
    , table_(table)
{
    // The table changes as a whole (new rows, another filter or order): the view reads
    // it anew right away, before it could ask for a row that is no longer there.
    connect(&table_, &ControlModel::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ResultTableItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(table_.table().shownCount());
}

int ResultTableItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(table_.table().columns().size());
}

QVariant ResultTableItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (index.column() >= columnCount())
        return {};
    const TableColumn column = table_.table().columns()[static_cast<size_t>(index.column())];
    if (role == Qt::DisplayRole)
        return CellText(table_.table().shownRow(index.row()), column);
    if (role == Qt::TextAlignmentRole && IsNumberColumn(column))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultTableItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return TableHeader(table_.table().columns()[static_cast<size_t>(section)]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tarnel
