#pragma once

#include "platform/Settings.h"
#include "suggest/ReplacementChain.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnel {

// What differs between the suggestion services: where the request goes and how its
// answer is cut into lines or read as JSON.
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
    // When set, reads the whole answer instead of the chain: its suggestions in order, or
    // nothing when the answer is not of the service's shape (a failed request, "Unerwartete
    // Antwort von HOST").
    std::optional<QStringList> (*read)(const QString& answer) = nullptr;
};

// The request target that asks for the suggestions to one keyword.
QString RequestTarget(const SuggestionSource& source, QStringView keyword);

// Bing answers a query without suggestions with ["query",[]]. Exactly such an answer
// becomes ["query"]], the shape of a filled one, so that the chain yields the echoed
// query alone instead of the line query,[]]. Anything else comes back unchanged.
QString MendEmptyBingAnswer(const QString& answer);

// Google answers XML: each suggestion is the data attribute of an empty element.
// The language and country the user chose go along when set; over HTTPS when the user
// chose "Verschlüsselt (HTTPS)" or the host is secure.
SuggestionSource GoogleSource(const HostAddress& host, const UserSettings& user = {});
// Bing answers JSON: the query, then an array of suggestion strings.
// The market the user chose goes along when set; HTTPS as for Google.
SuggestionSource BingSource(const HostAddress& host, const UserSettings& user = {});

// YouTube answers a script call, window.google.ac.h(JSON): the JSON array's element 1
// lists the suggestions, each an array that begins with its text.
std::optional<QStringList> ReadYouTubeAnswer(const QString& answer);
// Amazon answers a JSON object whose array "suggestions" holds objects with the text
// in "value".
std::optional<QStringList> ReadAmazonAnswer(const QString& answer);

// YouTube's suggestions, at the address of the table or the settings file; Google's
// language and country go along when set; HTTPS as for Google or when the address says so.
SuggestionSource YouTubeSource(const Settings& settings, const UserSettings& user = {});
// Amazon's suggestions on the German marketplace, at the address of the table or the
// settings file.
SuggestionSource AmazonSource(const Settings& settings, const UserSettings& user = {});

// The services a harvest can ask, and what the history and tarnel-cli call them.
enum class SuggestionService { Google, Bing, YouTube, Amazon };
// "google", "bing", "youtube", "amazon": the history's source and tarnel-cli's --source.
QString ServiceId(SuggestionService service);
// The source of the service, where the settings send its requests.
SuggestionSource SourceOf(SuggestionService service, const Settings& settings, const UserSettings& user);

} // namespace tarnel
