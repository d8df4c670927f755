#include "net/ProxyRotation.h"

#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>

namespace tarnel {

namespace {

// The bytes of an IPv4 or IPv6 address (4 or 16; an IPv6 one may stand in brackets);
// nothing for a name.
std::optional<QByteArray> AddressBytes(QByteArray text)
{
    if (text.startsWith('[') && text.endsWith(']'))
        text = text.mid(1, text.size() - 2);
    unsigned char bytes[16] = {};
    if (::inet_pton(AF_INET, text.constData(), bytes) == 1)
        return QByteArray(reinterpret_cast<const char*>(bytes), 4);
    if (::inet_pton(AF_INET6, text.constData(), bytes) == 1)
        return QByteArray(reinterpret_cast<const char*>(bytes), 16);
    return std::nullopt;
}

// Whether a no_proxy entry that is an address ("127.0.0.1", "::1") or a network in
// CIDR form ("127.0.0.0/8", "::1/128") covers the address (its bytes).
bool CoversAddress(const QByteArray& entry, const QByteArray& address)
{
    const qsizetype slash = entry.indexOf('/');
    const std::optional<QByteArray> network = AddressBytes(slash < 0 ? entry : entry.left(slash));
    if (!network || network->size() != address.size())
        return false;
    int bits = static_cast<int>(address.size()) * 8;
    if (slash >= 0) {
        const QByteArray prefix = entry.mid(slash + 1);
        bool ok = !prefix.isEmpty()
            && std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= '0' && c <= '9'; });
        bits = ok ? prefix.toInt(&ok) : -1;
        if (!ok || bits > address.size() * 8)
            return false;
    }
    for (int bit = 0; bit < bits; bit += 8) {
        const int mask = (0xFF << (8 - std::min(8, bits - bit))) & 0xFF;
        if (((*network)[bit / 8] ^ address[bit / 8]) & mask)
            return false;
    }
    return true;
}

// no_proxy as libcurl reads it: names separated by commas or blanks, "*" for all, and
// addresses and networks (CIDR) for a host that is an address.
bool NoProxyNames(const QByteArray& noProxy, const QByteArray& host)
{
    const QByteArray name = host.toLower();
    const std::optional<QByteArray> address = AddressBytes(name);
    for (QByteArray entry : noProxy.toLower().replace(' ', ',').split(',')) {
        entry = entry.trimmed();
        if (entry == "*")
            return true;
        // An address is no domain: "0.0.1" does not cover 127.0.0.1.
        if (address) {
            if (CoversAddress(entry, *address))
                return true;
            continue;
        }
        if (entry.startsWith('.'))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (name == entry || name.endsWith(QByteArray('.' + entry))))
            return true;
    }
    return false;
}

qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ProxyEnvironment ProxyEnvironment::OfProcess()
{
    const auto either = [](const char* lower, const char* upper) {
        const QByteArray value = qgetenv(lower);
        return value.isEmpty() && upper ? qgetenv(upper) : value;
    };
    // libcurl never reads HTTP_PROXY in capitals: a web server's CGI sets it from a
    // request header. The program follows it there.
    return { qgetenv("http_proxy"), either("https_proxy", "HTTPS_PROXY"), either("no_proxy", "NO_PROXY") };
}

ProxyRoute SystemProxyRoute(const ProxyEnvironment& environment, bool secure, const QByteArray& host)
{
    const QByteArray value = (secure ? environment.httpsProxy : environment.httpProxy).trimmed();
    if (value.isEmpty() || NoProxyNames(environment.noProxy, host))
        return {};
    ProxyRoute route;
    route.proxy = value.contains("://") ? value : "http://" + value;
    const QUrl url(QString::fromLatin1(route.proxy));
    const QString scheme = url.scheme().toLower();
    route.forwardsHttp = scheme == u"http" || scheme == u"https";
    route.host = url.host().isEmpty() ? QString::fromLatin1(value) : url.host();
    // libcurl's own default ports of a proxy without one.
    route.label = HostPortLabel(route.host, url.port(scheme == u"https" ? 443 : 1080));
    return route;
}

ProxyRoute ListProxyRoute(const ProxyAddress& proxy, int listIndex)
{
    return { proxy.url().toLatin1(), proxy.kind == ProxyAddress::Kind::Http, proxy.label(), proxy.host, listIndex };
}

ProxyRotation::ProxyRotation()
    : ProxyRotation(ProxyChoice {})
{ }

