#pragma once

#include "platform/Settings.h"
#include "suggest/ReplacementChain.h"

#include <QString>

namespace tarnel {

// What differs between the two suggestion services: where the request goes and how
// its answer is cut into lines.
struct SuggestionSource {
    HostAddress host;
    // The request target up to the query text.
    QString requestPath;
    // Cuts one answer into lines, one suggestion a line.
    ReplacementChain chain;
    // Applied to all collected suggestions before duplicates are removed, so that an
    // escaped and a plain spelling of a word end up as one line.
    ReplacementChain escapes;
    // Applied to each whole answer before the chain; none when null.
    QString (*mend)(const QString& answer) = nullptr;
    // The parameters after the query text, such as "&hl=de&gl=AT"; empty by default.
    QString queryTail;
};

// The request target that asks for the suggestions to one keyword.
QString RequestTarget(const SuggestionSource& source, QStringView keyword);

// Bing answers a query without suggestions with ["query",[]]. Exactly such an answer
// becomes ["query"]], the shape of a filled one, so that the chain yields the echoed
// query alone instead of the line query,[]]. Anything else comes back unchanged.
QString MendEmptyBingAnswer(const QString& answer);

// Google answers XML: each suggestion is the data attribute of an empty element.
// The language and country the user chose go along when set.
SuggestionSource GoogleSource(const HostAddress& host, const UserSettings& user = {});
// Bing answers JSON: the query, then an array of suggestion strings.
// The market the user chose goes along when set.
SuggestionSource BingSource(const HostAddress& host, const UserSettings& user = {});

} // namespace tarnel
