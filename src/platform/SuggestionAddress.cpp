/*
 * Splits a service's URL template into the host, port, scheme and target parts of a request.
 * ParseSuggestionUrl is all or nothing, and both SuggestionUrlProblem and AddressOf rely on it, so
 * a URL that the first reports is one that the second replaces with the built-in template.
 * AddressOf lays the host and scheme overrides of Settings over the parsed result last.
 */
#include "platform/SuggestionAddress.h"

namespace tarnel {

namespace {

// Every service asked by a URL template: its key in [Quellen] and its built-in address.
struct AddressEntry {
    AddressedService service;
    const char16_t* key;
    const char16_t* url;
};

constexpr AddressEntry Addresses[] = {
    { AddressedService::YouTube, u"YouTubeUrl",
        u"http://suggestqueries.google.com/complete/search?client=youtube&ds=yt&q=%s" },
    { AddressedService::Amazon, u"AmazonUrl",
        u"https://completion.amazon.de/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix=%s" },
};

const AddressEntry& EntryOf(AddressedService service)
{
    for (const AddressEntry& entry : Addresses) {
        if (entry.service == service)
            return entry;
    }
    // Both services have a row; one added to the enum without a row would be asked at YouTube's
    // address.
    return Addresses[0];
}

// A port is ASCII digits and nothing else, 1 to 65535: a number conversion would also
// take blanks, a sign or the digits before a NUL, and ask another port than written.
std::optional<int> PortNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    int number = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
        // Tested after each digit, so the next step reaches at most 65535 * 10 + 9 and cannot
        // overflow, however long the text is.
        if (number > 65535)
            return std::nullopt;
    }
    if (number < 1)
        return std::nullopt;
    return number;
}

} // namespace

QString DefaultSuggestionUrl(AddressedService service)
{
    return QString::fromUtf16(EntryOf(service).url);
}

QString SuggestionUrlKey(AddressedService service)
{
    return QString::fromUtf16(EntryOf(service).key);
}

std::optional<SuggestionAddress> ParseSuggestionUrl(const QString& url)
{
    SuggestionAddress address;
    QStringView rest(url);
    if (rest.startsWith(u"https://")) {
        address.host.secure = true;
        rest = rest.sliced(8);
    } else if (rest.startsWith(u"http://")) {
        rest = rest.sliced(7);
    } else {
        return std::nullopt;
    }
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    QStringView authority = rest.first(slash);
    const QStringView target = rest.sliced(slash);
    // Only the part before the first slash is searched, so a colon in the target is no port:
    // "localhost:8080/s?q=%s" gives port 8080 and host "localhost". "localhost:" is refused, as
    // its port is empty.
    if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
        const std::optional<int> port = PortNumber(authority.sliced(colon + 1));
        if (!port)
            return std::nullopt;
        address.host.port = *port;
        authority = authority.first(colon);
    }
    if (!IsPlainHostName(authority))
        return std::nullopt;
    address.host.host = authority.toString();
    for (const QChar c : target) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return std::nullopt;
    }
    const qsizetype query = target.indexOf(u"%s");
    // The second search starts behind the first %s. In "/s?q=%s" it is at 5, so beforeQuery is
    // "/s?q=" and afterQuery is empty.
    if (query < 0 || target.indexOf(u"%s", query + 2) >= 0)
        return std::nullopt;
    address.beforeQuery = target.first(query).toString();
    address.afterQuery = target.sliced(query + 2).toString();
    return address;
}

QString SuggestionUrlProblem(AddressedService service, const QString& url)
{
    if (url.isEmpty() || ParseSuggestionUrl(url))
        return {};
    // One arg() call for both values, so a "%1" inside the URL stays text.
    return QStringLiteral("Der Eintrag %1 ist keine Adresse der Form https://HOST/PFAD?ANFRAGE mit genau einem %s "
                          "für die Suchanfrage: \"%2\".")
        .arg(SuggestionUrlKey(service), url);
}

SuggestionAddress AddressOf(AddressedService service, const Settings& settings, const UserSettings& user)
{
    const QString& chosen = service == AddressedService::YouTube ? user.youTubeUrl : user.amazonUrl;
    std::optional<SuggestionAddress> address = ParseSuggestionUrl(chosen);
    // An empty URL lands here too, having no scheme. Built-in templates must parse, because the
    // result is dereferenced without another test.
    if (!address)
        address = ParseSuggestionUrl(DefaultSuggestionUrl(service));
    const std::optional<HostAddress>& host
        = service == AddressedService::YouTube ? settings.youTubeSuggestHost : settings.amazonSuggestHost;
    if (host) {
        // The override replaces the whole HostAddress, port included; only the template's scheme
        // is carried over.
        const bool secure = address->host.secure;
        address->host = *host;
        address->host.secure = secure;
    }
    // Tests whether a choice was made, not its value: a stored false turns https off.
    if (service == AddressedService::Amazon && settings.amazonSecure)
        address->host.secure = *settings.amazonSecure;
    return *address;
}

} // namespace tarnel
