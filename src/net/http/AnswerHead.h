#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace tarnel::http {

// The status and header lines of one answer, as they came.
struct AnswerHead {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // name and value, both trimmed

    // The value of the first header of that name (compared without regard to case).
    QByteArray value(QByteArrayView name) const;
    QList<QByteArray> values(QByteArrayView name) const;
};

// The status code of a status line such as "HTTP/1.1 200 OK".
std::optional<int> ParseStatusLine(QByteArrayView line);
// A header line "Name: value"; nothing for a line without a colon.
std::optional<std::pair<QByteArray, QByteArray>> ParseHeaderLine(QByteArrayView line);

// 300 to 399 except 304, and any status but 201 that names a Location: not followed.
bool IsRedirect(const AnswerHead& head);
// The connection stays usable unless "Connection" or "Proxy-Connection" says "close".
bool AsksToClose(const AnswerHead& head);
bool IsChunked(const AnswerHead& head);

} // namespace tarnel::http
