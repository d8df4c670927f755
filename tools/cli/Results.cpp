/*
 * Holds a harvest's rows in one neutral form and turns them into text, csv, json or a workbook.
 * SuggestionResults and QuestionResults create an empty Results whose field names drive the
 * formats below; the caller fills in the rows. MendLoneSurrogates and DropKnown then change those
 * rows in place, the mending first so that comparisons see the text that will be written. The csv
 * and workbook formats share one table built by sheet, while json groups the rows by keyword.
 */
#include "Results.h"

#include "Sheet.h"
#include "text/LoneSurrogates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tarnel::cli {

namespace {

// The csv and workbook rows: a header of "keyword" and the field names, then for each
// row its keyword and every field (empty where missing); the number fields are the
// workbook's number columns.
XlsxSheet sheet(const Results& results)
{
    XlsxSheet sheet { results.sheetName, { QStringList { QStringLiteral("keyword") } + results.fields } };
    // Column types go by position: the keyword comes first, so the type of fields[i] stands at
    // index i + 1.
    sheet.columns.append(XlsxColumn::Text);
    for (const QString& field : results.fields)
        sheet.columns.append(results.numbers.contains(field) ? XlsxColumn::Number : XlsxColumn::Text);
    for (const ResultRow& row : results.rows) {
        QStringList fields = row.fields;
        // Makes each row as wide as the header: with four fields, a row of two gains two empty
        // cells, and surplus fields are dropped.
        fields.resize(results.fields.size());
        sheet.rows.append(QStringList { results.keywords.value(row.keyword) } + fields);
    }
    return sheet;
}

QByteArray text(const Results& results)
{
    QString out;
    for (const ResultRow& row : results.rows)
        out += row.fields.value(0) + u'\n';
    return out.toUtf8();
}

QByteArray json(const Results& results)
{
    std::vector<QJsonArray> found(static_cast<size_t>(results.keywords.size()));
    for (const ResultRow& row : results.rows) {
        // The index is used unchecked, so row.keyword must lie between 0 and keywords.size() - 1.
        // The table is more lenient: value() gives an empty cell there.
        QJsonArray& list = found[static_cast<size_t>(row.keyword)];
        QJsonObject item;
        for (qsizetype i = 0; i < results.fields.size(); ++i) {
            const QString& name = results.fields[i];
            const QString value = row.fields.value(i);
            bool whole = false;
            const int number = value.toInt(&whole);
            // In a number field "12" becomes 12, while an empty text or one beyond the range of
            // int becomes null. Other fields stay strings even when they look like numbers.
            item.insert(name, results.numbers.contains(name) ? (whole ? QJsonValue(number) : QJsonValue()) : value);
        }
        list.append(item);
    }
    QJsonArray keywords;
    // Grouping goes by index and not by text, so a keyword line that occurs twice keeps two
    // separate objects.
    for (qsizetype i = 0; i < results.keywords.size(); ++i)
        keywords.append(QJsonObject {
            { QStringLiteral("keyword"), results.keywords[i] }, { results.listName, found[static_cast<size_t>(i)] } });
    return QJsonDocument(keywords).toJson(QJsonDocument::Indented);
}

} // namespace

Results SuggestionResults(QStringList keywords)
{
    // The names in the last list must be spelled as in the field list: sheet and json look them up
    // by name, and a field not found there is written as text.
    return Results { std::move(keywords),
        { QStringLiteral("suggestion"), QStringLiteral("hits"), QStringLiteral("best_position"),
            QStringLiteral("source") },
        QStringLiteral("suggestions"), QStringLiteral("Suchvorschläge"), {},
        { QStringLiteral("hits"), QStringLiteral("best_position") } };
}

Results QuestionResults(QStringList keywords)
{
    return Results { std::move(keywords), { QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("link") },
        QStringLiteral("questions"), QStringLiteral("Fragen"), {} };
}

void DropKnown(Results& results, const QSet<QString>& known)
{
    // The comparison is exact, including case. The keywords stay even when they lose all their
    // rows, and json then shows them with an empty list.
    std::erase_if(results.rows, [&known](const ResultRow& row) { return known.contains(row.fields.value(0)); });
}

void MendLoneSurrogates(Results& results)
{
    for (QString& keyword : results.keywords)
        keyword = ReplaceLoneSurrogates(std::move(keyword));
    for (ResultRow& row : results.rows) {
        for (QString& field : row.fields)
            field = ReplaceLoneSurrogates(std::move(field));
    }
}

// The guard matters to csv alone and cutNotice to the workbook alone; with the other formats
// cutNotice is left untouched.
QByteArray FormatResults(const Results& results, Format format, FormulaGuard guard, QString* cutNotice)
{
    switch (format) {
    case Format::Csv:
        return SheetCsvBytes(sheet(results), guard);
    case Format::Json:
        return json(results);
    case Format::Xlsx:
        return SheetWorkbookBytes(sheet(results), cutNotice);
    case Format::Text:
        break;
    }
    return text(results);
}

QList<XlsxCutCell> WriteResultWorkbook(const Results& results, const QString& fileName)
{
    return WriteXlsxFile(fileName, { sheet(results) });
}

} // namespace tarnel::cli
