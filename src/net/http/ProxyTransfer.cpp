#include "net/http/ProxyTransfer.h"

namespace tarnel::http {

bool SetProxyRoute(CURL* curl, const ProxyRoute& route)
{
    if (route.direct())
        return curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK
            && curl_easy_setopt(curl, CURLOPT_NOPROXY, "*") == CURLE_OK;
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

std::optional<FetchFailure> ProxyFailureOf(CURL* curl, CURLcode code, int status, const ProxyRoute& route)
{
    using Kind = FetchFailure::Kind;
    if (route.direct())
        return std::nullopt;
    const auto failure = [&](Kind kind, int statusOf = 0) {
        return FetchFailure { kind, kind == Kind::ProxyAuth ? route.host : route.label, statusOf };
    };
    // Every connection of the handle goes to the proxy: one that was not made, or not
    // in time, did not reach it.
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY
        || (code == CURLE_OPERATION_TIMEDOUT && connectTime == 0))
        return failure(Kind::ProxyUnreachable);
    // The tunnel of an HTTPS request (CONNECT) was answered with another status.
    long connectCode = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (code != CURLE_OK && connectCode >= 300)
        return connectCode == 407 ? failure(Kind::ProxyAuth) : failure(Kind::ProxyRefused, int(connectCode));
    // A plain request over an HTTP proxy: its 407 is the proxy's own answer.
    if (route.forwardsHttp && status == 407)
        return failure(Kind::ProxyAuth);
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
        default:
            return failure(Kind::ProxyUnreachable);
        }
    }
    return std::nullopt;
}

} // namespace tarnel::http
