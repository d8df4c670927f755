/*
 * Turns single lines of an HTTP answer into a status or a name and value pair, and answers
 * questions about the head put together from them. Names compare without regard to case. The
 * checks at the end look headers up through value(), so of a repeated header only the first counts
 * there.
 */
#include "net/http/AnswerHead.h"

namespace tarnel::http {

namespace {

bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QByteArray AnswerHead::value(QByteArrayView name) const
{
    for (const auto& [headerName, headerValue] : headers) {
        if (SameName(headerName, name))
            return headerValue;
    }
    return {};
}

QList<QByteArray> AnswerHead::values(QByteArrayView name) const
{
    QList<QByteArray> found;
    for (const auto& [headerName, headerValue] : headers) {
        if (SameName(headerName, name))
            found.append(headerValue);
    }
    return found;
}

std::optional<int> ParseStatusLine(QByteArrayView line)
{
    if (!line.startsWith("HTTP/"))
        return std::nullopt;
    const qsizetype blank = line.indexOf(' ');
    // Three digits must follow the blank: in "HTTP/2 200" it is at 6, and the size of 10 is just
    // enough.
    if (blank < 0 || line.size() < blank + 4)
        return std::nullopt;
    int status = 0;
    for (qsizetype i = blank + 1; i < blank + 4; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        status = status * 10 + (c - '0');
    }
    // The reason may be missing, but a fourth digit, as in "HTTP/1.1 2000", is refused.
    if (line.size() > blank + 4 && line[blank + 4] != ' ')
        return std::nullopt;
    return status;
}

std::optional<std::pair<QByteArray, QByteArray>> ParseHeaderLine(QByteArrayView line)
{
    // Only the first colon splits, so the value may hold more of them.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return std::nullopt;
    return std::pair { line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray() };
}

bool IsRedirect(const AnswerHead& head)
{
    if (head.status >= 300 && head.status <= 399 && head.status != 304)
        return true;
    // With 201 a Location names what was created, not where to go on.
    return head.status != 201 && !head.value("Location").isEmpty();
}

bool AsksToClose(const AnswerHead& head)
{
    return SameName(head.value("Connection"), "close") || SameName(head.value("Proxy-Connection"), "close");
}

bool IsChunked(const AnswerHead& head)
{
    return head.value("Transfer-Encoding").toLower().contains("chunked");
}

} // namespace tarnel::http
