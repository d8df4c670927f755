/*
 * Writes a list of history runs either as an aligned table for people or as data for scripts. The
 * script formats share the Columns table, which pairs a name with a function that reads the value
 * from a run as a QJsonValue. json inserts those values directly, while sheet passes them through
 * cell to get strings for csv and the workbook. The readable text has its own columns and does not
 * use that table, so a new column has to be added in both places if both should show it.
 */
#include "RunList.h"

#include "Sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <array>

namespace tarnel::cli {

namespace {

// One column of the scripts' formats: its name and a run's value in it.
struct Column {
    QStringView name;
    QJsonValue (*value)(const HistoryRun& run);
};

// An unknown time becomes JSON null, which cell later turns into an empty string, so the script
// formats need no special case for it.
QJsonValue utc(const QDateTime& time)
{
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

// The order here is the column order of csv and the workbook; JSON objects do not follow it, since
// QJsonObject sorts its keys. The array size must match the entries: one entry too many does not
// compile, one too few leaves a null function pointer that the loops below would call.
const std::array<Column, 16> Columns { {
    { u"id", [](const HistoryRun& run) { return QJsonValue(run.id); } },
    { u"started", [](const HistoryRun& run) { return utc(run.started); } },
    { u"ended", [](const HistoryRun& run) { return utc(run.ended); } },
    { u"source", [](const HistoryRun& run) { return QJsonValue(run.source); } },
    { u"hl", [](const HistoryRun& run) { return QJsonValue(run.hl); } },
    { u"gl", [](const HistoryRun& run) { return QJsonValue(run.gl); } },
    { u"mkt", [](const HistoryRun& run) { return QJsonValue(run.mkt); } },
    { u"expansion", [](const HistoryRun& run) { return QJsonValue(run.expansion); } },
    { u"parallel", [](const HistoryRun& run) { return QJsonValue(run.parallel); } },
    { u"keywords", [](const HistoryRun& run) { return QJsonValue(run.keywords); } },
    { u"requests", [](const HistoryRun& run) { return QJsonValue(run.requests); } },
    { u"failed_requests", [](const HistoryRun& run) { return QJsonValue(run.failedRequests); } },
    { u"found", [](const HistoryRun& run) { return QJsonValue(run.found); } },
    { u"new", [](const HistoryRun& run) { return QJsonValue(run.fresh); } },
    { u"cancelled", [](const HistoryRun& run) { return QJsonValue(run.cancelled); } },
    { u"cut_short", [](const HistoryRun& run) { return QJsonValue(run.cutShort); } },
} };

// A value as a csv or workbook cell.
QString cell(const QJsonValue& value)
{
    // QJsonValue::toString gives an empty string for anything that is not a string, so flags and
    // numbers must be converted before it is reached. Null falls through to it and gives the empty
    // cell.
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // toInteger yields 0 for a number with a fraction, so this suits whole numbers only.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

XlsxSheet sheet(const std::vector<HistoryRun>& runs)
{
    QStringList header;
    for (const Column& column : Columns)
        header.append(column.name.toString());
    // No column is named as a number here, so by the rule in Sheet.h the workbook holds the counts
    // as text cells.
    XlsxSheet sheet { QStringLiteral("Läufe"), { header } };
    for (const HistoryRun& run : runs) {
        QStringList row;
        for (const Column& column : Columns)
            row.append(cell(column.value(run)));
        sheet.rows.append(row);
    }
    return sheet;
}

QByteArray json(const std::vector<HistoryRun>& runs)
{
    QJsonArray list;
    for (const HistoryRun& run : runs) {
        QJsonObject object;
        for (const Column& column : Columns)
            object.insert(column.name, column.value(run));
        list.append(object);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

QString state(const HistoryRun& run)
{
    // Cancelling takes precedence when both flags are set.
    if (run.cancelled)
        return QStringLiteral("abgebrochen");
    return run.cutShort ? QStringLiteral("vorzeitig beendet") : QStringLiteral("vollständig");
}

QByteArray text(const std::vector<HistoryRun>& runs)
{
    // Without this return the header line would be written alone, since it is put in before the
    // runs.
    if (runs.empty())
        return {};
    QList<QStringList> rows { { QStringLiteral("Lauf"), QStringLiteral("Beginn"), QStringLiteral("Quelle"),
        QStringLiteral("Keywords"), QStringLiteral("gefunden"), QStringLiteral("neu"), QStringLiteral("fehlgeschlagen"),
        QStringLiteral("Zustand") } };
    for (const HistoryRun& run : runs) {
        rows.append({ QString::number(run.id), run.started.toLocalTime().toString(u"dd.MM.yyyy HH:mm"), run.source,
            QString::number(run.keywords), QString::number(run.found), QString::number(run.fresh),
            QString::number(run.failedRequests), state(run) });
    }
    // The counts stand right-aligned, the texts left-aligned.
    constexpr std::array<bool, 8> rightAligned { true, false, false, true, true, true, true, false };
    // Each width is that of the longest entry in its column, header included. The cells are
    // indexed unchecked, so the header, the rows, rightAligned and widths must all keep the same
    // eight columns.
    std::array<qsizetype, 8> widths {};
    for (const QStringList& row : rows) {
        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], row[static_cast<qsizetype>(i)].size());
    }
    QString out;
    for (const QStringList& row : rows) {
        QString line;
        for (size_t i = 0; i < widths.size(); ++i) {
            const QString& value = row[static_cast<qsizetype>(i)];
            const auto width = static_cast<int>(widths[i]);
            // Under the header "Lauf", four characters wide, run 7 becomes "   7"; two spaces then
            // separate it from the next column.
            line += (i == 0 ? QString() : QStringLiteral("  "))
                + (rightAligned[i] ? value.rightJustified(width) : value.leftJustified(width));
        }
        // The last column is padded on the right: "vollständig" has 11 characters and gets 6
        // spaces when "vorzeitig beendet" with 17 sets the width. They are cut off here so that
        // lines do not end in blanks.
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    return out.toUtf8();
}

} // namespace

QByteArray FormatRuns(const std::vector<HistoryRun>& runs, Format format, FormulaGuard guard, QString* cutNotice)
{
    switch (format) {
    case Format::Csv:
        return SheetCsvBytes(sheet(runs), guard);
    case Format::Json:
        return json(runs);
    case Format::Xlsx:
        return SheetWorkbookBytes(sheet(runs), cutNotice);
    case Format::Text:
        break;
    }
    return text(runs);
}

} // namespace tarnel::cli
