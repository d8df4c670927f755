#pragma once

#include "controls/TextBoxModel.h"
#include "controls/WorkProgress.h"
#include "lists/TextList.h"
#include "net/FetchFailure.h"
#include "net/HttpClient.h"
#include "suggest/HarvestPacing.h"
#include "suggest/SuggestionSource.h"

#include <vector>

namespace tarnel {

// What the answers told of one line of the suggestion list.
struct SuggestionHits {
    int answers = 0; // how many answers held it
    int bestPosition = 0; // its best place among an answer's suggestions, 1 = first
};

// The lists a harvest reads and fills.
struct SuggestionLists {
    // One keyword or phrase a line; only read.
    const TextList& keywords;
    // Holds one answer at a time while it is cut into lines; afterwards the processed
    // answer of the last keyword whose request succeeded.
    TextBoxModel& work;
    // Emptied first, then collects the suggestions of all keywords, each once.
    TextBoxModel& suggestions;
    // When given: afterwards, for each line of the suggestion list, the index of the
    // keyword line whose answer brought it first (a line that several keywords found
    // belongs to the first). The harvest itself does the same with or without it.
    std::vector<qsizetype>* origins = nullptr;
    // When given: afterwards, for each line of the suggestion list, how many answers held
    // it and its best place in them (compared after the escapes, as the list is).
    std::vector<SuggestionHits>* hits = nullptr;
};

// Asks the source for the suggestions of every keyword, in order, and collects them.
// A keyword whose request or answer fails adds nothing (or what it added before the
// failure) and the harvest goes on with the next one; requests counts every request
// that ended, and why those failed, each failure also told to the progress. A request
// the user cancelled is not counted. Returns the number of lines of the suggestion list.
//
// Every keyword line is one step of progress, reported before its request with the
// suggestion lines gathered so far (before duplicates are removed). When the progress
// refuses a step, the keywords end there and the harvest finishes with what it has.
//
// Both harvests stop early, as after a cancel, when their first requests all found no
// way to the host (FailureTally::unreachableHost).
qsizetype HarvestSuggestions(const SuggestionSource& source, TextFetcher& fetcher, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests);

// The same harvest with its requests paced: up to pacing.connections of them at once,
// pacing.pauseMs between the starts of two, and with pacing.waitWhenThrottled an
// answer 429 or 503 makes the harvest wait (the answer's Retry-After, else
// ThrottleWaitSeconds) with a countdown as the progress's note, ask that keyword
// again, and from then on start its requests at the pace of a ThrottlePace shared by
// all connections. A keyword still refused ThrottleGiveUpSeconds after its first
// throttled answer counts as failed.
// The lists, the failures and the progress steps come out as in the one-at-a-time
// harvest: each step is taken before the keyword's first request, answers are taken in
// keyword order. A refused step ends the keyword list there: the keywords already
// asked for still get their answers (a throttled one is not asked again), so the
// harvest keeps what the one-at-a-time harvest keeps. A refused keepAlive while
// waiting ends every running request at once; the answers that had fully arrived are
// kept, in keyword order, the others are neither kept nor counted.
qsizetype HarvestSuggestions(const SuggestionSource& source, ConcurrentFetcher& fetcher, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests, const HarvestPacing& pacing, PacingClock& clock);

// The harvest the user's pacing calls for: the one-at-a-time harvest when there is
// nothing to pace, the paced one on the steady clock otherwise. The proxies the client
// has left out in its run so far are noted in requests.
qsizetype HarvestSuggestions(const SuggestionSource& source, HttpClient& client, const SuggestionLists& lists,
    WorkProgress& progress, FailureTally& requests, const HarvestPacing& pacing);

inline qsizetype HarvestSuggestions(const SuggestionSource& source, TextFetcher& fetcher, const SuggestionLists& lists)
{
    NoWorkProgress progress;
    FailureTally requests;
    return HarvestSuggestions(source, fetcher, lists, progress, requests);
}

// What the user reads when requests failed, with the most frequent reason:
// "3 von 120 Anfragen sind fehlgeschlagen (Zeitüberschreitung bei suggestqueries.google.com).",
// or the word that the host could not be reached (TallyMessage). Empty when none failed.
// When that reason is "HTTP 429" and the pacing does not wait when throttled, the
// count is followed by "Tipp: „Bei Drosselung warten“ in den Einstellungen."
QString RequestFailureMessage(const FailureTally& requests, const HarvestPacing& pacing);

} // namespace tarnel
