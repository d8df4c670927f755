/*
 * Reads one row or column of a grid as lines, looking the cell up at each call, while the editing
 * methods here all end in refuseChange, which throws before the grid is touched.
 */
#include "lists/GridLists.h"

#include "platform/AppError.h"

namespace tarnel {

namespace {

[[noreturn]] void refuseChange()
{
    throw AppError(QStringLiteral("Rasterzeilen und -spalten können nur gelesen werden"));
}

} // namespace

void GridCellList::Clear()
{
    refuseChange();
}

void GridCellList::Add(const QString&)
{
    refuseChange();
}

void GridCellList::Delete(qsizetype)
{
    refuseChange();
}

void GridCellList::SetText(const QString&)
{
    refuseChange();
}

void GridCellList::DeleteLines(const std::vector<bool>&)
{
    refuseChange();
}

QStringView GridRowList::LineView(qsizetype i) const
{
    CheckIndex(i);
    // The cell's column comes first, so here the line index is the column.
    return grid_.cell(static_cast<int>(i), row_);
}

QStringView GridColumnList::LineView(qsizetype i) const
{
    CheckIndex(i);
    return grid_.cell(col_, static_cast<int>(i));
}

} // namespace tarnel
