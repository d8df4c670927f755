#include "net/ProxyRotation.h"

#include <QUrl>

#include <algorithm>

namespace tarnel {

namespace {

// no_proxy as libcurl reads it: names separated by commas or blanks, "*" for all.
bool NoProxyNames(const QByteArray& noProxy, const QByteArray& host)
{
    const QByteArray name = host.toLower();
    for (QByteArray entry : noProxy.toLower().replace(' ', ',').split(',')) {
        entry = entry.trimmed();
        if (entry == "*")
            return true;
        if (entry.startsWith('.'))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (name == entry || name.endsWith(QByteArray('.' + entry))))
            return true;
    }
    return false;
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
    route.label = route.host + u':' + QString::number(url.port(scheme == u"https" ? 443 : 1080));
    return route;
}

ProxyRoute ListProxyRoute(const ProxyAddress& proxy, int listIndex)
{
    return { proxy.url().toLatin1(), proxy.kind == ProxyAddress::Kind::Http, proxy.label(), proxy.host, listIndex };
}

ProxyRotation::ProxyRotation()
    : ProxyRotation(ProxyChoice {})
{ }

ProxyRotation::ProxyRotation(ProxyChoice choice, std::function<ProxyEnvironment()> environment)
    : choice_(std::move(choice))
    , environment_(environment ? std::move(environment) : &ProxyEnvironment::OfProcess)
    , failuresInARow_(choice_.list.size(), 0)
    , out_(choice_.list.size(), false)
{ }

std::optional<ProxyRoute> ProxyRotation::next(bool secure, const QByteArray& host, const std::vector<int>& tried)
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
    for (int step = 0; step < count; ++step) {
        const int index = (turn_ + step) % count;
        if (out_[static_cast<size_t>(index)] || std::find(tried.begin(), tried.end(), index) != tried.end())
            continue;
        turn_ = (index + 1) % count;
        return ListProxyRoute(choice_.list[static_cast<size_t>(index)], index);
    }
    return std::nullopt;
}

void ProxyRotation::succeeded(const ProxyRoute& route)
{
    if (route.listIndex >= 0 && route.listIndex < std::ssize(failuresInARow_))
        failuresInARow_[static_cast<size_t>(route.listIndex)] = 0;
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
    if (out_[index] || ++failuresInARow_[index] < FailuresToLeaveOut)
        return;
    out_[index] = true;
    lastFailure_ = failure;
    leftOut_.append(FailureReasonText(failure) + u'.');
}

} // namespace tarnel
