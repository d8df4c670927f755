// Takes every input line as the value of a Set-Cookie header (Set-Cookie2 when the line
// starts with '2') of an answer, then builds the Cookie header for later requests: it
// must never carry a control character, which would let a server add header lines of
// its own to every request.

#include "FuzzCheck.h"
#include "net/http/AnswerHead.h"
#include "net/http/CookieStore.h"
#include "net/http/SetCookieParser.h"

#include <cstddef>
#include <cstdint>

namespace {

using tarnel::http::WireRequest;

const WireRequest requests[] = {
    { "www.example.com", 80, "/a/b/c?q=1", "/a/b/c" },
    { "example.com", 80, "/", "/" },
    { "www.example.com", 8080, "/a/", "/a/" },
    { "127.0.0.1", 80, "/x", "/x" },
};

void requireNoControl(const QByteArray& header)
{
    for (const char c : header) {
        const auto u = static_cast<unsigned char>(c);
        FuzzRequire(u >= 0x20 && u != 0x7F, "the Cookie header holds no control character (below 0x20, 0x7F)",
            QString::fromLatin1(header));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // libcurl hands over one header line at a time, cut at LF only.
    tarnel::http::AnswerHead head { 200, {} };
    for (const QByteArray& line : bytes.split('\n')) {
        const bool version2 = line.startsWith('2');
        const QByteArray value = version2 ? line.mid(1) : line;
        tarnel::http::ParseSetCookie(value);
        const QByteArray headerLine = QByteArray(version2 ? "Set-Cookie2: " : "Set-Cookie: ") + value;
        const auto header = tarnel::http::ParseHeaderLine(headerLine);
        if (header)
            head.headers.append(*header);
    }

    tarnel::http::CookieStore store;
    const qint64 now = 1'700'000'000;
    for (const WireRequest& request : requests)
        store.takeAnswer(request, head, now);
    store.removeExpired(now + 1);
    for (const WireRequest& request : requests)
        requireNoControl(store.cookieHeaderFor(request));
    return 0;
}
