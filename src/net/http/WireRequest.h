#pragma once

#include "platform/Settings.h"

#include <QByteArray>
#include <QString>

namespace tarnel::http {

// What goes on the wire for one GET: the host, its port and the request target, all
// plain ASCII.
struct WireRequest {
    QByteArray host; // for the Host header and cookie domains: without the port
    int port = 80;
    bool secure = false; // over HTTPS; its standard port is 443
    QByteArray target; // byte for byte as in the request line
    QByteArray path; // the target before its query, for cookie paths
};

// Checks and converts host and target. Every backslash of the target becomes a slash.
// Throws AppError for a host that is no plain host name or IPv4 address and for a target
// with a character that would not survive the request line unchanged (controls, blanks,
// anything above U+007E): such a request is not sent at all.
WireRequest MakeWireRequest(const HostAddress& address, const QString& requestTarget);

} // namespace tarnel::http
