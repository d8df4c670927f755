#pragma once

#include "net/http/AnswerHead.h"
#include "net/http/WireRequest.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace tarnel::http {

struct Cookie {
    QByteArray name;
    QByteArray value;
    QByteArray domain; // lower case; with a leading dot it also covers the hosts below it
    QByteArray path; // a prefix of the request paths it goes with; may be empty
    std::optional<qint64> expiresAt; // seconds since the epoch; none: kept for the run
    bool secure = false; // never sent: this client speaks plain HTTP only
    QList<int> ports; // Set-Cookie2 "Port": only these ports; empty: any
};

// The in-memory cookie store of the HTTP client: "Set-Cookie" cookies by RFC 2109,
// "Set-Cookie2" cookies by RFC 2965. Times are seconds since the epoch, passed in so
// that expiry can be tested.
class CookieStore {
public:
    // Never more cookies than this (RFC 2109's own minimum); the oldest go first, so a
    // server cannot grow the store and the Cookie header without bound.
    static constexpr size_t MaxCookies = 300;

    // Takes every cookie of an answer to the request; rejects those whose domain or
    // path does not fit the request. A cookie with the domain and name of a stored one
    // replaces it.
    void takeAnswer(const WireRequest& request, const AnswerHead& head, qint64 now);
    void removeExpired(qint64 now);
    // The value of the "Cookie" header for the request; empty when no cookie goes along.
    QByteArray cookieHeaderFor(const WireRequest& request) const;

    const std::vector<Cookie>& cookies() const { return cookies_; }

private:
    void put(Cookie cookie);

    std::vector<Cookie> cookies_; // oldest first
};

} // namespace tarnel::http
