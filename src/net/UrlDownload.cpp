#include "net/UrlDownload.h"

#include "net/CurlPolling.h"
#include "net/http/AnswerHead.h"
#include "net/http/ContentCoding.h"
#include "net/http/CurlFailure.h"
#include "net/http/ProxyTransfer.h"

#include <QSaveFile>
#include <QUrl>

#include <optional>

namespace tarnel {

namespace {

// The head of the last answer (after redirects, the final one), for telling a proxy's
// own error page from the server's, and for the coding of its body.
struct HeadSink {
    http::AnswerHead head;
    bool complete = false;
};

struct BodySink {
    QSaveFile* file;
    qint64 maxBytes;
    const HeadSink* head;
    // The bytes as they came; maxBytes holds for them and, once unpacked, again.
    qint64 received = 0;
    // Made at the body's first byte, from the final answer's Content-Encoding (libcurl
    // passes no redirect's or failed answer's body on).
    std::optional<http::BodyDecoder> decoder = std::nullopt;
    // Why the write stopped when it was not the disk: the body went over maxBytes, or
    // its coding could not be undone.
    http::BodyDecoder::Outcome stop = http::BodyDecoder::Outcome::Ok;
};

// Called by libcurl: must not throw. Returning less than given aborts the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* userData) noexcept
{
    auto* sink = static_cast<BodySink*>(userData);
    const auto bytes = static_cast<qint64>(size * count);
    if (bytes > sink->maxBytes - sink->received) {
        sink->stop = http::BodyDecoder::Outcome::TooLarge;
        return 0;
    }
    sink->received += bytes;
    try {
        if (!sink->decoder)
            sink->decoder.emplace(http::ContentEncodingOf(sink->head->head), sink->maxBytes);
        const auto outcome = sink->decoder->take(
            QByteArrayView(data, static_cast<qsizetype>(bytes)), [file = sink->file](QByteArrayView piece) {
                return file->write(piece.data(), piece.size()) == piece.size();
            });
        if (outcome != http::BodyDecoder::Outcome::Ok) {
            if (outcome != http::BodyDecoder::Outcome::Refused)
                sink->stop = outcome;
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return size * count;
}

// Called by libcurl: must not throw.
size_t takeHeaderLine(char* data, size_t size, size_t count, void* userData) noexcept
{
    auto* sink = static_cast<HeadSink*>(userData);
    try {
        QByteArrayView line(data, static_cast<qsizetype>(size * count));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (const std::optional<int> status = http::ParseStatusLine(line)) {
            *sink = { { *status, {} }, false };
        } else if (line.isEmpty()) {
            sink->complete = sink->head.status >= 200;
        } else if (auto header = http::ParseHeaderLine(line); header && !sink->complete) {
            sink->head.headers.append(std::move(*header));
        }
    } catch (...) {
        // Without its head the answer is only the server's.
    }
    return size * count;
}

bool configure(CURL* curl, const QByteArray& url, const QByteArray& caFile, const DownloadOptions& options,
    const ProxyRoute& route, BodySink& sink, HeadSink& head)
{
    const auto set = [&](CURLoption option, auto value) { return curl_easy_setopt(curl, option, value) == CURLE_OK; };
    bool ok = set(CURLOPT_URL, url.constData()) && set(CURLOPT_PROTOCOLS_STR, "http,https")
        && set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") && set(CURLOPT_FOLLOWLOCATION, 1L)
        && set(CURLOPT_MAXREDIRS, options.maxRedirects) && set(CURLOPT_FAILONERROR, 1L)
        && set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs))
        && set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs))
        && set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes))
        && set(CURLOPT_NOSIGNAL, 1L)
        // A content coding the server applies unasked is undone by writeBody, within
        // the limit, never by libcurl.
        && set(CURLOPT_HTTP_CONTENT_DECODING, 0L)
        // Only the proxy the user chose; none from the environment unless that is the choice.
        && http::SetProxyRoute(curl, route) && set(CURLOPT_USERAGENT, "Mozilla/5.0 (compatible; Tarnel/0.2b)")
        && set(CURLOPT_WRITEFUNCTION, writeBody) && set(CURLOPT_WRITEDATA, static_cast<void*>(&sink))
        && set(CURLOPT_HEADERFUNCTION, takeHeaderLine) && set(CURLOPT_HEADERDATA, static_cast<void*>(&head));
    // The extra file replaces libcurl's bundle file only; the system's certificate
    // folder stays trusted.
    if (ok && !caFile.isEmpty())
        ok = set(CURLOPT_CAINFO, caFile.constData());
    return ok;
}

} // namespace

