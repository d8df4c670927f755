// Two checks of the HTTP client's answer collector.
//
// Raw: feeds the bytes to the collector the way libcurl does (head lines one at a time,
// then the body in pieces) and reads the head and the body text as the client does.
//
// Round trip: builds an answer from the input (interim 1xx heads, a status, header
// lines, some folded, and a body sent with Content-Length, chunked with chosen chunk
// sizes, extensions and trailers, or up to the end of the connection), sends it through
// libcurl over a socket pair in pieces of chosen sizes, and compares what the collector
// ends up with field by field with what was built. An answer with a head line over the
// line limit, or a body over the body limit, must end with that limit's stop.

#include "FuzzCheck.h"
#include "FuzzText.h"
#include "net/http/AnswerHead.h"
#include "net/http/BodyText.h"
#include "net/http/Transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace tarnel::http;

// ---------------------------------------------------------------------------------
// Raw bytes straight into the collector.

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

void checkRawAnswer(QByteArray bytes)
{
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
            return;
        at = end;
    }
    if (!transfer.headComplete())
        return;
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
}

// ---------------------------------------------------------------------------------
// The round trip through libcurl.

// The body limit the collector gets here: low enough for an input to cross it.
constexpr qint64 BodyLimit = 24576;

// How the body of the built answer is framed.
enum class Framing { ContentLength, Chunked, UntilClose, None };

// An answer as sent, and what the collector must make of it.
struct BuiltAnswer {
    QByteArray wire; // the bytes the server sends
    int status = 0; // the final status
    QList<std::pair<QByteArray, QByteArray>> headers; // the final head's fields, folds joined, values trimmed
    QByteArray body; // the body after the framing is undone
    qsizetype longestHeadLine = 0; // of every head line up to the final empty one, without its line end
};

// The characters of a header name (RFC 9110 "tchar").
QByteArrayView tokenCharacters()
{
    return "!#$%&'*+-.^_`|~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
}

// The characters a field value or reason phrase may hold: visible ASCII, blank, tab and
// the bytes above 7F.
const QByteArray& valueCharacters()
{
    static const QByteArray characters = [] {
        QByteArray all = " \t";
        for (int c = 0x21; c <= 0xFF; ++c) {
            if (c != 0x7F)
                all += static_cast<char>(c);
        }
        return all;
    }();
    return characters;
}

class AnswerBuilder {
public:
    explicit AnswerBuilder(FuzzedDataProvider& in)
        : in_(in)
    { }

    BuiltAnswer build()
    {
        const int interimHeads = in_.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < interimHeads; ++i) {
            static constexpr int interim[] = { 100, 102, 103 };
            head(in_.PickValueInArray(interim), in_.ConsumeIntegralInRange(0, 2), Framing::None);
            line({});
        }

        static constexpr int statuses[] = { 200, 201, 202, 203, 204, 206, 226, 299, 300, 301, 302, 303, 304, 307, 308,
            400, 401, 404, 407, 429, 500, 503, 599 };
        answer_.status = in_.ConsumeBool() ? in_.PickValueInArray(statuses) : in_.ConsumeIntegralInRange(200, 599);
        // 204 and 304 have no body, whatever the head says.
        const bool bodyless = answer_.status == 204 || answer_.status == 304;
        const Framing framing = bodyless
            ? Framing::None
            : in_.PickValueInArray({ Framing::ContentLength, Framing::Chunked, Framing::UntilClose });
        if (!bodyless)
            answer_.body = body();
        head(answer_.status, in_.ConsumeIntegralInRange(0, 8), framing);
        line({});
        finalHeadDone_ = true;

        if (framing == Framing::Chunked)
            chunked();
        else
            answer_.wire += answer_.body;
        return std::move(answer_);
    }

