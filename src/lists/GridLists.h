#pragma once

#include "controls/StringGridModel.h"
#include "lists/TextList.h"

namespace tarnel {

// A row or a column of the result grid read as a list: one line per cell, the fixed
// row or column included, a cell never set reading as an empty line. They are only
// read: Clear, Add, Delete, setting Text and loading throw AppError
// "Rasterzeilen und -spalten können nur gelesen werden" and change nothing. The
// update bracket does nothing, since the grid is not theirs to redraw.

// What a row and a column have in common: read-only lines out of the grid's cells.
class GridCellList : public TextList {
public:
    void Clear() override;
    QString Line(qsizetype i) const override { return LineView(i).toString(); }
    void Add(const QString& line) override;
    void Delete(qsizetype i) override;
    void SetText(const QString& text) override;
    void BeginUpdate() override { }
    void EndUpdate() override { }
    void DeleteLines(const std::vector<bool>& remove) override;

protected:
    explicit GridCellList(const StringGridModel& grid)
        : grid_(grid)
    { }

    const StringGridModel& grid_;
};

// Row r: line c is the cell in column c; the count is the grid's column count.
class GridRowList final : public GridCellList {
public:
    GridRowList(const StringGridModel& grid, int row)
        : GridCellList(grid)
        , row_(row)
    { }

    qsizetype Count() const override { return grid_.colCount(); }
    QStringView LineView(qsizetype i) const override;

private:
    int row_;
};

// Column c: line r is the cell in row r; the count is the grid's row count.
class GridColumnList final : public GridCellList {
public:
    GridColumnList(const StringGridModel& grid, int col)
        : GridCellList(grid)
        , col_(col)
    { }

    qsizetype Count() const override { return grid_.rowCount(); }
    QStringView LineView(qsizetype i) const override;

private:
    int col_;
};

// The grid's own names for them: Rows(StringGrid1, r), Cols(StringGrid1, c).
inline GridRowList Rows(const StringGridModel& grid, int row)
{
    return GridRowList(grid, row);
}

inline GridColumnList Cols(const StringGridModel& grid, int col)
{
    return GridColumnList(grid, col);
}

} // namespace tarnel
