#pragma once

#include "platform/Settings.h"

#include <QString>

#include <optional>

namespace tarnel {

// Where a service that is asked by one URL template answers: its host (with the scheme
// as HostAddress::secure) and the request target around the query.
struct SuggestionAddress {
    HostAddress host;
    QString beforeQuery; // the target up to the query, such as "/complete/search?q="
    QString afterQuery; // the target after the query; often empty
};

// The services whose address the settings file may replace, since they change it
// without notice.
enum class AddressedService { YouTube, Amazon };

// The built-in URL template of the service, with %s for the query.
QString DefaultSuggestionUrl(AddressedService service);
// The key of the settings file's group [Quellen] that replaces it: "YouTubeUrl", "AmazonUrl".
QString SuggestionUrlKey(AddressedService service);

// Reads "http[s]://HOST[:PORT]/PATH?QUERY" with exactly one %s in path or query.
// Nothing for anything else: another scheme, a host that is no plain name or IPv4
// address, a port that is not ASCII digits alone or outside 1 to 65535, no %s or two, a
// blank or a character that cannot go on the wire.
std::optional<SuggestionAddress> ParseSuggestionUrl(const QString& url);

// What is wrong with a URL of the settings file, as a German sentence; empty when it
// can be used (an empty URL is the built-in one).
QString SuggestionUrlProblem(AddressedService service, const QString& url);

// Where the service is asked: the user's URL when given, else the built-in one, with
// the host and the scheme the settings override (the driver's and tarnel-cli's options).
SuggestionAddress AddressOf(AddressedService service, const Settings& settings, const UserSettings& user);

} // namespace tarnel