QByteArray WireUrl(const QString& url)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = url.toUtf8();
    QByteArray wire;
    wire.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            wire.append('%');
            wire.append(hex[byte >> 4]);
            wire.append(hex[byte & 0x0F]);
        } else {
            wire.append(c);
        }
    }
    return wire;
}

UrlDownloader::UrlDownloader() = default;

UrlDownloader::~UrlDownloader() = default;

bool UrlDownloader::download(
    const QString& url, const QString& fileName, const DownloadOptions& options, FetchFailure* failure)
{
    const QUrl address(url);
    FetchFailure why { FetchFailure::Kind::Other, address.host(), 0 };
    bool ok = false;
    try {
        // A download that fails at its proxy goes again through the next one it has not tried.
        std::vector<int> tried;
        bool tries = false;
        while (const std::optional<ProxyRoute> route
            = proxies_.next(address.scheme() == u"https", address.host().toLatin1(), tried)) {
            tries = true;
            why = { FetchFailure::Kind::Other, address.host(), 0 };
            ok = tryDownload(url, fileName, options, *route, why);
            if (!proxies_.settle(*route, ok ? nullptr : &why, tried))
                break;
        }
        // Every proxy of the list was left out before.
        if (!tries)
            why = proxies_.lastFailure();
    } catch (...) {
        // libcurl could not start or had no memory: a failed download of kind Other.
    }
    if (!ok && failure)
        *failure = std::move(why);
    return ok;
}

bool UrlDownloader::tryDownload(const QString& url, const QString& fileName, const DownloadOptions& options,
    const ProxyRoute& route, FetchFailure& failure)
{
    using Kind = FetchFailure::Kind;
    const auto fail = [&failure](Kind kind, int status = 0) {
        failure.kind = kind;
        failure.status = status;
        return false;
    };
    // Both throw when libcurl cannot start or has no memory: a failed download.
    const http::CurlEasy curl = http::NewCurlEasy();
    if (!multi_)
        multi_ = http::NewCurlMulti();
    // Written beside the target and renamed over it only when complete, so a
    // failed download never leaves a part of a body that could be taken for a feed.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Kind::LocalFile);
    HeadSink head;
    BodySink sink { &file, options.maxBodyBytes, &head };
    const QByteArray wireUrl = WireUrl(url);
    const QByteArray caFile = options.extraCaFile.toLocal8Bit();
    if (!configure(curl.get(), wireUrl, caFile, options, route, sink, head))
        return fail(Kind::Other);
    const PollingResult result = RunPolling(multi_.get(), curl.get(), keepAlive_);
    // After redirects the failure belongs to the host last asked.
    if (char* effective = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
        if (const QString host = QUrl::fromEncoded(effective).host(); !host.isEmpty())
            failure.host = host;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (result.cancelled)
        return fail(Kind::Cancelled);
    if (const std::optional<FetchFailure> proxyFailure
        = http::ProxyFailureOf(curl.get(), result.code, head.complete ? &head.head : nullptr, route)) {
        failure = *proxyFailure;
        return false;
    }
    using Outcome = http::BodyDecoder::Outcome;
    const auto failBody = [&] {
        return fail(sink.stop == Outcome::TooLarge  ? Kind::TooLarge
                : sink.stop == Outcome::Unsupported ? Kind::UnknownCoding
                                                    : Kind::BadCoding);
    };
    if (result.code == CURLE_WRITE_ERROR && sink.stop != Outcome::Ok)
        return failBody();
    if (result.code != CURLE_OK)
        return fail(http::FailureKindOf(result.code), static_cast<int>(status));
    // A redirect without a target, or any other non-success answer, is not the resource.
    if (status < 200 || status > 299)
        return fail(Kind::HttpStatus, static_cast<int>(status));
    // A coded stream must end with the body.
    if (sink.decoder && (sink.stop = sink.decoder->finish()) != Outcome::Ok)
        return failBody();
    return file.commit() || fail(Kind::LocalFile);
}

bool DownloadUrlToFile(
    const QString& url, const QString& fileName, const DownloadOptions& options, FetchFailure* failure)
{
    return UrlDownloader().download(url, fileName, options, failure);
}

} // namespace tarnel
