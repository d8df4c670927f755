#pragma once

#include "CliOptions.h"
#include "Harvests.h"
#include "history/History.h"
#include "platform/Settings.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace tarnel::cli {

// The suggestion harvest as a run of the options' project in the history: the source,
// the language, country or market the requests carried (those of the source only), the
// expansion's name, the requests at once, the keyword lines and the requests' counts.
HistoryRun HarvestRun(const CliOptions& options, const UserSettings& user, const HarvestOutcome& outcome,
    const QDateTime& started, const QDateTime& ended, bool cancelled);

// Every row of the suggestion results as the history keeps it: its text, its keyword
// line, its best position and its hits.
std::vector<HistorySuggestion> RecordedSuggestions(const Results& results);

// What became of the run in the history.
struct RecordOutcome {
    // The run was not recorded, or what is new could not be told; the user was told why.
    bool failed = false;
    // With newOnly: the found suggestions that an earlier run of the project and source
    // had already, to be left out. Empty when what is new could not be told at all.
    QSet<QString> known;
};

// Records the run and its suggestions in the history file, and with newOnly finds the
// suggestions that are not new: by the recorded run, or when it could not be recorded
// by what the history holds. Every message for the user (a damaged file moved aside,
// the run not recorded) goes to `tell`, one at a time.
RecordOutcome RecordHarvest(const QString& historyFile, const HistoryRun& run,
    const std::vector<HistorySuggestion>& suggestions, bool newOnly, const std::function<void(const QString&)>& tell);

} // namespace tarnel::cli
