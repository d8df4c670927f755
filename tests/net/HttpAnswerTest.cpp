/*
 * Runs an HttpClient against a fake server on the local machine and checks how it reads answers:
 * which ones give text, which ones throw, and whether the connection lives on. A test queues the
 * answer in question and then a plain "next", and fetches twice; the second fetch proves that no
 * byte of the first answer was left over to spoil it. Answers expects both requests on one
 * connection, while BrokenAnswers covers answers after which it cannot be used again. Charsets
 * checks how the bytes of a body become text.
 */
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnel::test {
namespace {

using Then = FakeHttpServer::Then;

// Shared by Answers and BrokenAnswers, which differ in what they expect of the connection.
struct AnswerCase {
    const char* name;
    // The raw bytes to send and, where given, what the server does after them: Then::Close ends
    // the connection, Then::Endless goes on sending.
    FakeHttpServer::Reply reply;
    // An empty string is not the same as none: a 204 succeeds with empty text, while a 304 throws.
    std::optional<QString> text; // none: the fetch fails
};

class Answers : public testing::TestWithParam<AnswerCase> { };

// Every answer whose body came whole leaves the connection usable: a failing status
// has its body read and discarded, and the next request goes over the same connection.
TEST_P(Answers, GiveTheBodyOrFailAndKeepTheConnection)
{
    FakeHttpServer server;
    // Queued in the order of the two requests.
    server.push(GetParam().reply);
    server.push(FakeHttpServer::Ok("next"));
    HttpClient client;

    if (GetParam().text) {
        EXPECT_EQ(client.Get(server.address(), QStringLiteral("/a")), *GetParam().text);
    } else {
        EXPECT_THROW(client.Get(server.address(), QStringLiteral("/a")), AppError);
    }
    // A body byte left unread from the first answer would be taken for the start of this one's
    // status line.
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/b")), QStringLiteral("next"));
    EXPECT_EQ(server.connectionCount(), 1);
}

// A success needs a 2xx status and no redirect. Any Location that is not blank makes a redirect,
// even with 200, except with 201, where it only names what was created. The client follows none of
// them. 204 and 304 have no body by definition, so they end at the blank line without a
// Content-Length; waiting for the connection to close would hang here. A 100 is passed over with
// its own headers, and the answer after it counts.
INSTANTIATE_TEST_SUITE_P(Status, Answers,
    testing::Values(AnswerCase { "Ok200", FakeHttpServer::Ok("hello"), QStringLiteral("hello") },
        AnswerCase { "Accepted202", FakeHttpServer::Status("202 Accepted", {}, "later"), QStringLiteral("later") },
        AnswerCase { "NoContent204", { "HTTP/1.1 204 No Content\r\n\r\n" }, QString() },
        AnswerCase { "ContinueIsPassedOver",
            { "HTTP/1.1 100 Continue\r\nX-A: b\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi" },
            QStringLiteral("hi") },
        AnswerCase { "Http10Answer", { "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nhi" },
            QStringLiteral("hi") },
        AnswerCase { "Created201WithLocation", FakeHttpServer::Status("201 Created", "Location: /new\r\n", "made"),
            QStringLiteral("made") },
        AnswerCase {
            "Ok200WithEmptyLocation", FakeHttpServer::Status("200 OK", "Location:   \r\n", "x"), QStringLiteral("x") },
        AnswerCase { "Ok200WithLocationIsARedirect", FakeHttpServer::Status("200 OK", "Location: /elsewhere\r\n", "x"),
            std::nullopt },
        AnswerCase { "Moved301WithLocation",
            FakeHttpServer::Status("301 Moved", "Location: http://127.0.0.1/x\r\n", "gone"), std::nullopt },
        AnswerCase { "Found302WithoutLocation", FakeHttpServer::Status("302 Found", {}, "gone"), std::nullopt },
        AnswerCase { "NotModified304", { "HTTP/1.1 304 Not Modified\r\n\r\n" }, std::nullopt },
        AnswerCase { "Unauthorized401",
            FakeHttpServer::Status("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n", "no"), std::nullopt },
        AnswerCase {
            "NotFound404", FakeHttpServer::Status("404 Not Found", {}, "<html>not here</html>"), std::nullopt },
        AnswerCase {
            "ProxyAuth407", FakeHttpServer::Status("407 Proxy Authentication Required", {}, "no"), std::nullopt },
        AnswerCase { "ServerError500", FakeHttpServer::Status("500 Internal Server Error", {}, "oops"), std::nullopt }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// The longest header line allowed has 16384 bytes, without its line end: "X-Big: " takes 7 of them
// and the letters the other 16377. BrokenAnswers has the line with one byte more.
INSTANTIATE_TEST_SUITE_P(Framing, Answers,
    testing::Values(
        AnswerCase { "Chunked",
            { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n" },
            QStringLiteral("hello world") },
        AnswerCase { "ContentLengthZero", { "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n" }, QString() },
        AnswerCase { "BytesAfterContentLengthAreNotBody", { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc" },
            QStringLiteral("abc") },
        AnswerCase { "HeaderLineOf16384Bytes",
            { "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(16384 - 7, 'a') + "\r\nContent-Length: 2\r\n\r\nhi" },
            QStringLiteral("hi") }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// Fields after the last chunk are no headers: nothing in them turns the answer into a
// redirect, changes its charset or ends the connection.
FakeHttpServer::Reply ChunkedWithTrailer(const QByteArray& trailer)
{
    // The trailer must bring the line end of each of its fields; the last "\r\n" is the empty line
    // that ends the answer. The chunk has 4 bytes because "ü" takes two in UTF-8. No charset is
    // given, so they are read as Latin-1, and the text is "kÃ¼!".
    return { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nk\xC3\xBC!\r\n0\r\n" + trailer + "\r\n" };
}

// Every case expects the same text. Had the charset in the trailer been used, it would be "kü!";
// had a Location been used, the fetch would fail; had "Connection: close" been obeyed, the second
// request would need a new connection.
INSTANTIATE_TEST_SUITE_P(Trailers, Answers,
    testing::Values(AnswerCase { "Location", ChunkedWithTrailer("Location: /elsewhere\r\n"), QStringLiteral("kÃ¼!") },
        AnswerCase {
            "Charset", ChunkedWithTrailer("Content-Type: text/plain; charset=utf-8\r\n"), QStringLiteral("kÃ¼!") },
        AnswerCase { "ConnectionClose", ChunkedWithTrailer("Connection: close\r\n"), QStringLiteral("kÃ¼!") },
        AnswerCase { "Folded", ChunkedWithTrailer("X-A: b\r\n Location: /x\r\n"), QStringLiteral("kÃ¼!") }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// A line that begins with a blank or tab continues the header line before it; the joined
// value counts, without the blanks around it.
INSTANTIATE_TEST_SUITE_P(Folding, Answers,
    testing::Values(AnswerCase { "LocationOfOnlyAFoldIsEmpty",
                        FakeHttpServer::Status("200 OK", "Location:\r\n \r\n", "x"), QStringLiteral("x") },
        AnswerCase { "LocationOfOnlyTabFoldsIsEmpty",
            FakeHttpServer::Status("200 OK", "Location: \t\r\n\t\r\n  \r\n", "x"), QStringLiteral("x") },
        AnswerCase { "FoldedLocationIsARedirect",
            FakeHttpServer::Status("200 OK", "Location:\r\n   /elsewhere\r\n", "x"), std::nullopt }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// The same pair of fetches as in Answers, but with a small body limit and without the demand for a
// single connection.
class BrokenAnswers : public testing::TestWithParam<AnswerCase> { };

// Answers after which the connection cannot go on; the next request needs a new one.
TEST_P(BrokenAnswers, GiveWhatCameOrFailAndTheNextRequestStillWorks)
{
    FakeHttpServer server;
    server.push(GetParam().reply);
    server.push(FakeHttpServer::Ok("next"));
    HttpClientOptions options;
    // 65536 bytes, so that the cases on either side of the limit stay small and an endless body is
    // given up early.
    options.maxBodyBytes = 64 * 1024;
    HttpClient client(options);

    if (GetParam().text) {
        EXPECT_EQ(client.Get(server.address(), QStringLiteral("/a")), *GetParam().text);
    } else {
        EXPECT_THROW(client.Get(server.address(), QStringLiteral("/a")), AppError);
    }
    // The client has to drop the old connection by itself. Some of these answers leave it open
    // with unread bytes in it, which would otherwise be read as this answer.
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/b")), QStringLiteral("next"));
    EXPECT_EQ(server.requests().size(), 2); // nothing was sent twice
}

// A body with a Content-Length that ends early is used as far as it came, but a chunked one fails:
// without the last chunk it is not complete. The limits are exact: a body of 65536 bytes passes
// and one of 65537 fails, and a header line of 16385 bytes is one too many. The line limit holds
// for the status line too. The body limit also ends bodies that never end, whether plain, chunked
// or sent with an error status, whose text is only thrown away.
INSTANTIATE_TEST_SUITE_P(Framing, BrokenAnswers,
    testing::Values(
        AnswerCase { "UntilClose", { "HTTP/1.1 200 OK\r\n\r\nall of it", Then::Close }, QStringLiteral("all of it") },
        AnswerCase { "ContentLengthCutShortIsUsedAsFarAsItCame",
            { "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", Then::Close }, QStringLiteral("partial") },
        AnswerCase { "ChunkedCutShortFails",
            { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n wo", Then::Close },
            std::nullopt },
        AnswerCase { "ChunkedWithoutLastChunkFails",
            { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", Then::Close }, std::nullopt },
        AnswerCase { "CutShortErrorBodyStillFails",
            { "HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\nnot", Then::Close }, std::nullopt },
        AnswerCase { "HeaderLineOf20000Bytes",
            { "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(20000, 'a') + "\r\nContent-Length: 2\r\n\r\nhi" },
            std::nullopt },
        AnswerCase { "HeaderLineOf16385Bytes",
            { "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(16385 - 7, 'a') + "\r\nContent-Length: 2\r\n\r\nhi" },
            std::nullopt },
        AnswerCase {
            "StatusLineOver16384Bytes", { "HTTP/1.1 200 " + QByteArray(16400, 'O') + "\r\n\r\n" }, std::nullopt },
        AnswerCase { "NoStatusLine", { "just some text\r\n\r\n", Then::Close }, std::nullopt },
        AnswerCase { "NothingAtAll", { QByteArray(), Then::Close }, std::nullopt },
        AnswerCase { "BodyAtTheLimit",
            { "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\n" + QByteArray(64 * 1024, 'b') },
            QString(64 * 1024, u'b') },
        AnswerCase { "BodyOverTheLimit",
            { "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n" + QByteArray(64 * 1024 + 1, 'b') }, std::nullopt },
        AnswerCase { "EndlessBody", { "HTTP/1.1 200 OK\r\n\r\n", Then::Endless }, std::nullopt },
        AnswerCase { "EndlessChunkedBody",
            { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n", Then::Endless }, std::nullopt },
        AnswerCase { "EndlessBodyOfAnErrorStatus", { "HTTP/1.1 500 Oops\r\n\r\n", Then::Endless }, std::nullopt }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

// The expected text shows which charset was used, as the same bytes read differently in each.
struct CharsetCase {
    const char* name;
    // The whole line with its line end, because some cases fold it over several lines.
    QByteArray contentTypeLine; // empty: no Content-Type header
    // Raw bytes. Where a hex escape is followed by "che", the literal is split in two: C++ would
    // otherwise take the "c" as a further digit of the escape.
    QByteArray body;
    QString text;
};

class Charsets : public testing::TestWithParam<CharsetCase> { };

// All of these must succeed: an unknown, empty or missing charset falls back to Latin-1 and never
// fails the fetch.
TEST_P(Charsets, DecodeTheBodyByTheNamedCharset)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Status("200 OK", GetParam().contentTypeLine, GetParam().body));
    HttpClient client;
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/")), GetParam().text);
}

// The byte 0x80 tells near relatives apart: it is "€" in windows-1252 and the control character
// U+0080 in Latin-1. In the same way 0xA4 is "€" only in ISO-8859-15. Charset names count in any
// case, with or without quotes, and by their aliases. Folded headers are joined first, so the
// charset may stand on a later line than the "charset=" before it.
INSTANTIATE_TEST_SUITE_P(Names, Charsets,
    testing::Values(CharsetCase { "Utf8", "Content-Type: text/xml; charset=UTF-8\r\n",
                        "k\xC3\xBC"
                        "che \xE2\x82\xAC",
                        QStringLiteral("küche €") },
        CharsetCase { "Utf8LowerCaseNoBlank", "Content-Type: application/json;charset=utf-8\r\n", "\xC3\x9F",
            QStringLiteral("ß") },
        CharsetCase { "Windows1252", "Content-Type: text/html; charset=windows-1252\r\n",
            "\x80 k\xFC"
            "che \x93x\x94",
            QStringLiteral("€ küche \u201Cx\u201D") },
        CharsetCase { "Windows1252QuotedUpperCase", "Content-Type: text/html; charset=\"WINDOWS-1252\"\r\n", "\x80",
            QStringLiteral("€") },
        CharsetCase {
            "Latin1Alias", "Content-Type: text/plain; Charset=csISOLatin1\r\n", "\xE4\x80", QStringLiteral("ä\u0080") },
        CharsetCase { "Latin9", "Content-Type: text/plain; charset=ISO-8859-15\r\n", "\xA4", QStringLiteral("€") },
        CharsetCase { "UnknownIsLatin1", "Content-Type: text/plain; charset=x-no-such-charset\r\n", "\x80\xFC",
            QStringLiteral("\u0080ü") },
        CharsetCase { "EmptyIsLatin1", "Content-Type: text/plain; charset=\r\n", "\xFC", QStringLiteral("ü") },
        CharsetCase { "NoCharsetIsLatin1", "Content-Type: text/html\r\n", "k\xC3\xBC", QStringLiteral("kÃ¼") },
        CharsetCase { "NoContentTypeIsLatin1", {}, "\xE4", QStringLiteral("ä") },
        CharsetCase { "FoldedBeforeTheParameter", "Content-Type: text/plain;\r\n\tcharset=utf-8\r\n", "\xC3\x9F",
            QStringLiteral("ß") },
        CharsetCase { "FoldedValue", "Content-Type:\r\n text/plain; charset=\r\n  \"utf-8\"\r\n \r\n", "\xC3\x9F",
            QStringLiteral("ß") }),
    [](const testing::TestParamInfo<CharsetCase>& param) { return param.param.name; });

} // namespace
} // namespace tarnel::test
