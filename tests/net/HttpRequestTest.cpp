/*
 * Pins down what Get puts on the wire and what it refuses to send. Accepted targets are compared
 * with the full request the loopback server received, so any additional header would be noticed.
 * Refused targets and host names must throw AppError, and for targets the server's connection
 * count shows that the refusal came before connecting.
 */
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

// The expected request of a client without cookies. Host carries no port, although the server's
// port is part of the address.
QByteArray Request(const QByteArray& target)
{
    return "GET " + target
        + " HTTP/1.1\r\n"
          "Host: 127.0.0.1\r\n"
          "Accept: text/html, */*\r\n"
          "Accept-Encoding: identity\r\n"
          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
          "\r\n";
}

// One target as the caller passes it and as it must appear in the request line; name becomes the
// last part of the test's name.
struct TargetCase {
    const char* name;
    QString target;
    QByteArray onTheWire;
};

class RequestBytes : public testing::TestWithParam<TargetCase> { };

TEST_P(RequestBytes, AreTheRequestLineAndTheFourHeadersAlone)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Ok("ok"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.address(), GetParam().target), QStringLiteral("ok"));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0), Request(GetParam().onTheWire));
}

// The client changes only two things here: backslashes become slashes, in the query too, and an
// empty target becomes /. Percent escapes are not encoded a second time, and /a/../b/./c keeps its
// dot segments. The names must be unique and without blanks, as GoogleTest builds test names from
// them.
INSTANTIATE_TEST_SUITE_P(Targets, RequestBytes,
    testing::Values(TargetCase { "Plain", QStringLiteral("/complete/search?output=toolbar&q=kaffee"),
                        "/complete/search?output=toolbar&q=kaffee" },
        TargetCase { "EmptyQuery", QStringLiteral("/osjson.aspx?query="), "/osjson.aspx?query=" },
        TargetCase { "PercentEncodedStaysAsItIs",
            QStringLiteral("/complete/search?output=toolbar&q=k%C3%BCche+%26+co%23"),
            "/complete/search?output=toolbar&q=k%C3%BCche+%26+co%23" },
        TargetCase { "BackslashesBecomeSlashes", QStringLiteral("\\a\\b?q=x\\y"), "/a/b?q=x/y" },
        TargetCase { "DotSegmentsAreNotResolved", QStringLiteral("/a/../b/./c"), "/a/../b/./c" },
        TargetCase { "EmptyTargetIsTheRoot", QString(), "/" }),
    [](const testing::TestParamInfo<TargetCase>& param) { return param.param.name; });

// A character that cannot go on the wire unchanged fails before anything is sent: a
// substitute would ask the service for another word, and a CR LF would add headers.
TEST(RequestBytes, TargetsThatCannotBeSentUnchangedAreRefusedBeforeConnecting)
{
    FakeHttpServer server;
    // The handler answers any request with success, so a target that slipped through would make
    // Get return and EXPECT_THROW fail.
    server.setHandler([](const QByteArray&) { return FakeHttpServer::Ok("ok"); });
    HttpClient client;
    for (const QString& target :
        QStringList { QStringLiteral("/q=küche"), QStringLiteral("/q=a b"), QStringLiteral("/q=\r\nX-Evil: 1"),
            QStringLiteral("/q=\t"), QStringLiteral("/q=\u20AC"), QString(QStringLiteral("/q=")) + QChar(0x7F) }) {
        EXPECT_THROW(client.Get(server.address(), target), AppError) << target.toStdString();
    }
    EXPECT_EQ(server.connectionCount(), 0);
    // The client stays usable.
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/fine")), QStringLiteral("ok"));
}

TEST(RequestBytes, HostHeaderCarriesTheHostWithoutThePort)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Ok("ok"));
    HttpClientOptions options;
    // The made-up name need not resolve: the connection goes to this address while the header
    // keeps the name.
    options.connectAddress = QStringLiteral("127.0.0.1");
    HttpClient client(options);

    client.Get(HostAddress { QStringLiteral("suggest.example.test"), server.port() }, QStringLiteral("/x"));

    ASSERT_EQ(server.requests().size(), 1);
    // The match runs through the line end after the host, so an appended port would break it.
    EXPECT_TRUE(server.requests().at(0).startsWith("GET /x HTTP/1.1\r\nHost: suggest.example.test\r\nAccept:"));
}

TEST(RequestBytes, InvalidHostNamesAreRefused)
{
    HttpClient client;
    // An empty name, a blank, and the characters that would turn a host into a path, a user part
    // or a port. The port has its own place in HostAddress.
    for (const QString& host : QStringList { QString(), QStringLiteral("a b"), QStringLiteral("evil/path"),
             QStringLiteral("user@host"), QStringLiteral("host:80") })
        EXPECT_THROW(client.Get(HostAddress { host, 1 }, QStringLiteral("/")), AppError) << host.toStdString();
}

} // namespace
} // namespace tarnel::test
