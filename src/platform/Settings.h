#pragma once

#include "platform/ProxySetting.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarnel {

// A host name with the port its connections go to. The port exists for the tests and
// the automation driver; the program itself always uses the scheme's standard port.
struct HostAddress {
    QString host;
    int port = 0; // 0: the standard port of the scheme
    // Reached over HTTPS, with the certificate checks of the feed download, instead of
    // plain HTTP.
    bool secure = false;

    int portOr(int standardPort) const { return port > 0 ? port : standardPort; }
};

// A host name or IPv4 address that the HTTP client can connect to: letters, digits,
// ".", "-" and "_". The client speaks IPv4 only, so an IPv6 address is no such host.
inline bool IsPlainHostName(QStringView host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
              || c == u'-' || c == u'_'))
            return false;
    }
    return true;
}

// Everything about the outside world that the program does not hard-wire. The program
// uses the defaults; only the tests and the automation driver change them.
struct Settings {
    HostAddress googleSuggestHost{QStringLiteral("suggestqueries.google.com")};
    HostAddress bingSuggestHost{QStringLiteral("api.bing.com")};
    HostAddress questionFeedHost{QStringLiteral("www.gutefrage.net")};
    // When set, where YouTube's and Amazon's suggestion requests go instead of the host
    // of their address (SuggestionAddress.h); the driver's and tarnel-cli's host options.
    std::optional<HostAddress> youTubeSuggestHost;
    std::optional<HostAddress> amazonSuggestHost;
    // When set, whether Amazon is asked over HTTPS; tests ask a plain HTTP server on loopback.
    std::optional<bool> amazonSecure;
    QString questionSiteLabel = QStringLiteral("gutefrage.net");
    QString questionFeedScheme = QStringLiteral("https");
    // An extra PEM file of trusted certificates for feed downloads (tests only).
    QString extraCaFile;
    // When above 0, replaces the connect and read time-outs of both network clients.
    int timeoutOverrideMs = 0;
};

// What the user chooses in "Einstellungen"; stored in the program's INI file. The
// defaults send exactly the requests the program always sent, one at a time.
struct UserSettings {
    QString googleLanguage; // Google's hl parameter; empty: "keine Angabe", not sent
    QString googleCountry; // Google's gl parameter; empty: not sent
    QString bingMarket; // Bing's mkt parameter, such as de-DE; empty: not sent
    int parallelRequests = 1; // connections kept busy at once, 1 to 8
    int pauseMs = 0; // pause between two requests, in milliseconds
    bool waitWhenThrottled = false; // on 429 or 503: wait and ask again
    // "Tiefe": 1 asks the keywords; 2 and 3 also the suggestions found, as keywords of
    // one more round each.
    int depth = 1;
    // The most requests of a round after the first, 1 to 10,000.
    int maxRequestsPerRound = 1000;
    // "Verschlüsselt (HTTPS)": Google, Bing and YouTube are asked over HTTPS, so that
    // nobody on the way (a proxy neither) reads the keywords; Amazon always is.
    bool https = false;
    // Where YouTube's and Amazon's suggestions are asked for: a URL with %s for the query,
    // from the group [Quellen] of the settings file; empty: the program's own address.
    QString youTubeUrl;
    QString amazonUrl;
    // "Proxy": how the requests reach the services; the default goes straight there.
    ProxyMode proxyMode = ProxyMode::None;
    // The list of "Proxy": one proxy a line as the user wrote it; kept also while
    // another mode is chosen.
    QStringList proxyList;
    // Why the proxy entries of the settings file cannot be used, as the sentence a refused
    // harvest shows; empty when they can. While it is set no request goes out: going
    // straight to the services is no stand-in for a proxy the user asked for. Valid
    // choices stored in "Einstellungen" clear it.
    QString proxyProblem;
};

// The proxies the user's settings call for: for "Liste" the proxies of its lines. With a
// proxyProblem, a list without proxies, through which no request finds a way.
ProxyChoice ProxyChoiceOf(const UserSettings& settings);

} // namespace tarnel

