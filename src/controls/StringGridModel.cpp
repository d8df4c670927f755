/*
 * Stores cell texts in rows that grow on write, while the counts decide only what is visible.
 * Reads outside the stored cells give an empty text, and writes outside the counts are kept
 * silently until a count is raised.
 */
#include "controls/StringGridModel.h"

namespace tarnel {

namespace {
// cell() returns a reference, so the empty text must outlive the call.
const QString emptyCell;
}

StringGridModel::StringGridModel(QObject* parent)
    : ControlModel(parent), colWidths_(static_cast<size_t>(colCount_), DefaultColWidth)
{
}

void StringGridModel::setRowCount(int rows)
{
    if (rows < 0 || rows == rowCount_)
        return;
    // Rows cut off are gone for good; cells written ahead of a growing count stay.
    if (rows < rowCount_ && cells_.size() > static_cast<size_t>(rows))
        cells_.resize(static_cast<size_t>(rows));
    rowCount_ = rows;
    // With one fixed row, shrinking to 1 row leaves none fixed; raising the count later does not
    // bring it back.
    if (fixedRows_ >= rows)
        fixedRows_ = rows > 0 ? rows - 1 : 0;
    notify();
}

void StringGridModel::setColCount(int cols)
{
    if (cols < 0 || cols == colCount_)
        return;
    colCount_ = cols;
    if (fixedCols_ >= cols)
        fixedCols_ = cols > 0 ? cols - 1 : 0;
    // Widths cut off are lost, but cell texts stay and reappear when the count grows again.
    colWidths_.resize(static_cast<size_t>(cols), DefaultColWidth);
    notify();
}

const QString& StringGridModel::cell(int col, int row) const
{
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= cells_.size())
        return emptyCell;
    const auto& cells = cells_[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)] : emptyCell;
}

void StringGridModel::setCell(int col, int row, const QString& text)
{
    if (row < 0 || col < 0)
        return;
    // Writing row 7 first creates rows 0 to 7, the others without cells.
    if (static_cast<size_t>(row) >= cells_.size())
        cells_.resize(static_cast<size_t>(row) + 1);
    auto& cells = cells_[static_cast<size_t>(row)];
    if (static_cast<size_t>(col) >= cells.size())
        cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)] = text;
    if (row < rowCount_ && col < colCount_)
        notify();
}

void StringGridModel::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount_)
        return;
    colWidths_[static_cast<size_t>(col)] = width;
    notify();
}

} // namespace tarnel
