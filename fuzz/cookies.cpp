// Two checks of the HTTP client's cookie store.
//
// Raw: takes every input line as the value of a Set-Cookie header (Set-Cookie2 when the
// line starts with '2') of an answer, then builds the Cookie header for later requests:
// it must never carry a control character, which would let a server add header lines
// of its own to every request.
//
// Model: reads the input as a series of answers (Set-Cookie and Set-Cookie2 headers
// written from chosen cookies and attributes), requests and steps of the clock, and
// compares the Cookie header of every request with a plain model of the cookie rules
// kept here: domain, path, port, expiry, replacement and the store's size.

#include "FuzzCheck.h"
#include "FuzzText.h"
#include "net/http/AnswerHead.h"
#include "net/http/CookieStore.h"
#include "net/http/SetCookieParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <vector>

namespace {

using tarnel::http::AnswerHead;
using tarnel::http::CookieStore;
using tarnel::http::WireRequest;

// ---------------------------------------------------------------------------------
// Raw header values.

const WireRequest rawRequests[] = {
    { "www.example.com", 80, false, "/a/b/c?q=1", "/a/b/c" },
    { "example.com", 80, false, "/", "/" },
    { "www.example.com", 8080, false, "/a/", "/a/" },
    { "127.0.0.1", 80, false, "/x", "/x" },
};

void requireNoControl(const QByteArray& header)
{
    for (const char c : header) {
        const auto u = static_cast<unsigned char>(c);
        FuzzRequire(u >= 0x20 && u != 0x7F, "the Cookie header holds no control character (below 0x20, 0x7F)",
            QString::fromLatin1(header));
    }
}

void checkRawLines(const QByteArray& bytes)
{
    // libcurl hands over one header line at a time, cut at LF only.
    AnswerHead head { 200, {} };
    for (const QByteArray& line : bytes.split('\n')) {
        const bool version2 = line.startsWith('2');
        const QByteArray value = version2 ? line.mid(1) : line;
        tarnel::http::ParseSetCookie(value);
        const QByteArray headerLine = QByteArray(version2 ? "Set-Cookie2: " : "Set-Cookie: ") + value;
        const auto header = tarnel::http::ParseHeaderLine(headerLine);
        if (header)
            head.headers.append(*header);
    }

    CookieStore store;
    const qint64 now = 1'700'000'000;
    for (const WireRequest& request : rawRequests)
        store.takeAnswer(request, head, now);
    store.removeExpired(now + 1);
    for (const WireRequest& request : rawRequests)
        requireNoControl(store.cookieHeaderFor(request));
}

// ---------------------------------------------------------------------------------
// Cookies written from chosen parts, and what each part means.

constexpr qint64 Start = 1'700'000'000; // the clock at the start, seconds since the epoch
constexpr qint64 HundredYears = 100LL * 365 * 24 * 3600; // no cookie lives longer

// One attribute as written, with its meaning.
struct Attribute {
    QByteArray key; // the name in lower case: "domain", "path", "max-age", "expires", "secure", "port", ...
    bool hasValue = false; // written with "="
    QByteArray value; // without quotes
    std::optional<qint64> number; // max-age: the seconds, when the value is a number
    std::optional<qint64> time; // expires: the date's time, when the value is a date
    QList<int> ports; // port: the numbers of the list
};

struct WrittenCookie {
    bool named = false; // written as NAME=VALUE with a name; anything else is no cookie
    QByteArray name;
    QByteArray value; // as written, quotes included
    std::vector<Attribute> attributes; // in order
    QByteArray text; // the cookie in the header value
};

struct WrittenHeader {
    bool version2 = false; // Set-Cookie2
    std::vector<WrittenCookie> cookies; // in order
};

struct Request {
    WireRequest wire;
};

QByteArray anyCase(FuzzedDataProvider& in, QByteArray text)
{
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return text;
    case 1:
        return text.toLower();
    default:
        return text.toUpper();
    }
}

