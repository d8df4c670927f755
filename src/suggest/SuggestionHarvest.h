#pragma once

#include "lists/TextList.h"
#include "platform/HttpClient.h"
#include "platform/WorkProgress.h"
#include "platform/controls/TextBoxModel.h"
#include "suggest/SuggestionSource.h"

namespace tarnel {

// The lists a harvest reads and fills.
struct SuggestionLists {
    // One keyword or phrase a line; only read.
    const TextList& keywords;
    // Holds one answer at a time while it is cut into lines; afterwards the processed
    // answer of the last keyword whose request succeeded.
    TextBoxModel& work;
    // Emptied first, then collects the suggestions of all keywords, each once.
    TextBoxModel& suggestions;
};

// Asks the source for the suggestions of every keyword, in order, and collects them.
// A keyword whose request or answer fails adds nothing (or what it added before the
// failure) and the harvest goes on with the next one. Returns the number of lines of
// the suggestion list.
//
// Every keyword line is one step of progress, reported before its request with the
// suggestion lines gathered so far (before duplicates are removed). When the progress
// refuses a step, the keywords end there and the harvest finishes with what it has.
qsizetype HarvestSuggestions(
    const SuggestionSource& source, TextFetcher& fetcher, const SuggestionLists& lists, WorkProgress& progress);

inline qsizetype HarvestSuggestions(const SuggestionSource& source, TextFetcher& fetcher, const SuggestionLists& lists)
{
    NoWorkProgress progress;
    return HarvestSuggestions(source, fetcher, lists, progress);
}

} // namespace tarnel
