#pragma once

#include "controls/StringGridModel.h"
#include "lists/TextList.h"

#include <QStringList>

namespace tarnel {

// The exports read every row and column of the grid, fixed ones included; a cell never
// set is empty. Their files are list files (ListFileEncoding::AnsiOrUtf8): Windows-1252
// as ever when the code page holds every cell, otherwise UTF-8 with its mark, so that
// no character is lost. The decision is the file's, on all of its text; quoting and
// escaping see each cell as the file will hold it (a decomposed "a" + "¨" as "ä").

// One comma text per grid row, row 0 first.
QStringList CsvLines(const StringGridModel& grid);

// Adds the HTML table fragment to dest, one tag a line: the table, then per row the
// row tag, one cell line per column and the row end, then the table end. When the code
// page cannot hold the grid, the file will be UTF-8, which a first line
// <meta charset="utf-8"> declares to readers that look for it rather than at the mark.
void AddHtmlTable(const StringGridModel& grid, TextList& dest);

// About the number of characters AddHtmlTable adds, so that the target can make room once.
qsizetype HtmlTableSizeHint(const StringGridModel& grid);

} // namespace tarnel
