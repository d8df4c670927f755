#pragma once

#include "net/FetchFailure.h"
#include "net/ProxyRotation.h"
#include "net/http/WireRequest.h"

#include <QByteArray>

#include <curl/curl.h>

#include <optional>

namespace tarnel::http {

// Points the handle at route: a direct route uses no proxy at all, not even one the
// environment names; any other its proxy and no exceptions. False when libcurl
// refused an option.
bool SetProxyRoute(CURL* curl, const ProxyRoute& route);

// The request target as the request line names it through route: a plain request over
// an HTTP proxy names the whole URL ("http://host:8080/target"), every other request
// its target alone.
QByteArray TargetThrough(const ProxyRoute& route, const WireRequest& request);

// The proxy's part in how a transfer ended (code, and the answer's status or 0): the
// proxy could not be reached, asked for a name and password, or refused the tunnel.
// Nothing when the proxy did its part or there is none; the failure is then the
// service's.
std::optional<FetchFailure> ProxyFailureOf(CURL* curl, CURLcode code, int status, const ProxyRoute& route);

} // namespace tarnel::http