private:
    void line(const QByteArray& text)
    {
        if (!finalHeadDone_)
            answer_.longestHeadLine = std::max(answer_.longestHeadLine, text.size());
        answer_.wire += text + (in_.ConsumeBool() ? "\n" : "\r\n");
    }

    // A status line and its header lines; the framing header goes among them.
    void head(int status, int fields, Framing framing)
    {
        const QByteArray start = "HTTP/1.1 " + QByteArray::number(status);
        const QByteArray reason = MapInto(in_.ConsumeRandomLengthString(40), valueCharacters());
        line(reason.isEmpty() && in_.ConsumeBool() ? start : start + ' ' + padded(start.size() + 1, reason));
        const bool interim = status < 200;
        if (!interim)
            answer_.headers.clear();
        const int framingAt = in_.ConsumeIntegralInRange(0, fields);
        for (int i = 0; i <= fields; ++i) {
            if (i == framingAt)
                framingHeader(framing, interim);
            if (i < fields)
                field(interim);
        }
    }

    void framingHeader(Framing framing, bool interim)
    {
        QByteArray name;
        QByteArray value;
        if (framing == Framing::ContentLength) {
            name = in_.PickValueInArray({ "Content-Length", "content-length", "CONTENT-LENGTH" });
            value = QByteArray::number(answer_.body.size());
        } else if (framing == Framing::Chunked) {
            name = in_.PickValueInArray({ "Transfer-Encoding", "transfer-encoding" });
            value = in_.PickValueInArray({ "chunked", "Chunked", "CHUNKED" });
        } else {
            return;
        }
        line(name + ':' + Blanks(in_) + value + Blanks(in_));
        if (!interim)
            answer_.headers.append({ name, value });
    }

    // A header of any name but the framing ones, its value perhaps folded over lines.
    void field(bool interim)
    {
        QByteArray name = MapInto(in_.ConsumeRandomLengthString(20), tokenCharacters());
        if (name.isEmpty())
            name = "X";
        // libcurl frames the body by these; the framing is the builder's to choose.
        const QByteArray lower = name.toLower();
        if (lower == "content-length" || lower == "transfer-encoding")
            name.prepend("X-");
        if (lower == "location" && in_.ConsumeBool())
            name = in_.PickValueInArray({ "Location", "location" });

        QList<QByteArray> parts;
        const int folds = in_.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i <= folds; ++i) {
            const QByteArray start
                = i == 0 ? QByteArray(name + ':') : QByteArray((in_.ConsumeBool() ? " " : "\t") + Blanks(in_));
            QByteArray part = MapInto(in_.ConsumeRandomLengthString(60), valueCharacters());
            part = padded(start.size(), part);
            parts.append(part);
            line(start + part);
        }
        if (interim)
            return;
        // What the collector keeps: the value's pieces without their blanks, joined by
        // one blank; a piece of only blanks adds nothing.
        QByteArray joined;
        for (const QByteArray& part : parts) {
            const QByteArray piece = TrimBlanks(part);
            if (piece.isEmpty())
                continue;
            if (!joined.isEmpty())
                joined += ' ';
            joined += piece;
        }
        answer_.headers.append({ name, joined });
    }

    // A line around the line limit, cheaply, so that short inputs reach it too: the text
    // grows by 'v's until the line is about 16384 bytes long.
    QByteArray padded(qsizetype before, QByteArray text)
    {
        if (in_.ConsumeIntegralInRange(0, 7) == 0) {
            const qsizetype length = Transfer::MaxLineBytes + in_.ConsumeIntegralInRange(-2, 2);
            text += QByteArray(std::max<qsizetype>(0, length - before - text.size()), 'v');
        }
        return text;
    }

    QByteArray body()
    {
        QByteArray bytes = QByteArray::fromStdString(in_.ConsumeBytesAsString(in_.ConsumeIntegralInRange(0, 1 << 16)));
        // Near the body limit, cheaply.
        if (in_.ConsumeIntegralInRange(0, 7) == 0) {
            const qint64 total = BodyLimit + in_.ConsumeIntegralInRange(-2, 2);
            bytes += QByteArray(std::max<qsizetype>(0, total - bytes.size()), 'b');
        }
        return bytes;
    }

    void chunked()
    {
        const QByteArray& body = answer_.body;
        for (qsizetype at = 0; at < body.size();) {
            qsizetype size = in_.ConsumeIntegralInRange<qsizetype>(0, body.size());
            if (size == 0)
                size = body.size() - at; // also when the input has run out
            size = std::min(size, body.size() - at);
            answer_.wire += chunkSize(size) + extension() + "\r\n" + body.mid(at, size) + "\r\n";
            at += size;
        }
        answer_.wire += chunkSize(0) + extension() + "\r\n";
        const int trailers = in_.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < trailers; ++i) {
            QByteArray name = MapInto(in_.ConsumeRandomLengthString(20), tokenCharacters());
            answer_.wire += (name.isEmpty() ? "T" : name) + ": "
                + MapInto(in_.ConsumeRandomLengthString(60), valueCharacters()) + "\r\n";
        }
        answer_.wire += "\r\n";
    }

    QByteArray chunkSize(qsizetype size)
    {
        QByteArray hex = QByteArray::number(size, 16);
        if (in_.ConsumeBool())
            hex = hex.toUpper();
        return QByteArray(in_.ConsumeIntegralInRange(0, 3), '0') + hex;
    }

    QByteArray extension()
    {
        QByteArray text;
        const int count = in_.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < count; ++i) {
            text += ';' + MapInto(in_.ConsumeRandomLengthString(10), tokenCharacters());
            if (in_.ConsumeBool())
                text += '=' + MapInto(in_.ConsumeRandomLengthString(10), tokenCharacters());
            else if (in_.ConsumeBool())
                text += "=\"" + MapInto(in_.ConsumeRandomLengthString(10), " abc;=,\t") + '"';
        }
        return text;
    }

    FuzzedDataProvider& in_;
    BuiltAnswer answer_;
    bool finalHeadDone_ = false; // the lines that follow count for no head line limit
};

