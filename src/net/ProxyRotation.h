#pragma once

#include "net/FetchFailure.h"
#include "platform/ProxySetting.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarnel {

// Where one request goes first: straight to the service, or through one proxy.
struct ProxyRoute {
    // What libcurl is told (CURLOPT_PROXY): empty for no proxy at all.
    QByteArray proxy;
    // An HTTP proxy: a plain HTTP request names the whole URL in its request line;
    // HTTPS goes through a tunnel as over any proxy.
    bool forwardsHttp = false;
    QString label; // "10.0.0.5:3128", as messages name the proxy
    QString host; // the proxy's host alone
    int listIndex = -1; // its place in the user's list; -1 outside a list
    bool leftOut = false; // a proxy left out, taken because every other failed the request

    bool direct() const { return proxy.isEmpty(); }
};

// The proxy variables of the environment, as "System" reads them.
struct ProxyEnvironment {
    QByteArray httpProxy; // http_proxy: for plain HTTP
    QByteArray httpsProxy; // https_proxy (or HTTPS_PROXY): for HTTPS
    QByteArray noProxy; // no_proxy (or NO_PROXY): hosts reached directly

    static ProxyEnvironment OfProcess();
};

// The route "System" takes to host: the environment's proxy for the scheme, unless
// no_proxy names the host ("*", the host itself or a domain above it, with or without
// a leading dot; for a host that is an IPv4 or IPv6 address also the address or a
// network in CIDR form, "127.0.0.0/8", "::1/128"), or the variable is empty. A proxy without a scheme is an HTTP proxy,
// as libcurl takes it; one whose variable cannot be read gives the route libcurl is
// handed the value as it is.
ProxyRoute SystemProxyRoute(const ProxyEnvironment& environment, bool secure, const QByteArray& host);

// The route through one proxy of the list.
ProxyRoute ListProxyRoute(const ProxyAddress& proxy, int listIndex);

// The proxies of one run: which route the next request takes, and which proxies of a
// list are left out. A proxy of the list whose requests fail three times in a row at
// the proxy is left out: at once when the failure is one only a proxy causes
// (IsProxyOwnFailure), else only when another proxy brought an answer since its first
// failure of the three (an error page of its own or no whole answer look the same when
// the service behind every proxy fails). A proxy left out is asked again only by a
// request that every other proxy failed, so that a proxy that died and came back
// costs no request; when it answers, it takes its turns again. When it fails such a
// request too, it is not asked again for a while (1 s, doubled each time, at most a
// minute): a proxy gone for good costs the requests little time.
class ProxyRotation {
public:
    // How many failures in a row leave a proxy of the list out.
    static constexpr int FailuresToLeaveOut = 3;
    static constexpr qint64 FirstPauseMs = 1000;
    static constexpr qint64 LongestPauseMs = 60'000;

    ProxyRotation();
    // clockMs: a steady clock in milliseconds (tests set their own).
    explicit ProxyRotation(
        ProxyChoice choice, std::function<ProxyEnvironment()> environment = {}, std::function<qint64()> clockMs = {});

    const ProxyChoice& choice() const { return choice_; }
    bool isList() const { return choice_.mode == ProxyMode::List; }

    // The route of a request to host. For a list: the next proxy in turn that is not
    // left out, not among `tried` (list indexes) and not full (full(listIndex) true:
    // it has no connection of its share free); failing that, one that is full; and when
    // every proxy not left out was tried, the next left out one that was not and is not
    // in its pause. Nothing when none is left.
    std::optional<ProxyRoute> next(bool secure, const QByteArray& host, const std::vector<int>& tried = {},
        const std::function<bool(int)>& full = {});
    // How many of `connections` kept open at once are the share of the proxy at
    // listIndex: as even as they go over the proxies not left out, the first in the
    // list taking what remains; at least 1 while it is not left out, 0 once it is.
    int shareOf(int listIndex, int connections) const;
    // How one try through route ended, for its proxy: failure is null when the service
    // answered, else why the try failed. True when the failure lay with a proxy of the
    // list, which then joins `tried`: the request may go again through another.
    bool settle(const ProxyRoute& route, const FetchFailure* failure, std::vector<int>& tried);
    // Why the last proxy of the list was left out; what a request fails with when none
    // is left.
    const FetchFailure& lastFailure() const { return lastFailure_; }
    // One sentence a proxy left out, in the order they were: "Proxy 10.0.0.5:3128
    // nicht erreichbar."; a proxy taken in again and left out again is named once.
    const QStringList& leftOut() const { return leftOut_; }

private:
    // A request through route came back from the service: its proxy counts from 0 again.
    void succeeded(const ProxyRoute& route);
    // A request through route failed at its proxy.
    void failed(const ProxyRoute& route, const FetchFailure& failure);

    ProxyChoice choice_;
    std::function<ProxyEnvironment()> environment_;
    std::function<qint64()> clockMs_;
    std::vector<int> failuresInARow_;
    // The answers through any proxy of the list before each proxy's first failure in a row.
    std::vector<qint64> answersBeforeFailures_;
    std::vector<bool> out_;
    std::vector<bool> named_; // in leftOut_
    // Of a proxy left out: when it may be asked again, and its next pause.
    std::vector<qint64> askAgainAt_;
    std::vector<qint64> pauseMs_;
    qint64 answers_ = 0;
    int turn_ = 0;
    FetchFailure lastFailure_;
    QStringList leftOut_;
};

} // namespace tarnel
