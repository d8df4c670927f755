// Suggestion answers that a server compressed although the request asked for
// "identity": unpacked before they are read, or failed with a German reason, and the
// request itself always the same.

#include "net/FetchFailure.h"
#include "net/HttpClient.h"
#include "support/Compressed.h"
#include "support/FakeHttpServer.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <optional>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = FetchFailure::Kind;
using Then = FakeHttpServer::Then;

// Every byte of a request, compared as a whole: a header added, dropped, moved or spelled
// differently fails the tests. The Host line has no port, although the fake server listens on one
// that is not the default.
const QByteArray request = "GET /complete/search?q=kaffee HTTP/1.1\r\n"
                           "Host: 127.0.0.1\r\n"
                           "Accept: text/html, */*\r\n"
                           "Accept-Encoding: identity\r\n"
                           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                           "\r\n";
// Also part of the request line above; the two have to change together.
const QString target = u"/complete/search?q=kaffee"_s;
// The "ü" is there to show a wrong charset: plain ASCII would read the same in UTF-8 and Latin-1.
const QByteArray suggestions = "kaffee maschine\r\nkaffee bohnen\r\nkaffee für zwei\r\n";

struct UnpackCase {
    const char* name;
    // The complete answer, status line and headers included, not just the packed body.
    QByteArray answer;
};

class Unpacked : public testing::TestWithParam<UnpackCase> { };

// Different packings of one text, so all cases expect the same result.
TEST_P(Unpacked, TheAnswerIsReadAsTextAndTheRequestStaysAsItWas)
{
    FakeHttpServer server;
    server.push({ GetParam().answer });
    server.push(FakeHttpServer::Ok("weiter"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.address(), target), QString::fromUtf8(suggestions));
    // The connection stays usable for the next request.
    EXPECT_EQ(client.Get(server.address(), target), u"weiter"_s);
    // Both requests are the same: having met a compressed answer does not change what the client
    // asks for next.
    EXPECT_EQ(server.requests(), (QList<QByteArray> { request, request }));
    EXPECT_EQ(server.connectionCount(), 1);
}

// gzip has two names, and names count in any case, as "Deflate" shows. "deflate" stands for two
// formats in practice, with zlib's frame around the data or without it, and both must unpack.
// Packed data may also come in chunks, which are joined before unpacking. "identity" and no coding
// at all leave the body as it is.
INSTANTIATE_TEST_SUITE_P(Codings, Unpacked,
    testing::Values(UnpackCase { "Gzip", CodedAnswer("gzip", Gzip(suggestions)) },
        UnpackCase { "XGzip", CodedAnswer("x-gzip", Gzip(suggestions)) },
        UnpackCase { "DeflateInZlibsFrame", CodedAnswer("deflate", ZlibDeflate(suggestions)) },
        UnpackCase { "DeflateRaw", CodedAnswer("Deflate", RawDeflate(suggestions)) },
        UnpackCase { "GzipInChunks", ChunkedCodedAnswer("gzip", Gzip(suggestions), 5) },
        UnpackCase { "Identity", CodedAnswer("identity", suggestions) },
        UnpackCase { "NoCoding", CodedAnswer({}, suggestions) }),
    [](const testing::TestParamInfo<UnpackCase>& param) { return param.param.name; });

// The charset of Content-Type applies to the unpacked bytes.
TEST(HttpCoding, TheCharsetAppliesToTheUnpackedBody)
{
    FakeHttpServer server;
    // "€" is the telling character: it is the byte 0x80 in windows-1252, which would become a
    // control character in Latin-1 and is not valid alone in UTF-8.
    const QString text = u"Kaffee für 5 €"_s;
    const QByteArray windows1252 = QStringEncoder("windows-1252").encode(text);
    server.push({ CodedAnswer("gzip", Gzip(windows1252), "text/plain; charset=windows-1252") });
    HttpClient client;
    EXPECT_EQ(client.Get(server.address(), target), text);
}

// Checks both sides of an error: the kind, which the program can act on, and the sentence for the
// user.
struct FailCase {
    const char* name;
    FakeHttpServer::Reply reply;
    Kind kind;
    // A pattern, as the port is known only once the server runs.
    QString message; // %1 is "127.0.0.1:PORT"
};

class Failing : public testing::TestWithParam<FailCase> { };

// A body that does not unpack is never taken for suggestions.
TEST_P(Failing, FailsWithAGermanReasonAndTheClientGoesOn)
{
    FakeHttpServer server;
    server.push(GetParam().reply);
    server.push(FakeHttpServer::Ok("weiter"));
    HttpClient client;
    try {
        const QString text = client.Get(server.address(), target);
        // Reached only when nothing was thrown. Without this line a fetch that returned garbage
        // would pass, since all the checks are in the catch block.
        ADD_FAILURE() << "read as " << text.toStdString();
    } catch (const FetchError& error) {
        EXPECT_EQ(error.failure().kind, GetParam().kind);
        EXPECT_EQ(error.message(), GetParam().message.arg(u"127.0.0.1:"_s + QString::number(server.port())));
    }
    // The failed answer must leave nothing behind, whether the client keeps the connection or
    // opens a new one.
    EXPECT_EQ(client.Get(server.address(), target), u"weiter"_s);
    EXPECT_EQ(server.requests(), (QList<QByteArray> { request, request }));
}

