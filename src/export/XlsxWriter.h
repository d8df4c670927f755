#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnel {

// One sheet of an Excel workbook: rows of text, the first row its header.
struct XlsxSheet {
    QString name; // the tab's name; XlsxSheetName makes it one Excel takes
    QList<QStringList> rows; // row 0 is the header; rows may differ in length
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

// Writes the sheets as an .xlsx workbook. Every cell is text, even one that starts
// with "=", "+", "-" or "@", so nothing is ever taken for a formula or a number; the
// header row is bold and stays in sight when scrolling; columns are fitted to their
// longest text. The workbook is made in a temporary place and only then takes the
// file's place, so a failure leaves an earlier file as it was. Throws AppError
// "Datei "%1" kann nicht erstellt werden. %2" (full path, German reason).
void WriteXlsxFile(const QString& fileName, const QList<XlsxSheet>& sheets);

} // namespace tarnel
