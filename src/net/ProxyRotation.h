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
// a leading dot), or the variable is empty. A proxy without a scheme is an HTTP proxy,
// as libcurl takes it; one whose variable cannot be read gives the route libcurl is
// handed the value as it is.
ProxyRoute SystemProxyRoute(const ProxyEnvironment& environment, bool secure, const QByteArray& host);

// The route through one proxy of the list.
ProxyRoute ListProxyRoute(const ProxyAddress& proxy, int listIndex);

// The proxies of one run: which route the next request takes, and which proxies of a
// list are left out. A proxy of the list whose requests fail three times in a row at
// the proxy is left out for the rest of the run.
class ProxyRotation {
public:
    // How many failures in a row leave a proxy of the list out.
    static constexpr int FailuresToLeaveOut = 3;

    ProxyRotation();
    explicit ProxyRotation(ProxyChoice choice, std::function<ProxyEnvironment()> environment = {});

    const ProxyChoice& choice() const { return choice_; }
    bool isList() const { return choice_.mode == ProxyMode::List; }

    // The route of a request to host. For a list: the next proxy in turn that is not
    // left out and not among `tried` (list indexes); nothing when none is left.
    std::optional<ProxyRoute> next(bool secure, const QByteArray& host, const std::vector<int>& tried = {});
    // A request through route came back from the service: its proxy counts from 0 again.
    void succeeded(const ProxyRoute& route);
    // A request through route failed at its proxy.
    void failed(const ProxyRoute& route, const FetchFailure& failure);
    // How one try through route ended, for its proxy: failure is null when the service
    // answered, else why the try failed. True when the failure lay with a proxy of the
    // list, which then joins `tried`: the request may go again through another.
    bool settle(const ProxyRoute& route, const FetchFailure* failure, std::vector<int>& tried);
    // Why the last proxy of the list was left out; what a request fails with when none
    // is left.
    const FetchFailure& lastFailure() const { return lastFailure_; }
    // One sentence a proxy left out, in the order they were: "Proxy 10.0.0.5:3128
    // nicht erreichbar."
    const QStringList& leftOut() const { return leftOut_; }

private:
    ProxyChoice choice_;
    std::function<ProxyEnvironment()> environment_;
    std::vector<int> failuresInARow_;
    std::vector<bool> out_;
    int turn_ = 0;
    FetchFailure lastFailure_;
    QStringList leftOut_;
};

} // namespace tarnel
