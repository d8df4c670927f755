#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tarnel {

// How the requests of a harvest reach the services.
enum class ProxyMode {
    None, // straight to the services, also when the environment names a proxy
    System, // through the proxies the environment names: http_proxy, https_proxy, no_proxy
    List, // through the user's list of proxies, one after the other
};

// One proxy of the user's list. No credentials: the program stores none.
struct ProxyAddress {
    enum class Kind {
        Http, // http://: a plain request names the whole URL, HTTPS goes through a tunnel
        Socks5, // socks5://: the program resolves the service's name itself
        Socks5Hostname, // socks5h://: the proxy resolves the service's name
    };
    Kind kind = Kind::Http;
    QString host; // a host name, an IPv4 address or an IPv6 address (without brackets)
    int port = 0; // 1 to 65535

    // "10.0.0.5:3128" or "[::1]:3128", as messages name the proxy.
    QString label() const;
    // "socks5://10.0.0.5:1080", "http://[::1]:3128": as the list writes it and libcurl takes it.
    QString url() const;
    bool operator==(const ProxyAddress&) const = default;
};

// What the harvests are to use: the mode, and for a list its proxies in order.
struct ProxyChoice {
    ProxyMode mode = ProxyMode::None;
    std::vector<ProxyAddress> list;
    bool operator==(const ProxyChoice&) const = default;
};

// "HOST:PORT", an IPv6 address in brackets: "[::1]:3128".
QString HostPortLabel(const QString& host, int port);

// The proxy one line of the list names ("http://HOST:PORT", "socks5://HOST:PORT" or
// "socks5h://HOST:PORT", an IPv6 address as HOST in brackets, blanks around it
// ignored), or nothing with the German reason in problem. A line with a name and password is refused: they would stand
// in the settings file in the clear.
std::optional<ProxyAddress> ParseProxyLine(QStringView line, QString* problem = nullptr);

// The proxies of the list's lines, blank lines skipped. problem names the first line
// that is no proxy ("Proxy-Liste, Zeile 2: …"); the proxies are then those before it.
struct ProxyListReading {
    std::vector<ProxyAddress> proxies;
    QString problem;
};
ProxyListReading ReadProxyList(const QStringList& lines);

// The lines of a list as the user typed it (line breaks \n or \r\n), each without the
// blanks around it, blank lines dropped: as the settings keep the list.
QStringList ProxyListLines(QStringView text);

// The mode's name in the settings file, the driver and tarnel-cli: "none", "system",
// "list"; and back, nothing for any other text.
QString ProxyModeName(ProxyMode mode);
std::optional<ProxyMode> ProxyModeNamed(QStringView name);

} // namespace tarnel
