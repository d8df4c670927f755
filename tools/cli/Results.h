#pragma once

#include "CliOptions.h"
#include "export/CommaText.h"
#include "export/XlsxWriter.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarnel::cli {

// One line of a harvest's result: the keyword line it came from and its fields.
struct ResultRow {
    qsizetype keyword = 0; // index into Results::keywords
    QStringList fields; // one per Results::fields
};

// What a harvest found, in the order of its final list, with the keyword of each line.
struct Results {
    QStringList keywords; // every keyword line that was asked, in order
    QStringList fields; // the names of a row's fields: the first is the line's text
    QString listName; // what a keyword's rows are called in JSON
    QString sheetName; // the workbook's one sheet
    std::vector<ResultRow> rows;
    QSet<QString> numbers = {}; // the fields that hold a whole number (a number in JSON)
};

// The suggestions' results: rows of "suggestion", "hits" (how many answers held it),
// "best_position" (its best place in them, 1 = first) and "source" ("google", "bing").
Results SuggestionResults(QStringList keywords);
// The questions' results: rows of "title", "text" and "link".
Results QuestionResults(QStringList keywords);

// Keeps only the rows whose first field is not among the known texts.
void DropKnown(Results& results, const QSet<QString>& known);

// Replaces every lone surrogate in the keywords and fields by U+FFFD, so that each
// format writes the same valid text (JSON would otherwise write "\ud800"); a surrogate
// pair stays. Done once on what a harvest found, before anything is compared or written.
void MendLoneSurrogates(Results& results);

// The results as the bytes of a format: text is the first field of every row, one a
// line (UTF-8, LF); csv a header "keyword" and the field names, then a record per row
// (as SheetCsvBytes writes it); json an array with an object per keyword line, in
// order, holding its rows (none: []) as objects of their fields, the numbers as
// numbers; xlsx a workbook of one sheet with the csv format's rows, the numbers as
// number cells and the rest text, a text too long for a cell cut (cutNotice, when given,
// gets the message that says which, see SheetWorkbookBytes). Throws AppError when the
// workbook cannot be made.
QByteArray FormatResults(
    const Results& results, Format format, FormulaGuard guard = FormulaGuard::Apostrophe, QString* cutNotice = nullptr);

// Writes the results as an Excel workbook, one sheet with the csv format's columns;
// returns the cells it had to cut. Throws AppError when the file cannot be written.
QList<XlsxCutCell> WriteResultWorkbook(const Results& results, const QString& fileName);

} // namespace tarnel::cli
