// Feeds the bytes to the HTTP client's answer collector the way libcurl does (head
// lines one at a time, then the body in pieces) and reads the head and the body text
// as the client does.

#include "FuzzCheck.h"
#include "net/http/AnswerHead.h"
#include "net/http/BodyText.h"
#include "net/http/Transfer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tarnel::http;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void checkHead(const AnswerHead& head)
{
    for (const auto& [name, value] : head.headers) {
        const QString shown = QString::fromLatin1(QByteArray(name + ": " + value));
        FuzzRequire(!name.contains(':'), "a header name holds no colon", shown);
        FuzzRequire(!name.contains('\n') && !value.contains('\n'), "a header holds no line feed", shown);
        FuzzRequire(
            name.isEmpty() || (!isBlank(name.front()) && !isBlank(name.back())), "a header name is trimmed", shown);
        FuzzRequire(
            value.isEmpty() || (!isBlank(value.front()) && !isBlank(value.back())), "a header value is trimmed", shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int heads = 0;
    Transfer transfer(1 << 20, [&](const AnswerHead& head) {
        ++heads;
        checkHead(head);
    });

    qsizetype at = 0;
    while (at < bytes.size() && !transfer.headComplete()) {
        qsizetype end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        if (Transfer::OnHeaderLine(bytes.data() + at, 1, static_cast<size_t>(end - at), &transfer) == 0)
            return 0;
        at = end;
    }
    if (!transfer.headComplete())
        return 0;
    FuzzRequire(heads == 1, "the head is passed on once, when it is complete");
    const AnswerHead& head = transfer.head();
    FuzzRequire(head.status >= 200 && head.status <= 999, "a complete head has a final status");
    checkHead(head);

    // The body in pieces of growing size, as the network delivers it.
    const QByteArray body = bytes.mid(at);
    for (qsizetype piece = 1, from = 0; from < body.size(); from += piece, piece *= 3) {
        const qsizetype take = std::min(piece, body.size() - from);
        const size_t taken = Transfer::OnBodyBytes(bytes.data() + at + from, 1, static_cast<size_t>(take), &transfer);
        FuzzRequire(taken == static_cast<size_t>(take), "a body within the limit is taken whole");
    }
    transfer.rethrowIfFailed();
    const bool kept = head.status >= 200 && head.status <= 299 && !IsRedirect(head);
    FuzzRequire(transfer.body() == (kept ? body : QByteArray()),
        "the body of a 2xx answer that is no redirect is kept byte for byte, any other discarded");

    AsksToClose(head);
    IsChunked(head);
    const QByteArray contentType = head.value("Content-Type");
    const QByteArray charset = CharsetOf(contentType);
    FuzzRequire(charset.isEmpty() || (!isBlank(charset.front()) && !isBlank(charset.back())),
        "a charset name is trimmed", QString::fromLatin1(contentType));
    const QString text = DecodeBody(transfer.body(), contentType);
    FuzzRequire(!charset.isEmpty() || text.size() == transfer.body().size(),
        "a body without a charset is read as ISO-8859-1, one character a byte", QString::fromLatin1(contentType));
    return 0;
}
