/*
 * Checks the client's cookie handling from the outside: scripted answers set cookies, and the
 * bytes of the requests that follow show which ones were kept and sent back. The server gives its
 * replies in the order they were pushed, so each push belongs to the Get at the same position.
 * Most tests use host names that the fixture routes to the loopback server, which lets domain and
 * path rules work on realistic names. The cookie store lives in the client, so requests of one
 * test build on each other.
 */
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

// Builds the complete expected request, so a missing, extra or reordered header fails the
// comparison. cookieLines must bring its own CR LF at the end of each line, as only the blank line
// that closes the header is added here; left empty, it stands for a request without cookies.
QByteArray Request(const QByteArray& target, const QByteArray& host, const QByteArray& cookieLines = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/3.0 (compatible; Indy "
          "Library)\r\n"
        + cookieLines + "\r\n";
}

// The client reaches every host name at the loopback server, so that cookie domains
// can be real names.
class ClientCookies : public testing::Test {
protected:
    HttpClient::Options options()
    {
        HttpClientOptions o;
        o.connectAddress = QStringLiteral("127.0.0.1");
        return o;
    }
    // The name goes into the Host header and the cookie matching, while the connection itself goes
    // to connectAddress on the server's port.
    HostAddress at(const char* host) const { return HostAddress { QString::fromLatin1(host), server.port() }; }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    FakeHttpServer server;
    HttpClient client { options() };
};

TEST_F(ClientCookies, AreSentBackWithCookieThenCookie2AndFollowReplacementAndExpiry)
{
    // sid has no Path and takes the directory of the request, /complete; lang names the root. The
    // lower-case header name must count as well.
    server.push(FakeHttpServer::Status("200 OK", "Set-Cookie: sid=abc\r\nset-cookie: lang=de; Path=/\r\n", "1"));
    // The same name and path replace the stored value, so sid becomes new. Max-Age=0 removes lang,
    // which is why the third request carries sid alone.
    server.push(
        FakeHttpServer::Status("200 OK", "Set-Cookie: sid=new\r\nSet-Cookie: lang=x; Path=/; Max-Age=0\r\n", "2"));
    server.push(FakeHttpServer::Ok("3"));
    server.push(FakeHttpServer::Ok("4"));

    client.Get(at("www.example.test"), QStringLiteral("/complete/search?q=1"));
    client.Get(at("www.example.test"), QStringLiteral("/complete/search?q=2"));
    client.Get(at("www.example.test"), QStringLiteral("/complete/search?q=3"));
    client.Get(at("www.example.test"), QStringLiteral("/osjson.aspx?query=4"));

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0], Request("/complete/search?q=1", "www.example.test"));
    EXPECT_EQ(requests[1],
        Request("/complete/search?q=2", "www.example.test", "Cookie: sid=abc; lang=de\r\nCookie2: $Version=\"1\"\r\n"));
    EXPECT_EQ(requests[2],
        Request("/complete/search?q=3", "www.example.test", "Cookie: sid=new\r\nCookie2: $Version=\"1\"\r\n"));
    // sid belongs to /complete only: nothing is left for this path.
    EXPECT_EQ(requests[3], Request("/osjson.aspx?query=4", "www.example.test"));
}

TEST_F(ClientCookies, RejectedForDomainOrPathAreNeverSent)
{
    server.push(FakeHttpServer::Status("200 OK",
        "Set-Cookie: a=1; Domain=.other.test\r\nSet-Cookie: b=2; Path=/elsewhere\r\nSet-Cookie: c=3; Domain=.test\r\n",
        "1"));
    server.push(FakeHttpServer::Ok("2"));
    server.push(FakeHttpServer::Ok("3"));

    client.Get(at("www.example.test"), QStringLiteral("/x/y"));
    client.Get(at("www.example.test"), QStringLiteral("/elsewhere/y"));
    client.Get(at("www.other.test"), QStringLiteral("/x/y"));

    for (const QByteArray& request : server.requests())
        EXPECT_FALSE(request.contains("Cookie")) << request.toStdString();
}

TEST_F(ClientCookies, ParentDomainCookieGoesToItsOtherHosts)
{
    server.push(FakeHttpServer::Status("200 OK", "Set-Cookie: pref=1; Domain=.example.test; Path=/\r\n", "1"));
    server.push(FakeHttpServer::Ok("2"));

    client.Get(at("www.example.test"), QStringLiteral("/"));
    client.Get(at("api.example.test"), QStringLiteral("/osjson.aspx?query=a"));

    // The cookie was set by www and is sent to api, because its domain covers both hosts.
    EXPECT_EQ(server.requests().at(1),
        Request("/osjson.aspx?query=a", "api.example.test", "Cookie: pref=1\r\nCookie2: $Version=\"1\"\r\n"));
}

