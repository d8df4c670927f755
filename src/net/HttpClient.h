#pragma once

#include "platform/ProxySetting.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tarnel {

// The HTTP text fetch of the suggestion harvest: one GET over HTTP/1.1 (plain, or HTTPS
// for a secure HostAddress) whose answer body comes back as text. The client lives for the whole run and keeps its
// connection and its cookie store from one request to the next. libcurl is set up on
// the first request, so that creating the client costs the program's start nothing.
struct HttpClientOptions {
    int connectTimeoutMs = 10'000;
    int totalTimeoutMs = 30'000;
    // An answer that sends nothing for this long fails.
    int stallTimeoutMs = 10'000;
    // A larger body fails the fetch: a server must not be able to exhaust memory.
    qint64 maxBodyBytes = 16LL * 1024 * 1024;
    // When set, every host name is reached at this IPv4 address instead of its own
    // (tests that need real host names for cookie domains, on a loopback server).
    QString connectAddress;
    // A PEM file of certificates trusted in addition to the system's for HTTPS (tests only).
    QString extraCaFile;
};

// The options of the suggestion services' client: the defaults, with the connect and
// stall time-outs replaced by the settings' override when there is one.
HttpClientOptions SuggestClientOptions(const Settings& settings);

// Fetches the body of an answer as text; throws AppError on every failure, a FetchError
// (with the short reason) when the request itself failed.
class TextFetcher {
public:
    virtual ~TextFetcher() = default;
    virtual QString Get(const HostAddress& host, const QString& requestTarget) = 0;
};

// Runs several fetches at once, each on a connection of its own, on the calling thread.
class ConcurrentFetcher {
public:
    // How one started fetch ended.
    struct Answer {
        int ticket = -1; // as Start returned it
        QString text; // the body as text, when the fetch succeeded
        std::exception_ptr error; // an AppError or FetchError, as Get would have thrown it
        int status = 0; // the answer's status, 0 without a complete head
        QByteArray retryAfter; // the answer's Retry-After header, as it came
    };

    virtual ~ConcurrentFetcher() = default;
    // Ends every running fetch and makes room for `connections` at once.
    virtual void BeginConcurrent(int connections) = 0;
    // Starts a fetch on a free connection and returns its ticket; throws AppError when
    // the request cannot be sent (as Get would) or no connection is free.
    virtual int Start(const HostAddress& host, const QString& requestTarget) = 0;
    // Waits at most waitMs for fetches to end and returns those that ended, in the order
    // they ended; nothing when none did in time.
    virtual std::vector<Answer> Collect(int waitMs) = 0;
    // Ends every running fetch at once; their answers are never collected.
    virtual void AbortAll() = 0;
};

class HttpClient final : public TextFetcher, public ConcurrentFetcher {
public:
    using Options = HttpClientOptions;

    explicit HttpClient(Options options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches http://host/requestTarget, or https:// with the certificate checks of the
    // feed download for a secure host. Throws FetchError on every failure: no
    // connection, a time-out, a redirect, a status outside 200 to 299, a status or header
    // line over 16384 bytes, a cut chunked or compressed body, a body over the limit
    // (also once unpacked), a compressed body that does not unpack or whose compression
    // is not gzip or deflate (http::BodyDecoder), and a target that cannot be sent as it
    // is (see http::MakeWireRequest; that one and a libcurl that cannot be set up throw
    // a plain AppError). The stale kept-open connection is the only failure libcurl
    // repeats on its own, on a new connection.
    QString Get(const HostAddress& host, const QString& requestTarget) override;

    // Called about every 50 ms while a request waits on the network; when it returns
    // false the request ends at once and Get throws FetchError with the kind Cancelled.
    void setKeepAlive(std::function<bool()> keepAlive);

    // Starts a run with these proxies (none until called: no proxy at all). With a list
    // the requests take the proxies in turn, each proxy with its own kept-open
    // connection and its own cookies; a request that fails at its proxy (anything but
    // the service's answer, see http::ProxyFailureOf) is sent again through the next
    // one it has not tried, and a proxy that fails three times in a row is left out
    // until the next call (ProxyRotation). A request that every proxy failed fails
    // with the last one's failure. The open connections stay when the choice is
    // unchanged.
    void setProxies(ProxyChoice choice);
    // "Proxy 10.0.0.5:3128 nicht erreichbar." for each proxy left out in this run.
    QStringList proxiesLeftOut() const;

    // Concurrent fetches keep their own connections, up to `connections` of them in all,
    // apart from the one of Get; a list's proxies share them out (ProxyRotation::shareOf),
    // each proxy taking the fetches of its share while another has room. They share the
    // cookie stores, whose cookies an answer updates as soon as its head is complete.
    // Every fetch sends what Get would send.
    void BeginConcurrent(int connections) override;
    int Start(const HostAddress& host, const QString& requestTarget) override;
    std::vector<Answer> Collect(int waitMs) override;
    void AbortAll() override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tarnel