// A date as servers write it in Expires.
QByteArray httpDate(FuzzedDataProvider& in, qint64 time)
{
    static const char* const days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const longDays[]
        = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const time_t seconds = static_cast<time_t>(time);
    tm parts {};
    gmtime_r(&seconds, &parts);
    const auto two = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    const QByteArray clock = two(parts.tm_hour) + ':' + two(parts.tm_min) + ':' + two(parts.tm_sec) + " GMT";
    const QByteArray year = QByteArray::number(parts.tm_year + 1900);
    if (in.ConsumeBool())
        return QByteArray(days[parts.tm_wday]) + ", " + two(parts.tm_mday) + ' ' + months[parts.tm_mon] + ' ' + year
            + ' ' + clock;
    return QByteArray(longDays[parts.tm_wday]) + ", " + two(parts.tm_mday) + '-' + months[parts.tm_mon] + '-' + year
        + ' ' + clock;
}

Attribute writeAttribute(FuzzedDataProvider& in, const Request& request, qint64 now)
{
    Attribute attribute;
    switch (in.ConsumeIntegralInRange(0, 11)) {
    case 0:
    case 1:
    case 2: {
        attribute.key = "domain";
        static const char* const domains[] = { "example.com", ".example.com", "www.example.com", ".www.example.com",
            "EXAMPLE.COM", ".com", "com", "b.example.com", "example.com.", "127.0.0.1", ".127.0.0.1", "0.0.1",
            "localhost", ".localhost", "ample.com", "example.org", ".", "", "a.b.example.com", "..example.com" };
        attribute.value = in.ConsumeIntegralInRange(0, 3) != 0
            ? QByteArray(in.PickValueInArray(domains))
            : MapInto(in.ConsumeRandomLengthString(16), "abcelmopxw.");
        break;
    }
    case 3:
    case 4: {
        attribute.key = "path";
        static const char* const paths[] = { "/", "/a", "/a/", "/a/b", "/ab", "/A", "/x", "/a/b/c/d", "" };
        attribute.value = in.ConsumeBool() ? QByteArray(in.PickValueInArray(paths))
                                           : MapInto(in.ConsumeRandomLengthString(8), "/abx");
        break;
    }
    case 5:
    case 6:
        attribute.key = "max-age";
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            attribute.number = in.ConsumeIntegralInRange<qint64>(-10, 10);
            break;
        case 1:
            attribute.number = in.ConsumeIntegralInRange<qint64>(-10'000'000'000LL, 10'000'000'000LL);
            break;
        case 2:
            attribute.value = "soon";
            break;
        default:
            attribute.value = "99999999999999999999999"; // no number a clock can hold
            break;
        }
        if (attribute.number)
            attribute.value = QByteArray::number(*attribute.number);
        break;
    case 7:
    case 8:
        attribute.key = "expires";
        if (in.ConsumeIntegralInRange(0, 5) == 0) {
            attribute.value = "never-ever";
        } else {
            attribute.time = now + in.ConsumeIntegralInRange<qint64>(-1'000'000'000LL, 5'000'000'000LL);
            attribute.value = httpDate(in, *attribute.time);
        }
        break;
    case 9:
        attribute.key = "secure";
        break;
    case 10:
        // Port: bare, it names the request's port; else the list, as attributeText writes it.
        attribute.key = "port";
        attribute.hasValue = in.ConsumeIntegralInRange(0, 5) != 0;
        if (!attribute.hasValue) {
            attribute.ports = { request.wire.port };
            return attribute;
        }
        attribute.ports = in.PickValueInArray<QList<int>>({ { 80 }, { 80, 8080 }, { 8080, 81 }, { 81 }, {} });
        return attribute;
    default: {
        static const char* const others[] = { "comment", "version", "discard", "httponly", "commenturl" };
        attribute.key = in.PickValueInArray(others);
        attribute.value = MapInto(in.ConsumeRandomLengthString(6), "abc01");
        break;
    }
    }
    attribute.hasValue = attribute.key != "secure" ? in.ConsumeIntegralInRange(0, 7) != 0 : in.ConsumeBool();
    if (!attribute.hasValue) {
        attribute.value.clear();
        attribute.number.reset();
        attribute.time.reset();
    }
    return attribute;
}

