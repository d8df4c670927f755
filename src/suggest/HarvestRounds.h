#pragma once

#include "controls/WorkProgress.h"
#include "net/FetchFailure.h"
#include "suggest/SuggestionHarvest.h"

#include <QStringList>

#include <functional>

namespace tarnel {

// How deep a harvest follows its suggestions: the choices "Tiefe" and the cap of a round.
struct RoundLimits {
    // 1: the keyword list alone; 2 and 3: the suggestions of the round before, those that
    // are no keyword yet, are the keywords of one more round.
    int depth = 1;
    // The most requests of a later round; its first keywords are asked, the rest not.
    int maxRequests = 1000;
};

// A later round with more requests than this asks the user first.
inline constexpr qsizetype AskAboveRequests = 200;

// How far a harvest came: the round it ended in, that round's keywords and how many
// of them were asked.
struct RoundReached {
    int round = 1;
    qsizetype keywords = 0;
    qsizetype asked = 0;
};

// The question before a large round: "Runde 2: 1.340 Anfragen – fortfahren?".
QString RoundQuestionText(int round, qsizetype requests);

// Whether the round `round` with `requests` requests may start; the user's answer.
using RoundQuestion = std::function<bool(int round, qsizetype requests)>;
// One round of the harvest: asks for the suggestions of the lists' keywords and fills
// the lists as HarvestSuggestions does, with origins and hits.
using RoundHarvest = std::function<qsizetype(const SuggestionLists& lists, WorkProgress& progress)>;

// The harvest in up to limits.depth rounds. The first round asks the keyword list as a
// harvest always does; each later one asks the suggestions of the round before that are
// no keyword of any round yet (in their order, at most limits.maxRequests of them, after
// `mayStart` agreed when they are more than AskAboveRequests). The suggestion list holds
// every round's suggestions once, the first round's first. Its progress steps of later
// rounds read "Runde 2: keyword". No further round starts after a cancel, after the
// host was found unreachable, after a "Nein" or when a round has no new keywords.
//
// originKeywords gets, for each line of the suggestion list, the keyword that brought it
// (a suggestion of an earlier round for the lines of later rounds); lists.origins, when
// given, the index of that keyword in the keyword list, -1 for later rounds.
// `reached`, when given, learns the last round that started.
qsizetype HarvestRounds(const SuggestionLists& lists, const RoundLimits& limits, WorkProgress& progress,
    const RoundQuestion& mayStart, const RoundHarvest& harvestRound, QStringList& originKeywords,
    FailureTally& requests, RoundReached* reached = nullptr);

} // namespace tarnel
