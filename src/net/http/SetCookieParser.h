#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace tarnel::http {

struct CookieAttribute {
    QByteArray name; // lower case
    QByteArray value; // without its quotes
    bool hasValue = false;
};

// One cookie as a Set-Cookie or Set-Cookie2 header states it, before any check.
struct ParsedCookie {
    QByteArray name;
    QByteArray value; // as sent, quotes included: it goes back unchanged
    QList<CookieAttribute> attributes;

    // The last attribute of that (lower-case) name.
    const CookieAttribute* attribute(QByteArrayView name) const;
};

// The cookies of one Set-Cookie or Set-Cookie2 header value. A value may list several
// cookies separated by commas; the comma after the weekday of an Expires date does not
// separate, and neither does one inside a quoted string. Cookies without a name are left out.
QList<ParsedCookie> ParseSetCookie(QByteArrayView headerValue);

} // namespace tarnel::http
