#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel {

// What the cells of a column below the header are.
enum class XlsxColumn {
    Text, // always a text cell: "=SUM(A1)", "+49" or "0042" stay the text the user sees
    Number, // a cell that is wholly a whole number ("12", "-3") a number cell, any other text
    Date, // a cell that is wholly a day "dd.MM.yyyy" a date cell shown so, any other text
};

// One sheet of an Excel workbook: rows of text, the first row its header.
struct XlsxSheet {
    QString name; // the tab's name; XlsxSheetName makes it one Excel takes
    QList<QStringList> rows; // row 0 is the header; rows may differ in length
    QList<XlsxColumn> columns = {}; // what each column is, from the first; the rest are text
};

// A cell whose text was longer than a cell holds and was cut.
struct XlsxCutCell {
    QString sheet; // the sheet's name as the workbook has it
    QString cell; // its reference, such as "C12"
    bool operator==(const XlsxCutCell&) const = default;
};

// The name as Excel accepts it for a sheet: []:*?/\ and what XML cannot hold (see
// IsXmlCharacterAt) become "_", no apostrophe at either end, at most 31 characters (a
// character outside the BMP is never split); an empty result becomes "Tabelle".
QString XlsxSheetName(const QString& name);

// The width of a column whose longest text is this, in Excel's character units:
// never below Excel's own default, capped so that one long text leaves the others in
// sight. Wide (East Asian, emoji) characters count twice; of a text with line breaks
// only its longest line counts.
double XlsxColumnWidth(const QString& longest);

// The reference of the cell in row `row` and column `column` (both from 0): "A1", "C12", "AA3".
QString XlsxCellReference(qsizetype row, qsizetype column);

// Writes the sheets as an .xlsx workbook. Every cell is text, even one that starts with
// "=", "+", "-" or "@", so nothing is ever taken for a formula, except where the sheet
// names a column Number or Date; a lone surrogate is written as U+FFFD. The header row
// is bold and stays in sight when scrolling; columns are fitted to their longest text.
// A text longer than a cell holds (32,767 UTF-16 units, escapes such as "_x0001_"
// counted as written) is cut at a character and ends with "…"; the cells cut are
// returned, in sheet and row order. The workbook is made in a temporary place and only
// then takes the file's place, so a failure leaves an earlier file as it was. Throws
// AppError "Datei "%1" kann nicht erstellt werden. %2" (full path, German reason).
[[nodiscard]] QList<XlsxCutCell> WriteXlsxFile(const QString& fileName, const QList<XlsxSheet>& sheets);

// The German message that tells which cells were cut, naming the first few; empty when
// none was.
QString CutCellsMessage(const QList<XlsxCutCell>& cut);

} // namespace tarnel
