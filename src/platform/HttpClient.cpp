#include "platform/HttpClient.h"

#include "platform/AppError.h"
#include "platform/CurlPolling.h"
#include "platform/FetchFailure.h"
#include "platform/http/BodyText.h"
#include "platform/http/CookieStore.h"
#include "platform/http/CurlFailure.h"
#include "platform/http/CurlHandle.h"
#include "platform/http/Transfer.h"
#include "platform/http/WireRequest.h"

#include <QDateTime>

#include <algorithm>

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

} // namespace

class HttpClient::Impl {
public:
    explicit Impl(Options options);
    QString get(const HostAddress& address, const QString& requestTarget);
    void setKeepAlive(std::function<bool()> keepAlive) { keepAlive_ = std::move(keepAlive); }

private:
    void setUp();
    template <typename Value> void set(CURLoption option, Value value)
    {
        if (curl_easy_setopt(curl_.get(), option, value) != CURLE_OK)
            throw AppError(
                QStringLiteral("Die HTTP-Verbindung ließ sich nicht einrichten (Option %1).").arg(int(option)));
    }

    [[noreturn]] void failTransfer(CURLcode code, const http::WireRequest& request) const;
    static void checkAnswer(const http::Transfer& transfer, const http::WireRequest& request);

    Options options_;
    std::function<bool()> keepAlive_;
    // Both made on the first request. The multi handle holds the open connection, the
    // one easy handle the settings; both live as long as the client.
    http::CurlMulti multi_;
    http::CurlEasy curl_;
    http::CookieStore cookies_;
    // The last answer asked to close its connection: the next request opens a new one.
    bool freshConnectionNext_ = false;
    // Host and port of the open connection; a request elsewhere closes it first.
    QByteArray connectedTo_;
    char errorText_[CURL_ERROR_SIZE] = {};
};

HttpClient::Impl::Impl(Options options)
    : options_(std::move(options))
{ }

namespace {

// The multi handle keeps the open connection between requests, at most one.
http::CurlMulti NewConnectionCache()
{
    http::CurlMulti multi = http::NewCurlMulti();
    if (curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, 1L) != CURLM_OK)
        throw AppError(QStringLiteral("Die HTTP-Verbindung ließ sich nicht einrichten."));
    return multi;
}

} // namespace

void HttpClient::Impl::setUp()
{
    http::CurlMulti multi = NewConnectionCache();
    curl_ = http::NewCurlEasy();
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, errorText_);
    set(CURLOPT_PROTOCOLS_STR, "http");
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    set(CURLOPT_PROXY, "");
    set(CURLOPT_NOPROXY, "*");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // The body is returned as it came: no content coding is offered or undone.
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_MAXCONNECTS, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeoutMs));
    set(CURLOPT_TIMEOUT_MS, long(options_.totalTimeoutMs));
    // libcurl measures a stall in whole seconds: less than one byte a second for that long.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, long(std::max(1, (options_.stallTimeoutMs + 999) / 1000)));
    set(CURLOPT_HEADERFUNCTION, &http::Transfer::OnHeaderLine);
    set(CURLOPT_WRITEFUNCTION, &http::Transfer::OnBodyBytes);
    // Only a handle whose set-up went through all of it is kept.
    multi_ = std::move(multi);
}

QString HttpClient::Impl::get(const HostAddress& address, const QString& requestTarget)
{
    const http::WireRequest request = http::MakeWireRequest(address, requestTarget);
    if (!multi_)
        setUp();
    // One connection at a time: a request to another host or port closes the open one.
    // libcurl's own limit of one cached connection does not say which of two it keeps
    // when both were last used within the same millisecond.
    const QByteArray origin = request.host + ':' + QByteArray::number(request.port);
    if (!connectedTo_.isEmpty() && connectedTo_ != origin)
        multi_ = NewConnectionCache();
    connectedTo_ = origin;
    cookies_.removeExpired(QDateTime::currentSecsSinceEpoch());

    http::CurlList headers;
    headers.append("Host: " + request.host);
    headers.append(AcceptHeader);
    headers.append(AcceptEncodingHeader);
    headers.append(UserAgentHeader);
    if (const QByteArray cookie = cookies_.cookieHeaderFor(request); !cookie.isEmpty()) {
        headers.append("Cookie: " + cookie);
        headers.append(Cookie2Header);
    }
    http::CurlList resolve;
    if (!options_.connectAddress.isEmpty())
        resolve.append(
            request.host + ':' + QByteArray::number(request.port) + ':' + options_.connectAddress.toLatin1());

    const QByteArray url = "http://" + request.host + ':' + QByteArray::number(request.port) + '/';
    http::Transfer transfer(options_.maxBodyBytes, [this, &request](const http::AnswerHead& head) {
        cookies_.takeAnswer(request, head, QDateTime::currentSecsSinceEpoch());
    });
    // Nothing may point at this call's locals once it returns, on every way out.
    struct Unhook {
        CURL* curl;
        ~Unhook()
        {
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
            curl_easy_setopt(curl, CURLOPT_RESOLVE, static_cast<curl_slist*>(nullptr));
            curl_easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
        }
    };
    const Unhook unhook { curl_.get() };
    set(CURLOPT_URL, url.constData());
    set(CURLOPT_REQUEST_TARGET, request.target.constData());
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_RESOLVE, resolve.get());
    set(CURLOPT_FRESH_CONNECT, long(std::exchange(freshConnectionNext_, false)));
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEDATA, &transfer);
    errorText_[0] = '\0';

    const PollingResult result = RunPolling(multi_.get(), curl_.get(), keepAlive_);
    const CURLcode code = result.code;
    if (result.cancelled)
        throw Failure(request, FetchFailure::Kind::Cancelled,
            QStringLiteral("Die Anfrage an %1 wurde abgebrochen.").arg(HostText(request)));

    transfer.rethrowIfFailed();
    if (transfer.headComplete() && http::AsksToClose(transfer.head()))
        freshConnectionNext_ = true;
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
    // a cut chunked body is not, since its end cannot be told from a broken one.
    const bool usablePartial
        = code == CURLE_PARTIAL_FILE && transfer.headComplete() && !http::IsChunked(transfer.head());
    if (code != CURLE_OK && !usablePartial)
        failTransfer(code, request);
    checkAnswer(transfer, request);
    return http::DecodeBody(transfer.body(), transfer.head().value("Content-Type"));
}

void HttpClient::Impl::failTransfer(CURLcode code, const http::WireRequest& request) const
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
            = errorText_[0] != '\0' ? QString::fromUtf8(errorText_) : QString::fromUtf8(curl_easy_strerror(code));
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

} // namespace tarnel
