// The addresses of the group [Quellen] in the settings file (YouTubeUrl, AmazonUrl):
// URL templates with %s for the query, read by ParseSuggestionUrl.
//
// Each line of the input is one URL. An accepted URL is http:// or https:// (and secure
// as it says), its host is the text before the port, a name the request can carry, its
// port the ASCII digits after the ":", 1 to 65535 (none: the scheme's), and its request
// target the rest, with one %s and no blank, control or character outside ASCII. The
// settings file's check and the address the harvest asks agree with the reading. Every
// accepted URL stays accepted with another port in range and is refused with a port that
// is none: a sign, blanks or a TAB or a NUL among the digits, other digits, 0, beyond
// 65535.

#include "FuzzCheck.h"
#include "platform/SuggestionAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using tarnel::AddressedService;
using tarnel::SuggestionAddress;

// What a URL says when read plainly: its scheme, host, port text (none without a ":")
// and request target.
struct Written {
    QString scheme;
    QString host;
    std::optional<QString> port;
    QString target;
};

std::optional<Written> written(const QString& url)
{
    const qsizetype schemeEnd = url.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0)
        return std::nullopt;
    const QString rest = url.mid(schemeEnd + 3);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QString authority = rest.left(slash);
    const qsizetype colon = authority.indexOf(u':');
    Written parts { url.left(schemeEnd), authority, std::nullopt, rest.mid(slash) };
    if (colon >= 0) {
        parts.host = authority.left(colon);
        parts.port = authority.mid(colon + 1);
    }
    return parts;
}

QString urlOf(const Written& parts, const QString& port)
{
    return parts.scheme + QStringLiteral("://") + parts.host + u':' + port + parts.target;
}

// Ports that are none, though some would pass a careless reading.
const QStringList badPorts = { QString(QStringLiteral("8") + QChar(0) + QStringLiteral("0")), QStringLiteral(" 80"),
    QStringLiteral("\t80"), QStringLiteral("80 "), QStringLiteral("80\t"), QStringLiteral("+80"),
    QStringLiteral(" +80"), QStringLiteral("-80"), QStringLiteral("8 0"), QStringLiteral("0"), QStringLiteral("00"),
    QStringLiteral("65536"), QStringLiteral("99999"), QStringLiteral("4294967376"), QStringLiteral("0x50"),
    QStringLiteral("1e3"), QStringLiteral("\u0668\u0660"), QStringLiteral("\uFF18\uFF10"), QString(),
    QStringLiteral("80:80"), QString(QStringLiteral("80") + QChar(0)) };

bool isHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'
        || c == u'_';
}

bool sameAddress(const SuggestionAddress& a, const SuggestionAddress& b)
{
    return a.host.host == b.host.host && a.host.port == b.host.port && a.host.secure == b.host.secure
        && a.beforeQuery == b.beforeQuery && a.afterQuery == b.afterQuery;
}

void checkAccepted(const QString& url, const SuggestionAddress& address)
{
    const std::optional<Written> parts = written(url);
    FuzzRequire(parts && (parts->scheme == u"http" || parts->scheme == u"https"),
        "an accepted address is http:// or https://HOST[:PORT]/TARGET", url);
    FuzzRequire(address.host.secure == (parts->scheme == u"https"), "an accepted address is secure when https", url);

    if (parts->port) {
        bool digits = !parts->port->isEmpty();
        for (const QChar c : *parts->port)
            digits = digits && c >= u'0' && c <= u'9';
        FuzzRequire(digits, "an accepted address's port is ASCII digits only", url);
        QString significant = *parts->port; // without leading zeros, which do not make it larger
        while (significant.startsWith(u'0'))
            significant.remove(0, 1);
        FuzzRequire(significant.size() <= 5 && significant.toInt() >= 1 && significant.toInt() <= 65535,
            "an accepted address's port is 1 to 65535", url);
        FuzzRequire(address.host.port == significant.toInt(), "an accepted address's port is the one written",
            url + u" gives " + QString::number(address.host.port));
    } else {
        FuzzRequire(address.host.port == 0, "an address without a port asks the scheme's", url);
    }

    bool plainHost = !parts->host.isEmpty();
    for (const QChar c : parts->host)
        plainHost = plainHost && isHostCharacter(c);
    FuzzRequire(plainHost && address.host.host == parts->host,
        "an accepted address's host is the name written, of letters, digits, \".\", \"-\" and \"_\"",
        url + u" gives " + address.host.host);

    for (const QChar c : parts->target)
        FuzzRequire(c.unicode() > 0x20 && c.unicode() < 0x7F,
            "an accepted address's target holds no blank, control or character outside ASCII", url);
    FuzzRequire(address.beforeQuery + QStringLiteral("%s") + address.afterQuery == parts->target
            && !address.beforeQuery.contains(QStringLiteral("%s"))
            && !address.afterQuery.contains(QStringLiteral("%s")),
        "an accepted address's target is the one written, around its one %s",
        url + u" gives " + address.beforeQuery + u" and " + address.afterQuery);

    // The harvest asks the user's address when it is good.
    for (const AddressedService service : { AddressedService::YouTube, AddressedService::Amazon }) {
        tarnel::UserSettings user;
        (service == AddressedService::YouTube ? user.youTubeUrl : user.amazonUrl) = url;
        FuzzRequire(sameAddress(tarnel::AddressOf(service, tarnel::Settings {}, user), address),
            "the harvest asks the address the settings give", url);
    }
}

void check(const QString& url)
{
    const std::optional<SuggestionAddress> address = tarnel::ParseSuggestionUrl(url);
    for (const AddressedService service : { AddressedService::YouTube, AddressedService::Amazon })
        FuzzRequire(tarnel::SuggestionUrlProblem(service, url).isEmpty() == (url.isEmpty() || address.has_value()),
            "the settings file's check refuses exactly the addresses that are not read", url);
    if (address)
        checkAccepted(url, *address);

    // The port, put in or replaced.
    const std::optional<Written> parts = written(url);
    if (!parts || !tarnel::ParseSuggestionUrl(urlOf(*parts, QStringLiteral("8080"))))
        return;
    FuzzRequire(!address || tarnel::ParseSuggestionUrl(urlOf(*parts, QStringLiteral("8080")))->host.port == 8080,
        "an accepted address takes any port 1 to 65535", urlOf(*parts, QStringLiteral("8080")));
    // All of them, so that one report names every port taken.
    QString taken;
    for (const QString& port : badPorts) {
        const QString other = urlOf(*parts, port);
        if (const std::optional<SuggestionAddress> wrong = tarnel::ParseSuggestionUrl(other))
            taken += other + u" is taken with port " + QString::number(wrong->host.port) + u"; ";
    }
    FuzzRequire(taken.isEmpty(), "an address whose port is not 1 to 65535 in ASCII digits is refused", taken);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& url : text.split(u'\n'))
        check(url);
    return 0;
}
