#pragma once

#include "controls/StringGridModel.h"
#include "lists/TextList.h"

#include <QStringList>

namespace tarnel {

// The exports read every row and column of the grid, fixed ones included; a cell never
// set is empty. Cells are taken as the list file will hold them (InListFileCodePage).

// The cells of one row in column order.
QStringList GridRowCells(const StringGridModel& grid, int row);

// One comma text per grid row, row 0 first.
QStringList CsvLines(const StringGridModel& grid);

// Adds the HTML table fragment to dest, one tag a line: the table, then per row the
// row tag, one cell line per column and the row end, then the table end.
void AddHtmlTable(const StringGridModel& grid, TextList& dest);

// About the number of characters AddHtmlTable adds, so that the target can make room once.
qsizetype HtmlTableSizeHint(const StringGridModel& grid);

} // namespace tarnel
