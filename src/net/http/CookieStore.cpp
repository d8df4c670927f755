#include "net/http/CookieStore.h"

#include "net/http/SetCookieParser.h"

#include <QSet>

#include <curl/curl.h>

#include <algorithm>

namespace tarnel::http {

namespace {

constexpr qint64 MaxLifetimeSeconds = 100LL * 365 * 24 * 3600;

bool IsIpv4Literal(QByteArrayView host)
{
    return !host.isEmpty()
        && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A cookie domain with a leading dot covers the host of that name and every host below it.
bool DomainMatches(QByteArrayView host, QByteArrayView domain)
{
    if (domain.startsWith('.'))
        return host == domain.sliced(1) || host.endsWith(domain);
    return host == domain;
}

// The request path up to its last '/', without that '/': "/a/b/c" gives "/a/b", "/x" gives "".
QByteArray DefaultPath(const QByteArray& requestPath)
{
    const qsizetype slash = requestPath.lastIndexOf('/');
    return slash <= 0 ? QByteArray() : requestPath.left(slash);
}

// The domain a cookie may name for this host, or nothing when it must be rejected.
std::optional<QByteArray> CheckedDomain(const QByteArray& host, const CookieAttribute* attribute)
{
    if (attribute == nullptr || attribute->value.isEmpty())
        return "." + host;
    QByteArray domain = attribute->value.toLower();
    if (IsIpv4Literal(host)) {
        // An address has no parent domains: only the address itself fits.
        return domain == host || domain == "." + host ? std::optional("." + host) : std::nullopt;
    }
    if (!domain.startsWith('.'))
        domain.prepend('.');
    const QByteArrayView inner = QByteArrayView(domain).sliced(1);
    if (!inner.contains('.') || inner.endsWith('.'))
        return std::nullopt; // a top-level domain such as ".com"
    if (host == inner)
        return domain;
    if (!host.endsWith(domain))
        return std::nullopt;
    // A host "a.b.example.com" must not set cookies for ".example.com".
    if (QByteArrayView(host).chopped(domain.size()).contains('.'))
        return std::nullopt;
    return domain;
}

std::optional<qint64> ExpiryOf(const ParsedCookie& parsed, qint64 now)
{
    if (const CookieAttribute* maxAge = parsed.attribute("max-age"); maxAge != nullptr) {
        bool ok = false;
        const qint64 seconds = maxAge->value.toLongLong(&ok);
        if (ok)
            return now + std::clamp<qint64>(seconds, 0, MaxLifetimeSeconds);
    }
    if (const CookieAttribute* expires = parsed.attribute("expires"); expires != nullptr) {
        const time_t when = curl_getdate(expires->value.constData(), nullptr);
        if (when != -1)
            return std::min<qint64>(when, now + MaxLifetimeSeconds);
    }
    return std::nullopt;
}

// Set-Cookie2 "Port": without a value the request's port, else a comma-separated list.
std::optional<QList<int>> PortsOf(const ParsedCookie& parsed, int requestPort)
{
    const CookieAttribute* port = parsed.attribute("port");
    if (port == nullptr)
        return QList<int>();
    if (!port->hasValue)
        return QList<int> { requestPort };
    QList<int> ports;
    for (const QByteArray& item : port->value.split(',')) {
        bool ok = false;
        const int number = item.trimmed().toInt(&ok);
        if (ok)
            ports.append(number);
    }
    if (!ports.contains(requestPort))
        return std::nullopt;
    return ports;
}

// A CR or LF sent back inside the Cookie header would end it and start a header of the
// server's choosing; no control character belongs in a request header.
bool HasControlByte(QByteArrayView text)
{
    return std::any_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; });
}

std::optional<Cookie> Accepted(const ParsedCookie& parsed, const WireRequest& request, bool version2, qint64 now)
{
    if (parsed.name.startsWith('$'))
        return std::nullopt; // reserved for the attributes of the Cookie header
    // As RFC 6265 does, a cookie with a control character (a tab included) in its name or
    // value is ignored as a whole.
    if (HasControlByte(parsed.name) || HasControlByte(parsed.value))
        return std::nullopt;
    const QByteArray host = request.host.toLower();
    const std::optional<QByteArray> domain = CheckedDomain(host, parsed.attribute("domain"));
    if (!domain)
        return std::nullopt;

    QByteArray path = DefaultPath(request.path);
    if (const CookieAttribute* attribute = parsed.attribute("path"); attribute != nullptr && attribute->hasValue) {
        if (!request.path.startsWith(attribute->value))
            return std::nullopt;
        path = attribute->value;
    }

    Cookie cookie { parsed.name, parsed.value, *domain, path, ExpiryOf(parsed, now),
        parsed.attribute("secure") != nullptr, {} };
    if (version2) {
        const std::optional<QList<int>> ports = PortsOf(parsed, request.port);
        if (!ports)
            return std::nullopt;
        cookie.ports = *ports;
    }
    return cookie;
}

} // namespace

void CookieStore::takeAnswer(const WireRequest& request, const AnswerHead& head, qint64 now)
{
    QList<ParsedCookie> version2;
    for (const QByteArray& value : head.values("Set-Cookie2"))
        version2 += ParseSetCookie(value);
    QSet<QByteArray> version2Names;
    for (const ParsedCookie& parsed : version2)
        version2Names.insert(parsed.name);

    for (const QByteArray& value : head.values("Set-Cookie")) {
        for (const ParsedCookie& parsed : ParseSetCookie(value)) {
            if (version2Names.contains(parsed.name))
                continue; // the same cookie in its newer form comes below
            if (std::optional<Cookie> cookie = Accepted(parsed, request, false, now))
                put(std::move(*cookie));
        }
    }
    for (const ParsedCookie& parsed : version2) {
        if (std::optional<Cookie> cookie = Accepted(parsed, request, true, now))
            put(std::move(*cookie));
    }
}

void CookieStore::put(Cookie cookie)
{
    const auto same = std::find_if(cookies_.begin(), cookies_.end(),
        [&](const Cookie& stored) { return stored.domain == cookie.domain && stored.name == cookie.name; });
    if (same != cookies_.end()) {
        *same = std::move(cookie);
        return;
    }
    if (cookies_.size() >= MaxCookies)
        cookies_.erase(cookies_.begin());
    cookies_.push_back(std::move(cookie));
}

void CookieStore::removeExpired(qint64 now)
{
    std::erase_if(cookies_, [now](const Cookie& cookie) { return cookie.expiresAt && *cookie.expiresAt <= now; });
}

QByteArray CookieStore::cookieHeaderFor(const WireRequest& request) const
{
    const QByteArray host = request.host.toLower();
    std::vector<const Cookie*> sent;
    for (const Cookie& cookie : cookies_) {
        // The control check repeats the one at intake: whatever got into the store, the
        // header leaves it out.
        if (DomainMatches(host, cookie.domain) && request.path.startsWith(cookie.path) && !cookie.secure
            && !cookie.value.isEmpty() && (cookie.ports.isEmpty() || cookie.ports.contains(request.port))
            && !HasControlByte(cookie.name) && !HasControlByte(cookie.value))
            sent.push_back(&cookie);
    }
    // The longer path first, as RFC 2965 asks; otherwise in the order they came.
    std::stable_sort(
        sent.begin(), sent.end(), [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    QByteArray header;
    for (const Cookie* cookie : sent) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie->name + '=' + cookie->value;
    }
    return header;
}

} // namespace tarnel::http