// A coding the client does not know is UnknownCoding, whatever the body holds; one it knows but
// cannot unpack is BadCoding. BrokenGzip overwrites the bytes 12 to 15, past the 10 bytes of a
// plain gzip header, so the answer starts out like real gzip and fails later. CutGzip sends 20 of
// 100 promised bytes: uncompressed, such a part would be used as it is, but here it is a failure,
// and it is told as a cut answer, not as a broken coding.
INSTANTIATE_TEST_SUITE_P(Codings, Failing,
    testing::Values(FailCase { "Brotli", { CodedAnswer("br", "\x1b\x1f\x00\x00") }, Kind::UnknownCoding,
                        u"Die Antwort von %1 ist mit „br“ komprimiert; diese Kompression wird nicht unterstützt."_s },
        FailCase { "Zstd", { CodedAnswer("zstd", "\x28\xb5\x2f\xfd") }, Kind::UnknownCoding,
            u"Die Antwort von %1 ist mit „zstd“ komprimiert; diese Kompression wird nicht unterstützt."_s },
        // Two headers name two codings, one after the other.
        FailCase { "TwoCodingHeaders",
            { "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Encoding: br\r\nContent-Length: 4\r\n\r\nabcd" },
            Kind::UnknownCoding,
            u"Die Antwort von %1 ist mit „gzip, br“ komprimiert; diese Kompression wird nicht unterstützt."_s },
        FailCase { "BrokenGzip", { CodedAnswer("gzip", Gzip(suggestions).replace(12, 4, "XXXX")) }, Kind::BadCoding,
            u"Die mit „gzip“ komprimierte Antwort von %1 lässt sich nicht entpacken."_s },
        FailCase { "PlainTextCalledDeflate", { CodedAnswer("deflate", suggestions) }, Kind::BadCoding,
            u"Die mit „deflate“ komprimierte Antwort von %1 lässt sich nicht entpacken."_s },
        // A compressed body that ended early is told as cut: its part does not unpack.
        FailCase { "CutGzip",
            { "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 100\r\n\r\n" + Gzip(suggestions).first(20),
                Then::Close },
            Kind::BadAnswer, u"Die Antwort von %1 brach vor ihrem Ende ab."_s }),
    [](const testing::TestParamInfo<FailCase>& param) { return param.param.name; });

// The status is judged before the coding. A 503 packed with "br" must not be told as an unknown
// compression, which would hide the real reason.
TEST(HttpCoding, StatusFailuresStayStatusFailures)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Status("503 Service Unavailable", "Content-Encoding: br\r\n", "x"));
    HttpClient client;
    try {
        client.Get(server.address(), target);
        ADD_FAILURE() << "no error";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.failure().kind, Kind::HttpStatus);
    }
}

// Unpacked, the body has the limit of an unpacked one: the program's 16 MiB.
TEST(HttpCoding, ABombFailsAtTheLimitOfAnUnpackedBody)
{
    // Taken from the options' default, so the bodies below follow it; the message further down has
    // the number written out and does not.
    const qint64 limit = HttpClientOptions {}.maxBodyBytes;
    FakeHttpServer server;
    // A run of one letter packs to a tiny part of its size, so the packed body is far below the
    // limit and only the unpacked size can reach it. The first body just fits, the second has one
    // byte too many.
    server.push({ CodedAnswer("gzip", Gzip(QByteArray(limit, 'a'))) });
    server.push({ CodedAnswer("gzip", Gzip(QByteArray(limit + 1, 'a'))) });
    HttpClient client;
    EXPECT_EQ(client.Get(server.address(), target).size(), limit);
    try {
        client.Get(server.address(), target);
        ADD_FAILURE() << "no error";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.failure().kind, Kind::TooLarge);
        EXPECT_EQ(error.message(),
            u"Die Antwort von 127.0.0.1:%1 ist entpackt größer als 16777216 Bytes."_s.arg(server.port()));
        // The short reason leaves out the port, which the full message has.
        EXPECT_EQ(FailureReasonText(error.failure()), u"Antwort von 127.0.0.1 zu groß"_s);
    }
}

TEST(HttpCoding, ConcurrentFetchesUnpackToo)
{
    FakeHttpServer server;
    // A handler instead of queued replies: both requests get the same answer, so it does not
    // matter which comes first.
    server.setHandler(
        [](const QByteArray&) { return FakeHttpServer::Reply { CodedAnswer("gzip", Gzip(suggestions)) }; });
    HttpClient client;
    // Has to come before the calls to Start(), which add to the fetches it opens.
    client.BeginConcurrent(2);
    client.Start(server.address(), target);
    client.Start(server.address(), target);
    std::vector<ConcurrentFetcher::Answer> answers;
    // One Collect() may bring no answer, one or both, so they are gathered until two are there.
    // The count of rounds keeps a lost answer from looping forever; the check after the loop then
    // fails.
    for (int waited = 0; answers.size() < 2 && waited < 100; ++waited) {
        for (ConcurrentFetcher::Answer& answer : client.Collect(100))
            answers.push_back(std::move(answer));
    }
    ASSERT_EQ(answers.size(), 2u);
    for (const ConcurrentFetcher::Answer& answer : answers) {
        // In concurrent fetches a failure arrives as a field of the answer and is not thrown by
        // Collect(), so it has to be looked at.
        EXPECT_FALSE(answer.error);
        EXPECT_EQ(answer.text, QString::fromUtf8(suggestions));
    }
    EXPECT_EQ(server.requests(), (QList<QByteArray> { request, request }));
}

// Short reasons for a summary of many requests.
TEST(HttpCoding, ReasonsForASummary)
{
    // These name the host but not the coding, and have no full stop, as they are put in brackets
    // behind a count.
    EXPECT_EQ(
        FailureReasonText({ Kind::BadCoding, u"h.example"_s, 0 }), u"Komprimierte Antwort von h.example fehlerhaft"_s);
    EXPECT_EQ(FailureReasonText({ Kind::UnknownCoding, u"h.example"_s, 0 }),
        u"Antwort von h.example mit unbekannter Kompression"_s);
}

} // namespace
} // namespace tarnel::test