// The listening socket the "server" of the round trip answers on: a Unix socket in the
// abstract namespace, so that no file and no TCP port is used up.
struct Listener {
    int fd = -1;
    QByteArray name; // its name, a NUL first
};

const Listener& listener()
{
    static const Listener made = [] {
        Listener listening;
        listening.name = QByteArray(1, '\0') + "tarnel-fuzz-http-" + QByteArray::number(getpid());
        listening.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::copy(listening.name.begin(), listening.name.end(), address.sun_path);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + listening.name.size());
        if (listening.fd < 0 || bind(listening.fd, reinterpret_cast<sockaddr*>(&address), length) != 0
            || listen(listening.fd, 4) != 0)
            FuzzFailure("no listening socket for the round trip");
        return listening;
    }();
    return made;
}

// Opens libcurl's socket and keeps it, so that the unread bytes on it can be counted.
curl_socket_t openClientSocket(void* kept, curlsocktype, curl_sockaddr* address)
{
    const int fd = socket(address->family, address->socktype, address->protocol);
    *static_cast<int*>(kept) = fd;
    return fd;
}

// How libcurl ended the transfer.
struct Outcome {
    CURLcode code = CURLE_OK;
    bool ended = false;
};

// Sends the answer to libcurl in pieces, each one read by libcurl before the next is
// sent, and then closes the server's end.
Outcome sendThroughLibcurl(const QByteArray& wire, FuzzedDataProvider& in, Transfer& transfer)
{
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (curl == nullptr || multi == nullptr)
        FuzzFailure("libcurl cannot be set up");
    int client = -1;
    const QByteArray abstractName = listener().name.mid(1);
    // The settings of the client that shape how an answer is read.
    curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:8080/");
    curl_easy_setopt(curl, CURLOPT_ABSTRACT_UNIX_SOCKET, abstractName.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20'000L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBodyBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &openClientSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &client);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_multi_add_handle(multi, curl);

    Outcome outcome;
    int running = 1;
    int server = -1;
    const auto drive = [&] {
        curl_multi_perform(multi, &running);
        if (server < 0)
            server = accept4(listener().fd, nullptr, nullptr, SOCK_NONBLOCK);
        char request[4096];
        while (server >= 0 && recv(server, request, sizeof request, 0) > 0) { } // the request is not looked at
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                outcome.ended = true;
                outcome.code = message->data.result;
            }
        }
    };
    const auto busy = [&] { return !outcome.ended && running != 0; };
    // Drives libcurl until it has read every byte sent so far, or has ended.
    const auto driveUntilRead = [&] {
        for (int turn = 0; turn < 100'000; ++turn) {
            drive();
            int unread = 0;
            if (!busy() || (ioctl(client, FIONREAD, &unread) == 0 && unread == 0))
                return;
        }
        FuzzFailure("libcurl leaves the answer unread");
    };

    for (int turn = 0; turn < 1000 && server < 0 && busy(); ++turn)
        drive();
    if (server < 0)
        FuzzFailure("libcurl does not connect");
    for (qsizetype at = 0; at < wire.size() && busy();) {
        qsizetype piece = in.ConsumeIntegralInRange<qsizetype>(0, 4096);
        if (piece == 0)
            piece = wire.size() - at; // also when the input has run out
        piece = std::min(piece, wire.size() - at);
        while (piece > 0 && busy()) {
            const ssize_t sent = send(server, wire.constData() + at, static_cast<size_t>(piece), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break; // libcurl has closed its end
            if (sent > 0) {
                at += sent;
                piece -= sent;
            }
            driveUntilRead();
        }
        if (piece > 0)
            break;
    }
    shutdown(server, SHUT_WR);
    for (int turn = 0; turn < 1000 && busy(); ++turn) {
        drive();
        if (busy())
            curl_multi_poll(multi, nullptr, 0, 10, nullptr);
    }
    if (!outcome.ended)
        FuzzFailure("libcurl does not end the transfer after the server closed");

    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    close(server);
    return outcome;
}