// The attribute's text in a header: "; Name=value", blanks and case as chosen.
QByteArray attributeText(FuzzedDataProvider& in, const Attribute& attribute)
{
    static const QList<std::pair<QByteArray, QByteArray>> names
        = { { "domain", "Domain" }, { "path", "Path" }, { "max-age", "Max-Age" }, { "expires", "Expires" },
              { "secure", "Secure" }, { "port", "Port" }, { "comment", "Comment" }, { "version", "Version" },
              { "discard", "Discard" }, { "httponly", "HttpOnly" }, { "commenturl", "CommentURL" } };
    QByteArray name;
    for (const auto& [key, shown] : names) {
        if (key == attribute.key)
            name = anyCase(in, shown);
    }
    QByteArray text = ';' + Blanks(in) + name;
    if (!attribute.hasValue)
        return text + Blanks(in);
    QByteArray value = attribute.value;
    if (attribute.key == "port") {
        // The list as chosen; a list of several numbers must be quoted, its comma would
        // start the next cookie.
        if (attribute.ports == QList<int> { 80 })
            value = "80";
        else if (attribute.ports == QList<int> { 80, 8080 })
            value = "\"80,8080\"";
        else if (attribute.ports == QList<int> { 8080, 81 })
            value = "\"8080, 81\"";
        else if (attribute.ports == QList<int> { 81 })
            value = "\"x,81\"";
        else
            value = "\"\"";
    } else if ((attribute.key == "domain" || attribute.key == "path") && !value.isEmpty() && in.ConsumeBool()) {
        value = '"' + value + '"'; // an attribute's quotes are not part of its value
    }
    return text + Blanks(in) + '=' + Blanks(in) + value + Blanks(in);
}

WrittenCookie writeCookie(FuzzedDataProvider& in, const Request& request, qint64 now)
{
    WrittenCookie cookie;
    static const char* const names[] = { "a", "b", "c", "SID", "$Path", "$v", "id", "x y" };
    cookie.name = in.ConsumeBool() ? QByteArray(in.PickValueInArray(names))
                                   : TrimBlanks(MapInto(in.ConsumeRandomLengthString(5), "abcAB01_$-.\x01\x7F "));
    cookie.named = !cookie.name.isEmpty() && in.ConsumeIntegralInRange(0, 15) != 0;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: {
        // Quoted: separators and escaped quotes inside stay part of the value.
        static const char* const pieces[] = { "a", ";", ",", " ", "\\\"", "=" };
        QByteArray inner;
        const int count = in.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < count; ++i)
            inner += in.PickValueInArray(pieces);
        cookie.value = '"' + inner + '"';
        break;
    }
    case 1:
        cookie.value = {};
        break;
    default:
        cookie.value = TrimBlanks(MapInto(in.ConsumeRandomLengthString(8), "abcXYZ019/.:$=-_ \t\x01\x7F"));
        break;
    }
    if (cookie.value.startsWith('"') && cookie.value.size() == 1)
        cookie.value.clear();
    if (cookie.named)
        cookie.text = Blanks(in) + cookie.name + Blanks(in) + '=' + Blanks(in) + cookie.value + Blanks(in);
    else
        cookie.text = cookie.name + Blanks(in);
    const int attributes = in.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < attributes; ++i) {
        Attribute attribute = writeAttribute(in, request, now);
        cookie.text += attributeText(in, attribute);
        cookie.attributes.push_back(std::move(attribute));
    }
    return cookie;
}

// ---------------------------------------------------------------------------------
// The model: the cookie rules written out plainly.

