#pragma once

#include "CliOptions.h"
#include "export/CommaText.h"
#include "history/History.h"

#include <QByteArray>

#include <vector>

namespace tarnel::cli {

// The runs of a project as "tarnel-cli history" writes them, in the given order.
// text, for people: a header line and a line per run, the columns aligned: "Lauf",
// "Beginn" (local time, dd.MM.yyyy HH:mm), "Quelle", "Keywords", "gefunden", "neu",
// "fehlgeschlagen" (failed requests) and "Zustand" ("vollständig", "abgebrochen" by the
// user, "vorzeitig beendet" by the program); no runs: nothing at all.
// csv, json and xlsx, for scripts: the columns id, started and ended (ISO 8601 in UTC;
// ended empty, in JSON null, when unknown), source, hl, gl, mkt, expansion, parallel,
// keywords, requests, failed_requests, found, new, cancelled and cut_short (true or
// false). csv and xlsx as the results are written (a header row, then a row per run);
// json an array of an object per run, the counts as numbers, the flags as booleans.
// cutNotice, when given, gets the message of a workbook's cut cells (see
// SheetWorkbookBytes).
QByteArray FormatRuns(
    const std::vector<HistoryRun>& runs, Format format, FormulaGuard guard, QString* cutNotice = nullptr);

} // namespace tarnel::cli
