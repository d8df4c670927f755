/*
 * Turns the history's runs into the German texts the window shows: the cells of the run list and
 * the status line after a harvest. Counts go through one shared German locale and times through
 * local time, so both outputs write them alike.
 */
#include "app/HistoryText.h"

#include <QLocale>

namespace tarnel {

namespace {

const QLocale& German()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

} // namespace

QString SourceCaption(const QString& sourceId)
{
    if (sourceId == u"google")
        return QStringLiteral("Google");
    if (sourceId == u"bing")
        return QStringLiteral("Bing");
    if (sourceId == u"youtube")
        return QStringLiteral("YouTube");
    if (sourceId == u"amazon")
        return QStringLiteral("Amazon");
    // An id without a caption of its own is shown as it is stored.
    return sourceId;
}

QString ShownTime(const QDateTime& utc)
{
    return utc.toLocalTime().toString(u"dd.MM.yyyy HH:mm");
}

QString ShownDay(const QDateTime& utc)
{
    // Converted before the day is taken: 23:30 UTC is already the next day in Germany.
    return utc.toLocalTime().toString(u"dd.MM.yyyy");
}

const QStringList& HistoryRunHeaders()
{
    static const QStringList headers { QStringLiteral("Lauf"), QStringLiteral("Datum"), QStringLiteral("Quelle"),
        QStringLiteral("Keywords"), QStringLiteral("Gefunden"), QStringLiteral("Neu"),
        QStringLiteral("Fehlgeschlagen") };
    return headers;
}

QStringList HistoryRunCells(const HistoryRun& run)
{
    // The cells must keep the order of HistoryRunHeaders. The id stays ungrouped, while a count of
    // 1234 becomes 1.234.
    return { QString::number(run.id), ShownTime(run.started), SourceCaption(run.source),
        German().toString(run.keywords), German().toString(run.found), German().toString(run.fresh),
        German().toString(run.failedRequests) };
}

QString RecordedRunStatus(const HistoryRun& run, const HistoryRun* previous)
{
    const QString found = German().toString(run.found) + QStringLiteral(" gefunden, ");
    if (previous == nullptr)
        return found + QStringLiteral("erster Lauf im Verlauf");
    return found + German().toString(run.fresh) + QStringLiteral(" neu seit ") + ShownDay(previous->started);
}

} // namespace tarnel
