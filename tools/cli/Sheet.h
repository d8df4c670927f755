#pragma once

#include "export/CommaText.h"
#include "export/XlsxWriter.h"

#include <QByteArray>

namespace tarnel::cli {

// The csv format of a table (the harvest's results, the runs of a project): a record
// per row, the header first (RFC 4180: CR LF after every record, quotes doubled; UTF-8
// without a mark; a field that starts like a formula guarded as in the window's CSV
// export, unless the guard is None).
QByteArray SheetCsvBytes(const XlsxSheet& sheet, FormulaGuard guard);

// The bytes of an Excel workbook of that one sheet, every cell text but in the columns
// the sheet names Number or Date, for any output: a regular file, a pipe. A text longer
// than a cell holds is cut (see WriteXlsxFile); cutNotice, when given, gets the message
// that says which cells, and stays empty when none was. Throws AppError when it cannot
// be made.
QByteArray SheetWorkbookBytes(const XlsxSheet& sheet, QString* cutNotice = nullptr);

} // namespace tarnel::cli
