#include "net/HttpClient.h"

#include "net/CurlPolling.h"
#include "net/FetchFailure.h"
#include "net/http/BodyText.h"
#include "net/http/ContentCoding.h"
#include "net/http/CookieStore.h"
#include "net/http/CurlFailure.h"
#include "net/http/CurlHandle.h"
#include "net/http/ProxyTransfer.h"
#include "net/http/Transfer.h"
#include "net/http/WireRequest.h"
#include "platform/AppError.h"

#include <QDateTime>

#include <algorithm>
#include <map>

namespace tarnel {

namespace {

// Sent with every request, in this order; libcurl adds none of its own then.
constexpr const char* AcceptHeader = "Accept: text/html, */*";
constexpr const char* AcceptEncodingHeader = "Accept-Encoding: identity";
constexpr const char* UserAgentHeader = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";
constexpr const char* Cookie2Header = "Cookie2: $Version=\"1\"";

QString HostText(const http::WireRequest& request)
{
    return QString::fromLatin1(request.host) + u':' + QString::number(request.port);
}

// The error of a failed request: its full message, and its short reason with the host.
FetchError Failure(const http::WireRequest& request, FetchFailure::Kind kind, QString message, int status = 0)
{
    return FetchError(std::move(message), FetchFailure { kind, QString::fromLatin1(request.host), status });
}

template <typename Value> void SetOption(CURL* curl, CURLoption option, Value value)
{
    if (curl_easy_setopt(curl, option, value) != CURLE_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht einrichten (Option %1).").arg(int(option)));
}

// The settings every request of the client shares, on one easy handle.
void ConfigureEasy(CURL* curl, char* errorText, const HttpClientOptions& options)
{
    SetOption(curl, CURLOPT_NOSIGNAL, 1L);
    SetOption(curl, CURLOPT_ERRORBUFFER, errorText);
    // HTTPS only for a secure host: its request's URL says so. libcurl checks the
    // certificate and the host name, as for the feed download.
    SetOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!options.extraCaFile.isEmpty())
        SetOption(curl, CURLOPT_CAINFO, options.extraCaFile.toLocal8Bit().constData());
    SetOption(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    SetOption(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    // The answer of a proxy's tunnel is not the service's: only the service's head is read.
    SetOption(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    SetOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // No content coding is offered; one that a server applies anyway is undone by
    // finish(), with the client's own size limit, not by libcurl.
    SetOption(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    SetOption(curl, CURLOPT_HTTPGET, 1L);
    SetOption(curl, CURLOPT_MAXCONNECTS, 1L);
    SetOption(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    SetOption(curl, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs));
    // libcurl measures a stall in whole seconds: less than one byte a second for that long.
    SetOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    SetOption(curl, CURLOPT_LOW_SPEED_TIME, long(std::max(1, (options.stallTimeoutMs + 999) / 1000)));
    SetOption(curl, CURLOPT_HEADERFUNCTION, &http::Transfer::OnHeaderLine);
    SetOption(curl, CURLOPT_WRITEFUNCTION, &http::Transfer::OnBodyBytes);
}

void SetRoute(CURL* curl, const ProxyRoute& route)
{
    if (!http::SetProxyRoute(curl, route))
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht einrichten (Proxy)."));
}

// A fresh easy handle for one transfer, with the client's settings and the route.
// Each transfer takes one of its own: libcurl counts the fresh connections it makes for
// requests whose kept-open connection had died on the handle, not on the transfer
// (7.88), and fails every later such request once the count reaches five. The
// connections themselves stay in the multi handle's cache for the next handle.
http::CurlEasy NewTransferHandle(char* errorText, const HttpClientOptions& options, const ProxyRoute& route)
{
    http::CurlEasy curl = http::NewCurlEasy();
    ConfigureEasy(curl.get(), errorText, options);
    SetRoute(curl.get(), route);
    return curl;
}

// A request failed at its proxy: the reason is the whole message.
FetchError ProxyError(const FetchFailure& failure)
{
    return FetchError(FailureReasonText(failure) + u'.', failure);
}

// One way out of the one-at-a-time client, straight to the services or through one
// proxy: the cache that keeps its one connection open between requests.
struct Lane {
    http::CurlMulti multi;
    char errorText[CURL_ERROR_SIZE] = {};
    // The last answer asked to close its connection: the next request opens a new one.
    bool freshConnectionNext = false;
    // Scheme, host and port of the open connection; a request elsewhere closes it first.
    QByteArray connectedTo;
};

// One request of a concurrent run on its own easy handle; everything libcurl points at
// lives here until the handle is used again.
struct PoolSlot {
    http::CurlEasy curl; // made anew for every try
    char errorText[CURL_ERROR_SIZE] = {};
    int ticket = -1; // -1: free
    http::WireRequest request;
    ProxyRoute route; // the way this try of the request goes
    std::vector<int> tried; // the proxies of the list that failed it
    QByteArray target; // the request line's target through the route
    http::CurlList headers;
    http::CurlList resolve;
    QByteArray url;
    std::unique_ptr<http::Transfer> transfer;
};

} // namespace

class HttpClient::Impl {
public:
    explicit Impl(Options options);
    ~Impl() { abortAll(); }
    QString get(const HostAddress& address, const QString& requestTarget);
    void setKeepAlive(std::function<bool()> keepAlive) { keepAlive_ = std::move(keepAlive); }
    void setProxies(ProxyChoice choice);
    const QStringList& proxiesLeftOut() const { return proxies_.leftOut(); }

    void beginConcurrent(int connections);
    int start(const HostAddress& address, const QString& requestTarget);
    std::vector<ConcurrentFetcher::Answer> collect(int waitMs);
    void abortAll();

private:
    // The route of a request's next try; throws the failure that ends it when no proxy
    // is left (lastTry: the failure of its last try, when there was one). full tells
    // the proxies that have no connection of their share free.
    ProxyRoute routeOf(const http::WireRequest& request, const std::vector<int>& tried,
        const std::optional<FetchError>& lastTry, const std::function<bool(int)>& full = {});
    // Of a concurrent run: whether the proxy at a list index has as many requests
    // running as its share of the connections, not counting the request of `except`.
    std::function<bool(int)> fullProxies(const PoolSlot* except) const;
    Lane& laneFor(const ProxyRoute& route);
    QString getThrough(Lane& lane, const ProxyRoute& route, const http::WireRequest& request);
    // Sends the slot's request through its route.
    void launch(PoolSlot& slot);

    // The cookies of the requests through route: one store for each proxy, so that no
    // cookie ties the proxies' addresses together; one for the requests without.
    http::CookieStore& cookiesOf(const ProxyRoute& route);
    // The headers of one request, the cookies as route's store holds them now.
    http::CurlList requestHeaders(const http::WireRequest& request, const ProxyRoute& route);
    http::CurlList resolveList(const http::WireRequest& request) const;
    // Stores an answer's cookies as soon as its head is complete, so that every request
    // started after it sends them.
    std::function<void(const http::AnswerHead&)> storeCookies(http::WireRequest request, const ProxyRoute& route);
    // The answer's text, or a FetchError for how the transfer ended; a failure at the
    // proxy is told as the proxy's.
    QString finish(CURLcode code, CURL* curl, const http::Transfer& transfer, const http::WireRequest& request,
        const ProxyRoute& route, const char* errorText, bool& freshConnectionNext) const;
    // The answer's body with its content coding undone; a FetchError when it cannot be.
    QByteArray unpack(const http::Transfer& transfer, const http::WireRequest& request) const;
    [[noreturn]] void failTransfer(CURLcode code, const http::WireRequest& request, const char* errorText) const;
    static void checkAnswer(const http::Transfer& transfer, const http::WireRequest& request);

    Options options_;
    std::function<bool()> keepAlive_;
    // The ways out of one-at-a-time requests by their proxy ("" for none), each made on
    // its first request; without proxies there is one.
    std::map<QByteArray, std::unique_ptr<Lane>> lanes_;
    // By the proxy's "HOST:PORT", "" for none.
    std::map<QString, http::CookieStore> cookies_;
    ProxyRotation proxies_;
    // Concurrent runs: their own connection cache, as many connections as easy handles.
    http::CurlMulti poolMulti_;
    std::vector<std::unique_ptr<PoolSlot>> pool_;
    int nextTicket_ = 0;
};

HttpClient::Impl::Impl(Options options)
    : options_(std::move(options))
{ }

namespace {

// A multi handle keeps the open connections between requests: at most `connections`
// in all, whichever hosts and proxies they go to; one more closes the oldest idle one.
http::CurlMulti NewConnectionCache(long connections = 1)
{
    http::CurlMulti multi = http::NewCurlMulti();
    if (curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, connections) != CURLM_OK
        || curl_multi_setopt(multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, connections) != CURLM_OK
        || curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, connections) != CURLM_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht einrichten."));
    return multi;
}

// "host:port" of a request: what a connection goes to.
QByteArray Origin(const http::WireRequest& request)
{
    return request.host + ':' + QByteArray::number(request.port);
}

// The URL libcurl connects to, "http://host:port/" or "https://host:port/".
QByteArray ConnectUrl(const http::WireRequest& request)
{
    return (request.secure ? "https://" : "http://") + Origin(request) + '/';
}

} // namespace

void HttpClient::Impl::setProxies(ProxyChoice choice)
{
    // Connections through proxies no longer chosen end.
    if (choice != proxies_.choice())
        lanes_.clear();
    proxies_ = ProxyRotation(std::move(choice));
}

ProxyRoute HttpClient::Impl::routeOf(const http::WireRequest& request, const std::vector<int>& tried,
    const std::optional<FetchError>& lastTry, const std::function<bool(int)>& full)
{
    if (std::optional<ProxyRoute> route = proxies_.next(request.secure, request.host, tried, full))
        return *route;
    if (lastTry)
        throw *lastTry;
    throw ProxyError(proxies_.lastFailure());
}

Lane& HttpClient::Impl::laneFor(const ProxyRoute& route)
{
    std::unique_ptr<Lane>& lane = lanes_[route.proxy];
    if (!lane) {
        auto made = std::make_unique<Lane>();
        made->multi = NewConnectionCache();
        lane = std::move(made);
    }
    return *lane;
}

QString HttpClient::Impl::get(const HostAddress& address, const QString& requestTarget)
{
    const http::WireRequest request = http::MakeWireRequest(address, requestTarget);
    // The connections of a concurrent run end before this one opens.
    if (poolMulti_) {
        abortAll();
        pool_.clear();
        poolMulti_.reset();
    }
    std::vector<int> tried;
    std::optional<FetchError> lastTry;
    for (;;) {
        const ProxyRoute route = routeOf(request, tried, lastTry);
        try {
            QString text = getThrough(laneFor(route), route, request);
            proxies_.settle(route, nullptr, tried);
            return text;
        } catch (const FetchError& error) {
            if (error.failure().kind == FetchFailure::Kind::Cancelled
                || !proxies_.settle(route, &error.failure(), tried))
                throw;
            lastTry = error;
        }
    }
}

QString HttpClient::Impl::getThrough(Lane& lane, const ProxyRoute& route, const http::WireRequest& request)
{
    // One connection at a time on a lane: a request to another host or port closes the
    // open one. libcurl's own limit of one cached connection does not say which of two
    // it keeps when both were last used within the same millisecond.
    const QByteArray origin = ConnectUrl(request);
    if (!lane.connectedTo.isEmpty() && lane.connectedTo != origin)
        lane.multi = NewConnectionCache();
    lane.connectedTo = origin;

    const http::CurlList headers = requestHeaders(request, route);
    const http::CurlList resolve = resolveList(request);
    const QByteArray target = http::TargetThrough(route, request);
    http::Transfer transfer(options_.maxBodyBytes, storeCookies(request, route));
    // Made after what it points at, so it goes first on every way out.
    const http::CurlEasy handle = NewTransferHandle(lane.errorText, options_, route);
    CURL* curl = handle.get();
    SetOption(curl, CURLOPT_URL, origin.constData());
    SetOption(curl, CURLOPT_REQUEST_TARGET, target.constData());
    SetOption(curl, CURLOPT_HTTPHEADER, headers.get());
    SetOption(curl, CURLOPT_RESOLVE, resolve.get());
    SetOption(curl, CURLOPT_FRESH_CONNECT, long(std::exchange(lane.freshConnectionNext, false)));
    SetOption(curl, CURLOPT_HEADERDATA, &transfer);
    SetOption(curl, CURLOPT_WRITEDATA, &transfer);
    lane.errorText[0] = '\0';

    const PollingResult result = RunPolling(lane.multi.get(), curl, keepAlive_);
    if (result.cancelled)
        throw Failure(request, FetchFailure::Kind::Cancelled,
            QStringLiteral("Die Anfrage an %1 wurde abgebrochen.").arg(HostText(request)));
    return finish(result.code, curl, transfer, request, route, lane.errorText, lane.freshConnectionNext);
}

http::CookieStore& HttpClient::Impl::cookiesOf(const ProxyRoute& route)
{
    return cookies_[route.direct() ? QString() : route.label];
}

http::CurlList HttpClient::Impl::requestHeaders(const http::WireRequest& request, const ProxyRoute& route)
{
    http::CookieStore& cookies = cookiesOf(route);
    cookies.removeExpired(QDateTime::currentSecsSinceEpoch());
    http::CurlList headers;
    headers.append("Host: " + request.host);
    headers.append(AcceptHeader);
    headers.append(AcceptEncodingHeader);
    headers.append(UserAgentHeader);
    if (const QByteArray cookie = cookies.cookieHeaderFor(request); !cookie.isEmpty()) {
        headers.append("Cookie: " + cookie);
        headers.append(Cookie2Header);
    }
    return headers;
}

std::function<void(const http::AnswerHead&)> HttpClient::Impl::storeCookies(
    http::WireRequest request, const ProxyRoute& route)
{
    return [&cookies = cookiesOf(route), request = std::move(request)](
               const http::AnswerHead& head) { cookies.takeAnswer(request, head, QDateTime::currentSecsSinceEpoch()); };
}

http::CurlList HttpClient::Impl::resolveList(const http::WireRequest& request) const
{
    http::CurlList resolve;
    if (!options_.connectAddress.isEmpty())
        resolve.append(Origin(request) + ':' + options_.connectAddress.toLatin1());
    return resolve;
}

QString HttpClient::Impl::finish(CURLcode code, CURL* curl, const http::Transfer& transfer,
    const http::WireRequest& request, const ProxyRoute& route, const char* errorText, bool& freshConnectionNext) const
{
    transfer.rethrowIfFailed();
    if (transfer.headComplete() && http::AsksToClose(transfer.head()))
        freshConnectionNext = true;
    if (const std::optional<FetchFailure> proxyFailure
        = http::ProxyFailureOf(curl, code, transfer.headComplete() ? &transfer.head() : nullptr, route))
        throw ProxyError(*proxyFailure);
    switch (transfer.stop()) {
    case http::Transfer::Stop::LongLine:
        throw Failure(request, FetchFailure::Kind::BadAnswer,
            QStringLiteral("Die Antwort von %1 enthält eine Kopfzeile mit mehr als %2 Bytes.")
                .arg(HostText(request), QString::number(http::Transfer::MaxLineBytes)));
    case http::Transfer::Stop::BodyTooLarge:
        throw Failure(request, FetchFailure::Kind::TooLarge,
            QStringLiteral("Die Antwort von %1 ist größer als %2 Bytes.")
                .arg(HostText(request), QString::number(options_.maxBodyBytes)));
    case http::Transfer::Stop::Failed:
    case http::Transfer::Stop::None:
        break;
    }
    // A body with a Content-Length that the server cut short is used as far as it came;
    // a cut chunked body is not, since its end cannot be told from a broken one, nor a
    // cut compressed one, which does not unpack.
    const bool usablePartial = code == CURLE_PARTIAL_FILE && transfer.headComplete()
        && !http::IsChunked(transfer.head()) && !http::IsContentCoded(http::ContentEncodingOf(transfer.head()));
    if (code != CURLE_OK && !usablePartial)
        failTransfer(code, request, errorText);
    checkAnswer(transfer, request);
    return http::DecodeBody(unpack(transfer, request), transfer.head().value("Content-Type"));
}

QByteArray HttpClient::Impl::unpack(const http::Transfer& transfer, const http::WireRequest& request) const
{
    using Outcome = http::BodyDecoder::Outcome;
    http::DecodedBody decoded
        = http::DecodeContent(transfer.body(), http::ContentEncodingOf(transfer.head()), options_.maxBodyBytes);
    const QString host = HostText(request);
    const QString coding = QString::fromLatin1(decoded.coding);
    switch (decoded.outcome) {
    case Outcome::Ok:
        break;
    case Outcome::Unsupported:
        throw Failure(request, FetchFailure::Kind::UnknownCoding,
            QStringLiteral("Die Antwort von %1 ist mit „%2“ komprimiert; diese Kompression wird nicht unterstützt.")
                .arg(host, coding));
    case Outcome::Broken:
    case Outcome::Refused:
        throw Failure(request, FetchFailure::Kind::BadCoding,
            QStringLiteral("Die mit „%2“ komprimierte Antwort von %1 lässt sich nicht entpacken.").arg(host, coding));
    case Outcome::TooLarge:
        throw Failure(request, FetchFailure::Kind::TooLarge,
            QStringLiteral("Die Antwort von %1 ist entpackt größer als %2 Bytes.")
                .arg(host, QString::number(options_.maxBodyBytes)));
    }
    return std::move(decoded.bytes);
}

void HttpClient::Impl::beginConcurrent(int connections)
{
    abortAll();
    connections = std::clamp(connections, 1, 64);
    // A fresh cache for every run: the connections of an earlier run may be half dead.
    http::CurlMulti multi = NewConnectionCache(connections);
    // The connections Get keeps open end: a run uses only the connections it may.
    lanes_.clear();
    std::vector<std::unique_ptr<PoolSlot>> pool;
    for (int i = 0; i < connections; ++i)
        pool.push_back(std::make_unique<PoolSlot>());
    pool_.clear();
    poolMulti_ = std::move(multi);
    pool_ = std::move(pool);
}

int HttpClient::Impl::start(const HostAddress& address, const QString& requestTarget)
{
    if (!poolMulti_)
        beginConcurrent(1);
    const auto free = std::find_if(pool_.begin(), pool_.end(), [](const auto& slot) { return slot->ticket < 0; });
    if (free == pool_.end())
        throw AppError(QStringLiteral("Alle Verbindungen sind belegt."));
    PoolSlot& slot = **free;
    slot.request = http::MakeWireRequest(address, requestTarget);
    slot.tried.clear();
    slot.route = routeOf(slot.request, slot.tried, std::nullopt, fullProxies(&slot));
    launch(slot);
    slot.ticket = nextTicket_++;
    return slot.ticket;
}

std::function<bool(int)> HttpClient::Impl::fullProxies(const PoolSlot* except) const
{
    return [this, except](int listIndex) {
        const auto running = std::count_if(pool_.begin(), pool_.end(), [&](const auto& slot) {
            return slot.get() != except && slot->ticket >= 0 && slot->route.listIndex == listIndex;
        });
        return running >= proxies_.shareOf(listIndex, static_cast<int>(pool_.size()));
    };
}

void HttpClient::Impl::launch(PoolSlot& slot)
{
    slot.headers = requestHeaders(slot.request, slot.route);
    slot.resolve = resolveList(slot.request);
    slot.url = ConnectUrl(slot.request);
    slot.target = http::TargetThrough(slot.route, slot.request);
    slot.transfer = std::make_unique<http::Transfer>(options_.maxBodyBytes, storeCookies(slot.request, slot.route));
    slot.curl = NewTransferHandle(slot.errorText, options_, slot.route);
    CURL* curl = slot.curl.get();
    SetOption(curl, CURLOPT_URL, slot.url.constData());
    SetOption(curl, CURLOPT_REQUEST_TARGET, slot.target.constData());
    SetOption(curl, CURLOPT_HTTPHEADER, slot.headers.get());
    SetOption(curl, CURLOPT_RESOLVE, slot.resolve.get());
    SetOption(curl, CURLOPT_HEADERDATA, slot.transfer.get());
    SetOption(curl, CURLOPT_WRITEDATA, slot.transfer.get());
    slot.errorText[0] = '\0';
    if (curl_multi_add_handle(poolMulti_.get(), curl) != CURLM_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht einrichten."));
}

std::vector<ConcurrentFetcher::Answer> HttpClient::Impl::collect(int waitMs)
{
    std::vector<ConcurrentFetcher::Answer> answers;
    if (!poolMulti_)
        return answers;
    const auto readDone = [&] {
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(poolMulti_.get(), &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = std::find_if(
                pool_.begin(), pool_.end(), [&](const auto& slot) { return slot->curl.get() == message->easy_handle; });
            if (found == pool_.end())
                continue;
            PoolSlot& slot = **found;
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(poolMulti_.get(), slot.curl.get());
            ConcurrentFetcher::Answer answer;
            try {
                // libcurl closes a connection that asked for it by itself; the flag
                // matters only to the one-connection client.
                bool closeAsked = false;
                answer.text = finish(
                    code, slot.curl.get(), *slot.transfer, slot.request, slot.route, slot.errorText, closeAsked);
                proxies_.settle(slot.route, nullptr, slot.tried);
            } catch (const FetchError& error) {
                answer.error = std::current_exception();
                // A failure at the proxy: the same request goes out again, through the
                // next proxy it has not tried, under the same ticket.
                if (proxies_.settle(slot.route, &error.failure(), slot.tried)) {
                    if (std::optional<ProxyRoute> route
                        = proxies_.next(slot.request.secure, slot.request.host, slot.tried, fullProxies(&slot))) {
                        slot.route = *route;
                        try {
                            launch(slot);
                            continue;
                        } catch (const std::exception&) {
                            answer.error = std::current_exception();
                        }
                    }
                }
            } catch (...) {
                answer.error = std::current_exception();
            }
            answer.ticket = std::exchange(slot.ticket, -1);
            if (slot.transfer->headComplete()) {
                answer.status = slot.transfer->head().status;
                answer.retryAfter = slot.transfer->head().value("Retry-After");
            }
            answers.push_back(std::move(answer));
        }
    };
    int running = 0;
    if (curl_multi_perform(poolMulti_.get(), &running) != CURLM_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ist gestört."));
    readDone();
    if (!answers.empty() || running == 0)
        return answers;
    if (curl_multi_poll(poolMulti_.get(), nullptr, 0, std::max(0, waitMs), nullptr) != CURLM_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ist gestört."));
    if (curl_multi_perform(poolMulti_.get(), &running) != CURLM_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ist gestört."));
    readDone();
    return answers;
}

void HttpClient::Impl::abortAll()
{
    for (const auto& slot : pool_) {
        if (slot->ticket >= 0 && poolMulti_)
            curl_multi_remove_handle(poolMulti_.get(), slot->curl.get());
        slot->ticket = -1;
    }
}

void HttpClient::Impl::failTransfer(CURLcode code, const http::WireRequest& request, const char* errorText) const
{
    using Kind = FetchFailure::Kind;
    const QString host = HostText(request);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        throw Failure(request, Kind::NameNotFound,
            QStringLiteral("Der Host %1 ist unbekannt.").arg(QString::fromLatin1(request.host)));
    case CURLE_COULDNT_CONNECT:
        throw Failure(request, Kind::NoConnection, QStringLiteral("Keine Verbindung zu %1 möglich.").arg(host));
    case CURLE_OPERATION_TIMEDOUT:
        throw Failure(request, Kind::TimeOut, QStringLiteral("Zeitüberschreitung bei der Anfrage an %1.").arg(host));
    case CURLE_PARTIAL_FILE:
        throw Failure(
            request, Kind::BadAnswer, QStringLiteral("Die Antwort von %1 brach vor ihrem Ende ab.").arg(host));
    default: {
        const QString reason
            = errorText[0] != '\0' ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
        throw Failure(request, http::FailureKindOf(code),
            QStringLiteral("Die Anfrage an %1 ist fehlgeschlagen: %2").arg(host, reason));
    }
    }
}

void HttpClient::Impl::checkAnswer(const http::Transfer& transfer, const http::WireRequest& request)
{
    const QString host = HostText(request);
    if (!transfer.headComplete())
        throw Failure(
            request, FetchFailure::Kind::BadAnswer, QStringLiteral("Von %1 kam keine vollständige Antwort.").arg(host));
    const int status = transfer.head().status;
    if (http::IsRedirect(transfer.head()))
        throw Failure(request, FetchFailure::Kind::BadAnswer,
            QStringLiteral("%1 leitet mit Status %2 weiter; Weiterleitungen werden nicht verfolgt.")
                .arg(host, QString::number(status)));
    if (status < 200 || status > 299)
        throw Failure(request, FetchFailure::Kind::HttpStatus,
            QStringLiteral("%1 antwortete mit Status %2.").arg(host, QString::number(status)), status);
}

HttpClientOptions SuggestClientOptions(const Settings& settings)
{
    HttpClientOptions options;
    options.extraCaFile = settings.extraCaFile;
    if (settings.timeoutOverrideMs > 0) {
        options.connectTimeoutMs = settings.timeoutOverrideMs;
        options.stallTimeoutMs = settings.timeoutOverrideMs;
    }
    return options;
}

HttpClient::HttpClient(Options options)
    : impl_(std::make_unique<Impl>(std::move(options)))
{ }
HttpClient::~HttpClient() = default;

QString HttpClient::Get(const HostAddress& host, const QString& requestTarget)
{
    return impl_->get(host, requestTarget);
}

void HttpClient::setKeepAlive(std::function<bool()> keepAlive)
{
    impl_->setKeepAlive(std::move(keepAlive));
}

void HttpClient::setProxies(ProxyChoice choice)
{
    impl_->setProxies(std::move(choice));
}

QStringList HttpClient::proxiesLeftOut() const
{
    return impl_->proxiesLeftOut();
}

void HttpClient::BeginConcurrent(int connections)
{
    impl_->beginConcurrent(connections);
}

int HttpClient::Start(const HostAddress& host, const QString& requestTarget)
{
    return impl_->start(host, requestTarget);
}

std::vector<ConcurrentFetcher::Answer> HttpClient::Collect(int waitMs)
{
    return impl_->collect(waitMs);
}

void HttpClient::AbortAll()
{
    impl_->abortAll();
}

} // namespace tarnel
