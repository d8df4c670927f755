#include "Results.h"

#include "export/CommaText.h"
#include "export/XlsxWriter.h"
#include "platform/FileSystem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace tarnel::cli {

namespace {

// The csv and workbook columns: the keyword, then the fields.
QStringList header(const Results& results)
{
    return QStringList { QStringLiteral("keyword") } + results.fields;
}

// A row's cells under the header: the keyword, then every field (empty where missing).
QStringList cells(const Results& results, const ResultRow& row)
{
    QStringList fields = row.fields;
    fields.resize(results.fields.size());
    return QStringList { results.keywords.value(row.keyword) } + fields;
}

QByteArray text(const Results& results)
{
    QString out;
    for (const ResultRow& row : results.rows)
        out += row.fields.value(0) + u'\n';
    return out.toUtf8();
}

QByteArray csv(const Results& results, FormulaGuard guard)
{
    QString out = CommaText(header(results), guard) + QStringLiteral("\r\n");
    for (const ResultRow& row : results.rows)
        out += CommaText(cells(results, row), guard) + QStringLiteral("\r\n");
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
        return csv(results, guard);
    case Format::Json:
        return json(results);
    case Format::Text:
    case Format::Xlsx:
        break;
    }
    return text(results);
}

void WriteResultWorkbook(const Results& results, const QString& fileName)
{
    XlsxSheet sheet { results.sheetName, { header(results) } };
    for (const ResultRow& row : results.rows)
        sheet.rows.append(cells(results, row));
    WriteXlsxFile(fileName, { sheet });
}

QByteArray ResultWorkbookBytes(const Results& results)
{
    const QTemporaryDir work;
    if (!work.isValid())
        throw AppError(QStringLiteral("Kein Platz für die temporäre Excel-Datei: ") + work.errorString());
    const QString file = work.filePath(QStringLiteral("ergebnis.xlsx"));
    WriteResultWorkbook(results, file);
    return ReadFileBytes(file);
}

} // namespace tarnel::cli