ProxyRotation::ProxyRotation(
    ProxyChoice choice, std::function<ProxyEnvironment()> environment, std::function<qint64()> clockMs)
    : choice_(std::move(choice))
    , environment_(environment ? std::move(environment) : &ProxyEnvironment::OfProcess)
    , clockMs_(clockMs ? std::move(clockMs) : &SteadyMs)
    , failuresInARow_(choice_.list.size(), 0)
    , answersBeforeFailures_(choice_.list.size(), 0)
    , out_(choice_.list.size(), false)
    , named_(choice_.list.size(), false)
    , askAgainAt_(choice_.list.size(), 0)
    , pauseMs_(choice_.list.size(), FirstPauseMs)
{ }

std::optional<ProxyRoute> ProxyRotation::next(
    bool secure, const QByteArray& host, const std::vector<int>& tried, const std::function<bool(int)>& full)
{
    switch (choice_.mode) {
    case ProxyMode::None:
        return ProxyRoute {};
    case ProxyMode::System:
        return SystemProxyRoute(environment_(), secure, host);
    case ProxyMode::List:
        break;
    }
    const int count = static_cast<int>(choice_.list.size());
    // Three passes in turn: proxies with a connection free, then any not left out, then
    // those left out that are not in their pause.
    const qint64 now = count > 0 ? clockMs_() : 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int step = 0; step < count; ++step) {
            const int index = (turn_ + step) % count;
            const auto at = static_cast<size_t>(index);
            if (out_[at] != (pass == 2) || std::find(tried.begin(), tried.end(), index) != tried.end()
                || (pass == 0 && full && full(index)) || (pass == 2 && now < askAgainAt_[at]))
                continue;
            turn_ = (index + 1) % count;
            ProxyRoute route = ListProxyRoute(choice_.list[at], index);
            route.leftOut = pass == 2;
            return route;
        }
    }
    return std::nullopt;
}

int ProxyRotation::shareOf(int listIndex, int connections) const
{
    if (listIndex < 0 || listIndex >= std::ssize(out_) || out_[static_cast<size_t>(listIndex)])
        return 0;
    const int in = static_cast<int>(std::count(out_.begin(), out_.end(), false));
    const int before = static_cast<int>(std::count(out_.begin(), out_.begin() + listIndex, false));
    return std::max(1, connections / in + (before < connections % in ? 1 : 0));
}

void ProxyRotation::succeeded(const ProxyRoute& route)
{
    if (route.listIndex < 0 || route.listIndex >= std::ssize(failuresInARow_))
        return;
    const auto index = static_cast<size_t>(route.listIndex);
    failuresInARow_[index] = 0;
    // A proxy left out that answers a request of last resort is back.
    out_[index] = false;
    pauseMs_[index] = FirstPauseMs;
    ++answers_;
}

bool ProxyRotation::settle(const ProxyRoute& route, const FetchFailure* failure, std::vector<int>& tried)
{
    if (!failure || !IsProxyFailure(failure->kind)) {
        succeeded(route);
        return false;
    }
    failed(route, *failure);
    if (!isList())
        return false;
    tried.push_back(route.listIndex);
    return true;
}

void ProxyRotation::failed(const ProxyRoute& route, const FetchFailure& failure)
{
    if (route.listIndex < 0 || route.listIndex >= std::ssize(failuresInARow_))
        return;
    const auto index = static_cast<size_t>(route.listIndex);
    if (failuresInARow_[index]++ == 0)
        answersBeforeFailures_[index] = answers_;
    if (out_[index]) {
        // A request of last resort failed through it too: it is not back yet. (Requests
        // that were on their way when it was left out tell nothing new.)
        if (route.leftOut) {
            askAgainAt_[index] = clockMs_() + pauseMs_[index];
            pauseMs_[index] = std::min(2 * pauseMs_[index], LongestPauseMs);
        }
        return;
    }
    if (failuresInARow_[index] < FailuresToLeaveOut)
        return;
    // Only the proxy causes this, or others answer while it fails: the trouble is its own.
    if (!IsProxyOwnFailure(failure.kind) && answers_ == answersBeforeFailures_[index])
        return;
    out_[index] = true;
    lastFailure_ = failure;
    if (!named_[index])
        leftOut_.append(FailureReasonText(failure) + u'.');
    named_[index] = true;
}

} // namespace tarnel