TEST_F(ClientCookies, SetCookie2OverridesTheSameNamedSetCookie)
{
    server.push(FakeHttpServer::Status(
        "200 OK", "Set-Cookie: a=1; Path=/\r\nSet-Cookie2: a=\"2\"; Version=\"1\"; Path=\"/\"\r\n", "1"));
    server.push(FakeHttpServer::Ok("2"));

    client.Get(at("www.example.test"), QStringLiteral("/"));
    client.Get(at("www.example.test"), QStringLiteral("/"));

    // Only one cookie named a is left. Its value keeps the quotes it was set with, and Version and
    // Path are not sent back with it.
    EXPECT_EQ(
        server.requests().at(1), Request("/", "www.example.test", "Cookie: a=\"2\"\r\nCookie2: $Version=\"1\"\r\n"));
}

// Cookies go into the store whatever the status, also from answers that fail the fetch.
TEST_F(ClientCookies, AreTakenFromFailingAnswersToo)
{
    server.push(FakeHttpServer::Status("404 Not Found", "Set-Cookie: a=1; Path=/\r\n", "no"));
    // A redirect ends the fetch with an error and is not followed to /x.
    server.push(FakeHttpServer::Status("302 Found", "Location: /x\r\nSet-Cookie: b=2; Path=/\r\n", ""));
    // The chunk announces 5 bytes but only 2 come before the close, so the body fails after the
    // header with its cookie has been read.
    server.push({ "HTTP/1.1 200 OK\r\nSet-Cookie: c=3; Path=/\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
        FakeHttpServer::Then::Close });
    server.push(FakeHttpServer::Ok("fine"));

    EXPECT_THROW(client.Get(at("www.example.test"), QStringLiteral("/")), AppError);
    EXPECT_THROW(client.Get(at("www.example.test"), QStringLiteral("/")), AppError);
    EXPECT_THROW(client.Get(at("www.example.test"), QStringLiteral("/")), AppError);
    EXPECT_EQ(client.Get(at("www.example.test"), QStringLiteral("/")), QStringLiteral("fine"));

    // The fourth request carries one cookie from each of the three failed fetches, in the order
    // they were set.
    EXPECT_EQ(server.requests().at(3),
        Request("/", "www.example.test", "Cookie: a=1; b=2; c=3\r\nCookie2: $Version=\"1\"\r\n"));
}

TEST_F(ClientCookies, AValueWithALoneCrIsRefusedAndAddsNoHeader)
{
    // a holds a CR without LF and c a control character. Only these two are dropped: ok, which
    // stands between them, is kept and the fetch itself succeeds.
    server.push(FakeHttpServer::Status(
        "200 OK", "Set-Cookie: a=b\rX-Injected: 1\r\nSet-Cookie: ok=1\r\nSet-Cookie: c=d\x01e\r\n", "1"));
    server.push(FakeHttpServer::Ok("2"));

    client.Get(at("www.example.test"), QStringLiteral("/"));
    client.Get(at("www.example.test"), QStringLiteral("/"));

    EXPECT_EQ(server.requests().at(1), Request("/", "www.example.test", "Cookie: ok=1\r\nCookie2: $Version=\"1\"\r\n"));
}

// A cookie's attributes may continue on folded lines; a cookie in a trailer after the
// chunked body is not taken.
TEST_F(ClientCookies, FoldedLinesBelongToTheCookieAndTrailersSetNone)
{
    // Unfolded, this is a=1 with Path=/ and Max-Age=600. If the continuation lines were lost, the
    // path would default to /x and the cookie would not reach /z below.
    server.push(FakeHttpServer::Status("200 OK", "Set-Cookie: a=1;\r\n Path=/;\r\n\tMax-Age=600\r\n", "1"));
    // One chunk with the single byte 2, then the closing chunk of size 0, then the trailer that
    // tries to set t.
    server.push(
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n2\r\n0\r\nSet-Cookie: t=1; Path=/\r\n\r\n" });
    server.push(FakeHttpServer::Ok("3"));

    client.Get(at("www.example.test"), QStringLiteral("/x/y"));
    client.Get(at("www.example.test"), QStringLiteral("/z"));
    client.Get(at("www.example.test"), QStringLiteral("/z"));

    EXPECT_EQ(server.requests().at(1), Request("/z", "www.example.test", "Cookie: a=1\r\nCookie2: $Version=\"1\"\r\n"));
    // This request follows the answer with the trailer, so t would show up here if it had been
    // taken.
    EXPECT_EQ(server.requests().at(2), Request("/z", "www.example.test", "Cookie: a=1\r\nCookie2: $Version=\"1\"\r\n"));
}

TEST_F(ClientCookies, AnAddressHostGetsItsCookiesBack)
{
    server.push(FakeHttpServer::Status("200 OK", "Set-Cookie: a=1\r\n", "1"));
    server.push(FakeHttpServer::Ok("2"));
    HttpClient plain;

    plain.Get(server.address(), QStringLiteral("/q?x=1"));
    plain.Get(server.address(), QStringLiteral("/q?x=2"));

    EXPECT_EQ(server.requests().at(1), Request("/q?x=2", "127.0.0.1", "Cookie: a=1\r\nCookie2: $Version=\"1\"\r\n"));
}

} // namespace
} // namespace tarnel::test