struct ModelCookie {
    QByteArray name;
    QByteArray value;
    QByteArray domain; // with its leading dot
    QByteArray path;
    std::optional<qint64> expiresAt;
    bool secure = false;
    std::optional<QList<int>> ports; // none: any port
};

bool isAddress(const QByteArray& host)
{
    for (const char c : host) {
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    }
    return !host.isEmpty();
}

bool hasControl(const QByteArray& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// The last attribute of that name, as a cookie's attributes count.
const Attribute* lastAttribute(const WrittenCookie& cookie, QByteArrayView key)
{
    const Attribute* found = nullptr;
    for (const Attribute& attribute : cookie.attributes) {
        if (attribute.key == key)
            found = &attribute;
    }
    return found;
}

class Model {
public:
    void take(const Request& request, const std::vector<WrittenHeader>& headers, qint64 now)
    {
        // A Set-Cookie cookie gives way to a Set-Cookie2 cookie of its name in the same answer.
        QList<QByteArray> newerNames;
        for (const WrittenHeader& header : headers) {
            for (const WrittenCookie& cookie : header.cookies) {
                if (header.version2 && cookie.named)
                    newerNames.append(cookie.name);
            }
        }
        for (const WrittenHeader& header : headers) {
            for (const WrittenCookie& cookie : header.cookies) {
                if (!header.version2 && cookie.named && !newerNames.contains(cookie.name))
                    takeCookie(request, cookie, false, now);
            }
        }
        for (const WrittenHeader& header : headers) {
            for (const WrittenCookie& cookie : header.cookies) {
                if (header.version2 && cookie.named)
                    takeCookie(request, cookie, true, now);
            }
        }
    }

    void removeExpired(qint64 now)
    {
        std::vector<ModelCookie> kept;
        for (const ModelCookie& cookie : cookies_) {
            if (!cookie.expiresAt || *cookie.expiresAt > now)
                kept.push_back(cookie);
        }
        cookies_ = kept;
    }

    QByteArray headerFor(const Request& request) const
    {
        const QByteArray host = request.wire.host.toLower();
        std::vector<ModelCookie> sent;
        for (const ModelCookie& cookie : cookies_) {
            const QByteArray below = cookie.domain; // ".example.com" covers "example.com" and "x.example.com"
            const bool domainFits = host == below.mid(1) || host.endsWith(below);
            const bool pathFits = request.wire.path.startsWith(cookie.path);
            const bool portFits = !cookie.ports || cookie.ports->contains(request.wire.port);
            if (domainFits && pathFits && portFits && !cookie.secure && !cookie.value.isEmpty())
                sent.push_back(cookie);
        }
        // Longer paths first; among equal ones the older cookie first.
        QByteArray header;
        for (qsizetype length = 1000; length >= 0; --length) {
            for (const ModelCookie& cookie : sent) {
                if (cookie.path.size() != length)
                    continue;
                if (!header.isEmpty())
                    header += "; ";
                header += cookie.name + '=' + cookie.value;
            }
        }
        return header;
    }

    qsizetype size() const { return static_cast<qsizetype>(cookies_.size()); }

private:
    void takeCookie(const Request& request, const WrittenCookie& written, bool version2, qint64 now)
    {
        if (written.name.startsWith('$') || hasControl(written.name) || hasControl(written.value))
            return;
        ModelCookie cookie { written.name, written.value, {}, {}, {}, false, {} };
        const QByteArray host = request.wire.host.toLower();

        // The domain: the host when none is named; else a domain the host lies in, one
        // label below it at most, and never a top-level one. An address only names itself.
        const Attribute* domain = lastAttribute(written, "domain");
        if (domain == nullptr || domain->value.isEmpty()) {
            cookie.domain = '.' + host;
        } else {
            QByteArray named = domain->value.toLower();
            if (named.startsWith('.'))
                named.remove(0, 1);
            if (isAddress(host)) {
                if (named != host)
                    return;
                cookie.domain = '.' + host;
            } else {
                if (!named.contains('.') || named.endsWith('.'))
                    return;
                if (host != named) {
                    if (!host.endsWith(QByteArray('.' + named)))
                        return;
                    const QByteArray label = host.left(host.size() - named.size() - 1);
                    if (label.contains('.'))
                        return;
                }
                cookie.domain = '.' + named;
            }
        }

        // The path: the request's folder without its last '/' unless one is named; a named
        // one must begin the request's path.
        const Attribute* path = lastAttribute(written, "path");
        if (path != nullptr && path->hasValue) {
            if (!request.wire.path.startsWith(path->value))
                return;
            cookie.path = path->value;
        } else {
            const qsizetype slash = request.wire.path.lastIndexOf('/');
            cookie.path = slash > 0 ? request.wire.path.left(slash) : QByteArray();
        }

        const Attribute* maxAge = lastAttribute(written, "max-age");
        const Attribute* expires = lastAttribute(written, "expires");
        if (maxAge != nullptr && maxAge->number)
            cookie.expiresAt = now + std::clamp<qint64>(*maxAge->number, 0, HundredYears);
        else if (expires != nullptr && expires->time)
            cookie.expiresAt = std::min(*expires->time, now + HundredYears);

        cookie.secure = lastAttribute(written, "secure") != nullptr;

        if (version2) {
            if (const Attribute* port = lastAttribute(written, "port")) {
                if (!port->ports.contains(request.wire.port))
                    return;
                cookie.ports = port->ports;
            }
        }

        for (ModelCookie& stored : cookies_) {
            if (stored.domain == cookie.domain && stored.name == cookie.name) {
                stored = cookie; // takes the place of the old one
                return;
            }
        }
        if (cookies_.size() == CookieStore::MaxCookies)
            cookies_.erase(cookies_.begin());
        cookies_.push_back(cookie);
    }

    std::vector<ModelCookie> cookies_; // oldest first
};

// A request; often to the host of the answer before, so that its cookies can come back.
Request pickRequest(FuzzedDataProvider& in, const std::optional<Request>& before = {})
{
    static const char* const hosts[] = { "www.example.com", "example.com", "a.b.example.com", "WWW.Example.COM",
        "example.org", "127.0.0.1", "localhost", "sub.www.example.com" };
    static const char* const paths[] = { "/", "/a", "/a/", "/a/b", "/a/b/c", "/ab", "/A/b", "/x/y" };
    static constexpr int ports[] = { 80, 8080, 81 };
    const QByteArray path = in.PickValueInArray(paths);
    const QByteArray target = path + (in.ConsumeBool() ? "?q=1/2" : "");
    if (before && in.ConsumeBool())
        return Request { WireRequest { before->wire.host, in.PickValueInArray(ports), false, target, path } };
    return Request { WireRequest { in.PickValueInArray(hosts), in.PickValueInArray(ports), false, target, path } };
}

QString shownStore(const CookieStore& store)
{
    QString text;
    for (const auto& cookie : store.cookies())
        text += QString::fromLatin1(cookie.name + '=' + cookie.value + " (" + cookie.domain + ' ' + cookie.path + ") ");
    return text;
}

void checkAgainstModel(FuzzedDataProvider& in)
{
    CookieStore store;
    Model model;
    qint64 now = Start;
    QString story; // what happened, for the report of a difference
    int fillings = 0; // answers that fill the store; each costs a lot of time
    std::optional<Request> lastAnswered; // the request of the last answer
    while (in.remaining_bytes() > 0) {
        int event = in.ConsumeIntegralInRange(0, 15);
        if (event == 2 && ++fillings > 2)
            event = 3;
        switch (event) {
        case 0:
        case 1: { // time passes
            now += in.ConsumeBool() ? in.ConsumeIntegralInRange<qint64>(0, 100)
                                    : in.ConsumeIntegralInRange<qint64>(0, HundredYears);
            story += QStringLiteral("[time %1] ").arg(now - Start);
            break;
        }
        case 2: { // an answer with many cookies, so that the store fills
            const Request request = pickRequest(in);
            const int count = in.ConsumeIntegralInRange(0, 3) != 0 ? in.ConsumeIntegralInRange(1, 20)
                                                                   : in.ConsumeIntegralInRange(290, 310);
            const QByteArray prefix = in.PickValueInArray({ "m", "n" });
            AnswerHead head { 200, {} };
            std::vector<WrittenHeader> headers;
            for (int i = 0; i < count; ++i) {
                WrittenCookie cookie;
                cookie.named = true;
                cookie.name = prefix + QByteArray::number(i);
                cookie.value = "v";
                headers.push_back({ false, { cookie } });
                head.headers.append({ "Set-Cookie", cookie.name + "=v" });
            }
            store.takeAnswer(request.wire, head, now);
            model.take(request, headers, now);
            story += QStringLiteral("[%1 cookies %2… from %3%4] ")
                         .arg(count)
                         .arg(QString::fromLatin1(prefix), QString::fromLatin1(request.wire.host),
                             QString::fromLatin1(request.wire.target));
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: { // an answer
            const Request request = pickRequest(in, lastAnswered);
            AnswerHead head { in.PickValueInArray({ 200, 302, 404 }), {} };
            std::vector<WrittenHeader> headers;
            const int count = in.ConsumeIntegralInRange(1, 4);
            story += QStringLiteral("[answer to %1:%2%3: ")
                         .arg(QString::fromLatin1(request.wire.host))
                         .arg(request.wire.port)
                         .arg(QString::fromLatin1(request.wire.target));
            for (int i = 0; i < count; ++i) {
                if (in.ConsumeIntegralInRange(0, 9) == 0) {
                    head.headers.append({ QByteArray("X-Set-Cookie"), QByteArray("other=1") }); // no cookie header
                    continue;
                }
                WrittenHeader header;
                header.version2 = in.ConsumeBool();
                QByteArray value;
                const int cookies = in.ConsumeIntegralInRange(1, 3);
                for (int j = 0; j < cookies; ++j) {
                    header.cookies.push_back(writeCookie(in, request, now));
                    value += (j == 0 ? QByteArray() : ',' + Blanks(in)) + header.cookies.back().text;
                }
                const QByteArray name = anyCase(in, header.version2 ? "Set-Cookie2" : "Set-Cookie");
                head.headers.append({ name, TrimBlanks(value) });
                story += QString::fromLatin1(name + ": " + TrimBlanks(value)) + u" | ";
                headers.push_back(std::move(header));
            }
            story += u"] ";
            store.takeAnswer(request.wire, head, now);
            model.take(request, headers, now);
            lastAnswered = request;
            break;
        }
        default: { // a request: expired cookies go first, as the client does before each one
            const Request request = pickRequest(in, lastAnswered);
            store.removeExpired(now);
            model.removeExpired(now);
            const QByteArray sent = store.cookieHeaderFor(request.wire);
            const QByteArray expected = model.headerFor(request);
            story += QStringLiteral("[request %1:%2%3 sends %4] ")
                         .arg(QString::fromLatin1(request.wire.host))
                         .arg(request.wire.port)
                         .arg(QString::fromLatin1(request.wire.target), QString::fromLatin1(sent));
            FuzzRequire(sent == expected, "a request carries the cookies the rules give it, in their order",
                QString::fromLatin1(expected) + u" expected, after " + story.right(3000) + u" store: "
                    + shownStore(store).left(2000));
            FuzzRequire(static_cast<qsizetype>(store.cookies().size()) == model.size(),
                "the store holds as many cookies as the rules keep", story.right(3000));
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkRawLines(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    FuzzedDataProvider in(data, size);
    checkAgainstModel(in);
    return 0;
}