QString shownHead(const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    QString text;
    for (const auto& [name, value] : headers)
        text += QString::fromLatin1(name + ": " + value.left(80)) + u'|';
    return text;
}

void checkRoundTrip(FuzzedDataProvider& in)
{
    const BuiltAnswer built = AnswerBuilder(in).build();
    int heads = 0;
    Transfer transfer(BodyLimit, [&](const AnswerHead&) { ++heads; });
    const Outcome outcome = sendThroughLibcurl(built.wire, in, transfer);
    const QString wire = QString::fromLatin1(built.wire.left(300));

    if (built.longestHeadLine > Transfer::MaxLineBytes) {
        FuzzRequire(transfer.stop() == Transfer::Stop::LongLine && !transfer.headComplete() && heads == 0
                && outcome.code != CURLE_OK,
            "a head line over 16384 bytes stops the answer before its head is taken", wire);
        return;
    }
    FuzzRequire(transfer.stop() != Transfer::Stop::LongLine, "a head line of up to 16384 bytes is taken", wire);
    FuzzRequire(transfer.headComplete() && heads == 1, "a whole head is taken, and passed on once",
        wire + u" code " + QString::number(outcome.code));
    const AnswerHead& head = transfer.head();
    FuzzRequire(head.status == built.status, "the final status comes out as sent", wire);
    FuzzRequire(head.headers == built.headers, "the final head's fields come out as sent, folds joined by a blank",
        shownHead(head.headers) + u" instead of " + shownHead(built.headers));

    if (built.body.size() > BodyLimit) {
        FuzzRequire(transfer.stop() == Transfer::Stop::BodyTooLarge && outcome.code != CURLE_OK,
            "a body over the limit stops the answer", wire);
        return;
    }
    FuzzRequire(transfer.stop() == Transfer::Stop::None, "a body within the limit is taken", wire);
    FuzzRequire(outcome.code == CURLE_OK, "a well-formed answer ends without an error",
        wire + u" code " + QString::number(outcome.code));
    // A redirect: 300 to 399 but 304, or any status but 201 with a non-empty Location.
    bool redirect = built.status >= 300 && built.status <= 399 && built.status != 304;
    for (const auto& [name, value] : built.headers) {
        if (name.compare("location", Qt::CaseInsensitive) == 0) {
            redirect = redirect || (built.status != 201 && !value.isEmpty());
            break;
        }
    }
    const bool kept = built.status >= 200 && built.status <= 299 && !redirect;
    FuzzRequire(transfer.body() == (kept ? built.body : QByteArray()),
        "the body of a 2xx answer that is no redirect comes out as sent, any other is discarded",
        QString::fromLatin1(transfer.body().left(200)) + u" instead of " + QString::fromLatin1(built.body.left(200)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkRawAnswer(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    FuzzedDataProvider in(data, size);
    checkRoundTrip(in);
    return 0;
}
