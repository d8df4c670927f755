#include "export/GridExport.h"

#include "export/CodePageText.h"
#include "export/CommaText.h"
#include "export/HtmlTable.h"
#include "lists/GridLists.h"

namespace tarnel {

QStringList GridRowCells(const StringGridModel& grid, int row)
{
    const GridRowList rowList = Rows(grid, row);
    const qsizetype count = rowList.Count();
    QStringList cells;
    cells.reserve(count);
    for (qsizetype col = 0; col < count; ++col)
        cells.append(InListFileCodePage(rowList.Line(col)));
    return cells;
}

QStringList CsvLines(const StringGridModel& grid)
{
    const int rows = grid.rowCount();
    QStringList lines;
    lines.reserve(rows);
    for (int row = 0; row < rows; ++row)
        lines.append(CommaText(GridRowCells(grid, row)));
    return lines;
}

void AddHtmlTable(const StringGridModel& grid, TextList& dest)
{
    const int rows = grid.rowCount();
    QString line;
    dest.Add(HtmlTableStart);
    for (int row = 0; row < rows; ++row) {
        dest.Add(HtmlRowStart);
        const GridRowList rowList = Rows(grid, row);
        for (qsizetype col = 0, count = rowList.Count(); col < count; ++col) {
            WriteHtmlCellLine(line, InListFileCodePage(rowList.Line(col)));
            dest.Add(line);
        }
        dest.Add(HtmlRowEnd);
    }
    dest.Add(HtmlTableEnd);
}

qsizetype HtmlTableSizeHint(const StringGridModel& grid)
{
    const qsizetype fixedPerCell = HtmlCellLine(QStringView()).size() + 2;
    const qsizetype fixedPerRow = HtmlRowStart.size() + HtmlRowEnd.size() + 4;
    qsizetype size = HtmlTableStart.size() + HtmlTableEnd.size() + 4;
    for (int row = 0; row < grid.rowCount(); ++row) {
        size += fixedPerRow + fixedPerCell * grid.colCount();
        for (int col = 0; col < grid.colCount(); ++col)
            size += grid.cell(col, row).size();
    }
    // References for '&', '<' and '>' take a few more; a tenth spare covers the usual text.
    return size + size / 10;
}

} // namespace tarnel
