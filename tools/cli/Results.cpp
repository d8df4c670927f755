#include "Results.h"

#include "Sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tarnel::cli {

namespace {

// The csv and workbook rows: a header of "keyword" and the field names, then for each
// row its keyword and every field (empty where missing).
XlsxSheet sheet(const Results& results)
{
    XlsxSheet sheet { results.sheetName, { QStringList { QStringLiteral("keyword") } + results.fields } };
    for (const ResultRow& row : results.rows) {
        QStringList fields = row.fields;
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
        QJsonArray& list = found[static_cast<size_t>(row.keyword)];
        QJsonObject item;
        for (qsizetype i = 0; i < results.fields.size(); ++i) {
            const QString& name = results.fields[i];
            const QString value = row.fields.value(i);
            bool whole = false;
            const int number = value.toInt(&whole);
            item.insert(name, results.numbers.contains(name) ? (whole ? QJsonValue(number) : QJsonValue()) : value);
        }
        list.append(item);
    }
    QJsonArray keywords;
    for (qsizetype i = 0; i < results.keywords.size(); ++i)
        keywords.append(QJsonObject {
            { QStringLiteral("keyword"), results.keywords[i] }, { results.listName, found[static_cast<size_t>(i)] } });
    return QJsonDocument(keywords).toJson(QJsonDocument::Indented);
}

// The text with each surrogate that is not half of a pair replaced by U+FFFD.
void mendLoneSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            text[i] = QChar::ReplacementCharacter;
    }
}

} // namespace

Results SuggestionResults(QStringList keywords)
{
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
    std::erase_if(results.rows, [&known](const ResultRow& row) { return known.contains(row.fields.value(0)); });
}

void MendLoneSurrogates(Results& results)
{
    for (QString& keyword : results.keywords)
        mendLoneSurrogates(keyword);
    for (ResultRow& row : results.rows) {
        for (QString& field : row.fields)
            mendLoneSurrogates(field);
    }
}

QByteArray FormatResults(const Results& results, Format format, FormulaGuard guard)
{
    switch (format) {
    case Format::Csv:
        return SheetCsvBytes(sheet(results), guard);
    case Format::Json:
        return json(results);
    case Format::Xlsx:
        return SheetWorkbookBytes(sheet(results));
    case Format::Text:
        break;
    }
    return text(results);
}

void WriteResultWorkbook(const Results& results, const QString& fileName)
{
    WriteXlsxFile(fileName, { sheet(results) });
}

} // namespace tarnel::cli
