#pragma once

#include "history/History.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarnel {

// The service of a run as the window names it: "Google" for "google", ...
QString SourceCaption(const QString& sourceId);
// A run's start as the user reads it, in local time: "12.12.2026 03:00".
QString ShownTime(const QDateTime& utc);
// Its day: "12.12.2026".
QString ShownDay(const QDateTime& utc);

// The columns of the runs "Verlauf …" lists, and a run's cells in them: Lauf, Datum,
// Quelle, Keywords, Gefunden, Neu, Fehlgeschlagen.
const QStringList& HistoryRunHeaders();
QStringList HistoryRunCells(const HistoryRun& run);

// What the status bar says after a recorded harvest: "312 gefunden, 27 neu seit
// 12.12.2026" (the day of the previous run of the project and source), or for the first
// one "312 gefunden, erster Lauf im Verlauf".
QString RecordedRunStatus(const HistoryRun& run, const HistoryRun* previous);

} // namespace tarnel
