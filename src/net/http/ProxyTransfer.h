#pragma once

#include "net/FetchFailure.h"
#include "net/ProxyRotation.h"
#include "net/http/AnswerHead.h"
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

// An answer that the HTTP proxy made itself instead of passing on the service's: an
// error page that says who made it (tinyproxy's and squid's "Server", squid's
// "X-Squid-Error"). A status without these marks is the service's.
bool IsProxyErrorPage(const AnswerHead& head);

// The proxy's part in how a transfer through route ended (code, and the final answer's
// head when it came whole): everything but a whole answer of the service is the
// proxy's. The proxy could not be reached (also its name not found), asked for a name
// and password, refused the request or the tunnel, answered with an error page of its
// own, or passed on no whole answer (closed, reset, cut, nothing in time). Nothing when
// the proxy did its part or there is none; the failure is then the service's: its
// status, a certificate that fails the checks, an answer over the limits, and a SOCKS
// proxy's word that the service cannot be reached.
std::optional<FetchFailure> ProxyFailureOf(CURL* curl, CURLcode code, const AnswerHead* head, const ProxyRoute& route);

} // namespace tarnel::http
