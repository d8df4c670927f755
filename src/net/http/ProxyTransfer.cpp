#include "net/http/ProxyTransfer.h"

#include "net/http/CurlFailure.h"

#include <algorithm>
#include <array>

namespace tarnel::http {

bool SetProxyRoute(CURL* curl, const ProxyRoute& route)
{
    if (route.direct())
        return curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK
            && curl_easy_setopt(curl, CURLOPT_NOPROXY, "*") == CURLE_OK;
    // libcurl takes its choice of address family for the proxy's address too: an IPv6
    // proxy needs both.
    if (route.host.contains(u':')
        && curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_WHATEVER)) != CURLE_OK)
        return false;
    return curl_easy_setopt(curl, CURLOPT_PROXY, route.proxy.constData()) == CURLE_OK
        && curl_easy_setopt(curl, CURLOPT_NOPROXY, "") == CURLE_OK;
}

QByteArray TargetThrough(const ProxyRoute& route, const WireRequest& request)
{
    if (!route.forwardsHttp || request.secure)
        return request.target;
    const QByteArray port = request.port == 80 ? QByteArray() : ':' + QByteArray::number(request.port);
    return "http://" + request.host + port + request.target;
}

bool IsProxyErrorPage(const AnswerHead& head)
{
    if (head.status < 400)
        return false;
    if (!head.value("X-Squid-Error").isEmpty())
        return true;
    // A proxy passes the service's own "Server" on; only its own pages name it there.
    static constexpr std::array ProxyServers { QByteArrayView("tinyproxy"), QByteArrayView("squid") };
    const QByteArray server = head.value("Server").trimmed().toLower();
    return std::any_of(
        ProxyServers.begin(), ProxyServers.end(), [&server](QByteArrayView proxy) { return server.startsWith(proxy); });
}

std::optional<FetchFailure> ProxyFailureOf(CURL* curl, CURLcode code, const AnswerHead* head, const ProxyRoute& route)
{
    using Kind = FetchFailure::Kind;
    if (route.direct())
        return std::nullopt;
    const auto failure = [&](Kind kind, int statusOf = 0) {
        return FetchFailure { kind, kind == Kind::ProxyAuth ? route.host : route.label, statusOf };
    };
    // The page of a proxy that refused or failed the request: 403 refuses this client.
    const auto errorPage = [&](int status) {
        return status == 407 ? failure(Kind::ProxyAuth)
            : status == 403  ? failure(Kind::ProxyRefused, status)
                             : failure(Kind::ProxyFault, status);
    };
    // Every connection of the handle goes to the proxy: one that was not made, or not
    // in time, did not reach it. libcurl reports a SOCKS proxy's name that has no
    // address as the host's: the service's own name is never looked up before the
    // proxy is reached (socks5 looks it up afterwards, a failure there is CURLE_PROXY).
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST
        || (code == CURLE_OPERATION_TIMEDOUT && connectTime == 0))
        return failure(Kind::ProxyUnreachable);
    // The tunnel of an HTTPS request (CONNECT) was answered with another status.
    long connectCode = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (code != CURLE_OK && connectCode >= 300)
        return errorPage(int(connectCode));
    if (code == CURLE_PROXY) {
        long detail = CURLPX_OK;
        curl_easy_getinfo(curl, CURLINFO_PROXY_ERROR, &detail);
        switch (detail) {
        case CURLPX_NO_AUTH:
        case CURLPX_SEND_AUTH:
        case CURLPX_RECV_AUTH:
        case CURLPX_USER_REJECTED:
            return failure(Kind::ProxyAuth);
        // The proxy works but cannot reach the service: the service's failure.
        case CURLPX_REPLY_CONNECTION_REFUSED:
        case CURLPX_REPLY_HOST_UNREACHABLE:
        case CURLPX_REPLY_NETWORK_UNREACHABLE:
        case CURLPX_REPLY_TTL_EXPIRED:
        case CURLPX_RESOLVE_HOST:
            return std::nullopt;
        case CURLPX_REPLY_NOT_ALLOWED:
            return failure(Kind::ProxyRefused);
        // microsocks says so also when the service's name has no address.
        case CURLPX_REPLY_GENERAL_SERVER_FAILURE:
            return failure(Kind::ProxyFault);
        // Its handshake broke off (it closed, or sent what no SOCKS proxy sends): no
        // way to the service began.
        default:
            return failure(Kind::ProxyUnreachable);
        }
    }
    // A plain request over an HTTP proxy: a head with its marks is the proxy's own,
    // also 407.
    if (route.forwardsHttp && head && (head->status == 407 || IsProxyErrorPage(*head))) {
        char* url = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
        if (url && QByteArrayView(url).startsWith("http:"))
            return errorPage(head->status);
    }
    // What the connection through the proxy brought was no whole answer: nothing, a
    // reset, a cut body, or a stall. The service's own limits and checks stay its own.
    if (code == CURLE_TOO_MANY_REDIRECTS)
        return std::nullopt;
    // A head cut off by the closing connection leaves libcurl content.
    if (code == CURLE_OK && !head)
        return failure(Kind::ProxyNoAnswer);
    // A TLS handshake that broke off is one too; a certificate that fails the checks is
    // the service's.
    const Kind kind = FailureKindOf(code);
    if (code == CURLE_SSL_CONNECT_ERROR
        || (code != CURLE_OK && (kind == Kind::BadAnswer || kind == Kind::TimeOut || kind == Kind::NoConnection)))
        return failure(Kind::ProxyNoAnswer);
    return std::nullopt;
}

} // namespace tarnel::http
