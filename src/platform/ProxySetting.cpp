/*
 * Turns the user's proxy lines into checked addresses and back into text, and maps proxy modes to
 * their names. ReadProxyList hands non-blank lines to ParseProxyLine until one fails; that
 * function checks scheme, credentials, host and port in this order and reports the first failure
 * through Refuse. ProxyChoiceOf joins the mode with the parsed list. The constant tables serve
 * both directions, so reading and writing agree on the spelling.
 */
#include "platform/ProxySetting.h"

#include "platform/Settings.h"

#include <arpa/inet.h>
#include <array>

namespace tarnel {

namespace {

struct SchemeOfKind {
    QStringView scheme;
    ProxyAddress::Kind kind;
};

constexpr std::array Schemes {
    SchemeOfKind { u"http", ProxyAddress::Kind::Http },
    SchemeOfKind { u"socks5", ProxyAddress::Kind::Socks5 },
    SchemeOfKind { u"socks5h", ProxyAddress::Kind::Socks5Hostname },
};

// A mode without a row here gets an empty name and cannot be read back.
constexpr std::array ModeNames {
    std::pair { ProxyMode::None, QStringView(u"none") },
    std::pair { ProxyMode::System, QStringView(u"system") },
    std::pair { ProxyMode::List, QStringView(u"list") },
};

bool IsIpv6Address(QStringView text)
{
    in6_addr address {};
    return !text.isEmpty() && ::inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// Lets a failing check set the reason and return nothing in one statement; problem may be null.
std::optional<ProxyAddress> Refuse(QString* problem, const QString& reason)
{
    if (problem)
        *problem = reason;
    return std::nullopt;
}

} // namespace

QString HostPortLabel(const QString& host, int port)
{
    // A colon in the host marks an IPv6 address: "::1" and 3128 give "[::1]:3128".
    return (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
}

QString ProxyAddress::label() const
{
    return HostPortLabel(host, port);
}

QString ProxyAddress::url() const
{
    for (const SchemeOfKind& scheme : Schemes) {
        if (scheme.kind == kind)
            return scheme.scheme.toString() + u"://" + label();
    }
    return label();
}

std::optional<ProxyAddress> ParseProxyLine(QStringView line, QString* problem)
{
    const QStringView text = line.trimmed();
    const QString shown = text.toString();
    const qsizetype schemeEnd = text.indexOf(u"://");
    ProxyAddress proxy;
    bool known = false;
    for (const SchemeOfKind& scheme : Schemes) {
        // The index is tested first because first() must not get -1. Whole schemes are compared,
        // so "socks5h" does not pass for "socks5".
        if (schemeEnd >= 0 && text.first(schemeEnd).compare(scheme.scheme, Qt::CaseInsensitive) == 0) {
            proxy.kind = scheme.kind;
            known = true;
        }
    }
    if (!known)
        return Refuse(problem,
            QStringLiteral("\"%1\" ist kein Proxy. Erlaubt sind http://HOST:PORT, socks5://HOST:PORT und "
                           "socks5h://HOST:PORT.")
                .arg(shown));
    QStringView rest = text.sliced(schemeEnd + 3);
    // One closing slash is tolerated; a second would stay in the port and fail the digit check.
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.contains(u'@'))
        return Refuse(problem,
            QStringLiteral("\"%1\" enthält Zugangsdaten. Sie werden nicht gespeichert; bitte den Proxy ohne "
                           "Name und Kennwort angeben.")
                .arg(shown));
    QStringView host;
    QStringView port;
    if (rest.startsWith(u'[')) {
        // An IPv6 address: its colons are its own, the port follows the bracket.
        const qsizetype close = rest.indexOf(u']');
        // Without a closing bracket the host stays empty, which IsIpv6Address refuses.
        host = close < 0 ? QStringView() : rest.sliced(1, close - 1);
        const QStringView after = close < 0 ? QStringView() : rest.sliced(close + 1);
        if (!IsIpv6Address(host) || !(after.isEmpty() || after.startsWith(u':')))
            return Refuse(problem, QStringLiteral("\"%1\" nennt keinen gültigen Host.").arg(shown));
        port = after.isEmpty() ? QStringView() : after.sliced(1);
    } else {
        // An IPv6 address without brackets fails here: "::1:3128" splits into "::1" and "3128",
        // and IsPlainHostName takes no colon.
        const qsizetype colon = rest.lastIndexOf(u':');
        host = colon < 0 ? rest : rest.first(colon);
        port = colon < 0 ? QStringView() : rest.sliced(colon + 1);
        if (!IsPlainHostName(host))
            return Refuse(problem, QStringLiteral("\"%1\" nennt keinen gültigen Host.").arg(shown));
    }
    // Five digits at most keep toInt from overflowing, and signs are refused. Anything that is no
    // number becomes 0, which the range check below turns away.
    bool isNumber = port.size() <= 5 && !port.isEmpty();
    for (const QChar c : port)
        isNumber = isNumber && c >= u'0' && c <= u'9';
    const int number = isNumber ? port.toInt() : 0;
    if (number < 1 || number > 65535)
        return Refuse(problem, QStringLiteral("\"%1\" nennt keinen Port von 1 bis 65535.").arg(shown));
    proxy.host = host.toString();
    proxy.port = number;
    return proxy;
}

ProxyListReading ReadProxyList(const QStringList& lines)
{
    ProxyListReading reading;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        QString problem;
        const std::optional<ProxyAddress> proxy = ParseProxyLine(lines[i], &problem);
        if (!proxy) {
            // The index also counts skipped blank lines, so the number matches the list as passed
            // in: a bad entry after one blank line is "Zeile 2".
            reading.problem = QStringLiteral("Proxy-Liste, Zeile %1: ").arg(i + 1) + problem;
            break;
        }
        reading.proxies.push_back(*proxy);
    }
    return reading;
}

ProxyChoice ProxyChoiceOf(const UserSettings& settings)
{
    // Every way of sending is guarded, even one that forgot to check the problem first.
    if (!settings.proxyProblem.isEmpty())
        return ProxyChoice { ProxyMode::List, {} };
    ProxyChoice choice { settings.proxyMode, {} };
    // A bad line leaves just the proxies before it, and its reason is dropped here. In other modes
    // the list stays empty even if the settings hold lines.
    if (choice.mode == ProxyMode::List)
        choice.list = ReadProxyList(settings.proxyList).proxies;
    return choice;
}

QStringList ProxyListLines(QStringView text)
{
    QStringList lines;
    for (const QStringView line : text.tokenize(u'\n')) {
        // Trimming also removes the \r of a \r\n break.
        if (const QStringView kept = line.trimmed(); !kept.isEmpty())
            lines.append(kept.toString());
    }
    return lines;
}

QString ProxyModeName(ProxyMode mode)
{
    for (const auto& [known, name] : ModeNames) {
        if (known == mode)
            return name.toString();
    }
    return {};
}

// The match is exact, case included: "List" gives nothing.
std::optional<ProxyMode> ProxyModeNamed(QStringView name)
{
    for (const auto& [mode, known] : ModeNames) {
        if (known == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace tarnel
