/*
 * Converts a finished harvest into the records of the history, stores them and finds out which
 * suggestions were known before. The run is recorded first, because the id it gets decides how the
 * question for known suggestions is put. A HistoryError becomes messages and a failed flag instead
 * of leaving this code, so the caller keeps its results and can still write them.
 */
#include "HarvestHistory.h"

#include "app/RecordedRun.h"

#include <optional>

namespace tarnel::cli {

namespace {

// Told when the history cannot say which suggestions are new.
QString allWritten()
{
    return QStringLiteral("Ohne Verlauf lässt sich nicht sagen, welche Vorschläge neu sind; --new-only schreibt "
                          "daher alle gefundenen.");
}

} // namespace

HistoryRun HarvestRun(const CliOptions& options, const UserSettings& user, const HarvestOutcome& outcome,
    const QDateTime& started, const QDateTime& ended, bool cancelled)
{
    HistoryRun run = RunOfService(ServiceOf(options.source), user);
    run.project = options.project;
    run.expansion = ExpansionName(options.expansion);
    run.started = started;
    run.ended = ended;
    // In a harvest of several rounds this list also holds the later keywords that
    // HarvestSuggestionList appended, so the count can exceed the lines given.
    run.keywords = static_cast<int>(outcome.results.keywords.size());
    run.requests = outcome.requests;
    run.failedRequests = outcome.failed;
    run.cancelled = cancelled;
    run.cutShort = outcome.cutShort;
    return run;
}

std::vector<HistorySuggestion> RecordedSuggestions(const Results& results)
{
    // These columns are found by name, but the text is expected in field 0. A missing column gives
    // index -1, for which value() returns an empty string and the number becomes 0.
    const qsizetype hits = results.fields.indexOf(u"hits");
    const qsizetype position = results.fields.indexOf(u"best_position");
    std::vector<HistorySuggestion> suggestions;
    suggestions.reserve(results.rows.size());
    for (const ResultRow& row : results.rows) {
        // The position goes before the hits here, the reverse of their order in the rows: "tea",
        // "3", "1" is stored with position 1 and 3 hits.
        suggestions.push_back({ row.fields.value(0), results.keywords.value(row.keyword),
            row.fields.value(position).toInt(), row.fields.value(hits).toInt() });
    }
    return suggestions;
}

RecordOutcome RecordHarvest(const QString& historyFile, const HistoryRun& run,
    const std::vector<HistorySuggestion>& suggestions, bool newOnly, const std::function<void(const QString&)>& tell)
{
    RecordOutcome outcome;
    // Optional because the history is created inside the try block but used after it.
    std::optional<History> history;
    try {
        OpenedHistory opened = History::open(historyFile);
        if (!opened.notice.isEmpty())
            tell(opened.notice);
        history.emplace(std::move(opened.history));
    } catch (const HistoryError& error) {
        tell(error.message());
        tell(QStringLiteral("Dieser Lauf wurde nicht eingetragen."));
        if (newOnly)
            tell(allWritten());
        outcome.failed = true;
        return outcome;
    }

    // Stays 0 when recording throws, which later selects the lookup by text.
    qint64 id = 0;
    try {
        id = history->record(run, suggestions);
        // Damage found while writing: the file was set aside, the run went into a new one.
        if (const QString notice = history->takeNotice(); !notice.isEmpty())
            tell(notice);
    } catch (const HistoryError& error) {
        tell(error.message());
        // The flag remains set even if the lookup below succeeds, since the run itself is still
        // missing from the history.
        outcome.failed = true;
        // A damaged file was set aside with the earlier runs: the new one knows none.
        if (newOnly && error.kind() == HistoryError::Kind::Damaged) {
            tell(allWritten());
            return outcome;
        }
    }
    // Without newOnly nothing is to be left out, so the set of known texts stays empty.
    if (!newOnly)
        return outcome;
    try {
        if (id != 0) {
            // The run is already in the history, so its own texts are found there too. The fresh
            // mark separates those it brought first from those an earlier run had.
            const QHash<QString, FirstSeen> seen = history->firstSeen(id);
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
                if (!it->fresh)
                    outcome.known.insert(it.key());
            }
        } else {
            // Not recorded: every text the history knows came from an earlier run.
            QStringList texts;
            for (const HistorySuggestion& suggestion : suggestions)
                texts.append(suggestion.text);
            const QHash<QString, FirstSeen> seen = history->firstSeen(run.project, run.source, texts);
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                outcome.known.insert(it.key());
        }
    } catch (const HistoryError& error) {
        tell(error.message());
        tell(allWritten());
        // An empty set leaves nothing out, so all suggestions get written, as the message has just
        // said.
        outcome.known.clear();
        outcome.failed = true;
    }
    return outcome;
}

} // namespace tarnel::cli
