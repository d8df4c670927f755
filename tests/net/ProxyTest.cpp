#include "ProxyRuns.h"
#include "net/FetchFailure.h"
#include "net/HttpClient.h"
#include "net/UrlDownload.h"
#include "support/FakeHttpServer.h"
#include "support/LocalFeedServer.h"
#include "support/RealProxy.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

// Requests through real proxies (tinyproxy, microsocks) started on loopback addresses
// of their own: the fake server tells by the client address which way a request came.

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = FetchFailure::Kind;

// The failure a Get ends with; fails the test when it succeeds.
FetchError FailureOfGet(HttpClient& client, const HostAddress& host)
{
    try {
        client.Get(host, u"/x"_s);
    } catch (const FetchError& error) {
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    return FetchError({}, {});
}

// Through each kind of proxy the answer is the same and the server sees the proxy's
// address; through SOCKS the request arrives byte for byte as sent without a proxy.
TEST(Proxy, EachKindCarriesTheRequest)
{
    struct Case {
        const char* name;
        RealProxy::Kind kind;
        QByteArray address;
        bool resolvesNames;
        bool sameBytes;
    };
    const Case cases[] = {
        { "http", RealProxy::Kind::Http, "127.0.0.2", false, false },
        { "socks5", RealProxy::Kind::Socks5, "127.0.0.3", false, true },
        { "socks5h", RealProxy::Kind::Socks5, "127.0.0.4", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        AnswerWithTarget(server);
        const RealProxy proxy(c.kind, c.address);
        HttpClient direct;
        EXPECT_EQ(direct.Get(server.address(), u"/complete/search?q=kaffee+m%C3%BChle"_s),
            u"/complete/search?q=kaffee+m%C3%BChle"_s);
        HttpClient client;
        client.setProxies(ListOf({ proxy.address(c.resolvesNames) }));
        EXPECT_EQ(client.Get(server.address(), u"/complete/search?q=kaffee+m%C3%BChle"_s),
            u"/complete/search?q=kaffee+m%C3%BChle"_s);
        ASSERT_EQ(server.clients(), (QList<QByteArray> { "127.0.0.1", c.address }));
        if (c.sameBytes) {
            EXPECT_EQ(server.requests()[1], server.requests()[0]);
        }
        EXPECT_TRUE(client.proxiesLeftOut().isEmpty());
    }
}

// A list is taken in turn, and each proxy keeps its one connection open.
TEST(Proxy, ListIsTakenInTurnEachProxyOnItsOwnKeptConnection)
{
    FakeHttpServer server;
    AnswerWithTarget(server);
    const RealProxy first(RealProxy::Kind::Socks5, "127.0.0.5");
    const RealProxy second(RealProxy::Kind::Socks5, "127.0.0.6");
    HttpClient client;
    client.setProxies(ListOf({ first.address(), second.address() }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(client.Get(server.address(), u"/q?n=%1"_s.arg(i)), u"/q?n=%1"_s.arg(i));
    EXPECT_EQ(server.clients(),
        (QList<QByteArray> { "127.0.0.5", "127.0.0.6", "127.0.0.5", "127.0.0.6", "127.0.0.5", "127.0.0.6" }));
    EXPECT_EQ(server.connectionCount(), 2);
}

// A proxy that is gone costs no request: each goes again through the next proxy, and
// after its third failure in a row the gone one is left out and named.
TEST(Proxy, GoneProxyIsLeftOutAndItsRequestsGoThroughTheOthers)
{
    FakeHttpServer server;
    AnswerWithTarget(server);
    const RealProxy live(RealProxy::Kind::Http, "127.0.0.2");
    const ProxyAddress gone = RealProxy::Gone();
    HttpClient client;
    client.setProxies(ListOf({ gone, live.address() }));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(client.Get(server.address(), u"/q?n=%1"_s.arg(i)), u"/q?n=%1"_s.arg(i));
        EXPECT_EQ(client.proxiesLeftOut().isEmpty(), i < 2) << i;
    }
    EXPECT_EQ(server.requests().size(), 8);
    EXPECT_EQ(client.proxiesLeftOut(), QStringList { u"Proxy %1 nicht erreichbar."_s.arg(gone.label()) });
    // The next run takes it in again.
    client.setProxies(ListOf({ gone, live.address() }));
    EXPECT_TRUE(client.proxiesLeftOut().isEmpty());
}

// With no proxy left every request fails with the proxy's reason, also without a try.
TEST(Proxy, WithoutAProxyLeftEveryRequestFails)
{
    FakeHttpServer server;
    const ProxyAddress gone = RealProxy::Gone();
    HttpClient client;
    client.setProxies(ListOf({ gone }));
    for (int i = 0; i < 5; ++i) {
        const FetchError error = FailureOfGet(client, server.address());
        EXPECT_EQ(error.failure().kind, Kind::ProxyUnreachable);
        EXPECT_EQ(error.failure().host, gone.label());
        EXPECT_EQ(error.message(), u"Proxy %1 nicht erreichbar."_s.arg(gone.label()));
    }
    EXPECT_EQ(client.proxiesLeftOut().size(), 1);
    EXPECT_EQ(server.requests().size(), 0);
}

// A proxy that wants a name and password: the program has none to give.
TEST(Proxy, ProxyAskingForALoginFailsTheRequest)
{
    const std::pair<RealProxy::Kind, QByteArray> kinds[]
        = { { RealProxy::Kind::Http, "127.0.0.2" }, { RealProxy::Kind::Socks5, "127.0.0.3" } };
    for (const auto& [kind, address] : kinds) {
        SCOPED_TRACE(address.constData());
        FakeHttpServer server;
        const RealProxy proxy(kind, address, RealProxy::Login { "nutzer", "geheim" });
        HttpClient client;
        client.setProxies(ListOf({ proxy.address() }));
        const FetchError error = FailureOfGet(client, server.address());
        EXPECT_EQ(error.failure().kind, Kind::ProxyAuth);
        EXPECT_EQ(error.message(), u"Proxy %1 verlangt eine Anmeldung."_s.arg(QString::fromLatin1(address)));
        EXPECT_EQ(FailureReasonText(error.failure()),
            u"Proxy %1 verlangt eine Anmeldung"_s.arg(QString::fromLatin1(address)));
        EXPECT_EQ(server.requests().size(), 0);
    }
}

// HTTPS goes through an HTTP proxy's tunnel with the certificate checked; a tunnel the
// proxy will not open without a login is the proxy's failure, not the service's.
TEST(Proxy, HttpsGoesThroughTheTunnelOfAnHttpProxy)
{
    LocalFeedServer server;
    server.serve(u"a"_s, "sicher");
    HttpClientOptions options;
    options.extraCaFile = server.caFile();
    const HostAddress host { u"127.0.0.1"_s, server.port(), true };
    {
        const RealProxy proxy(RealProxy::Kind::Http, "127.0.0.2");
        HttpClient client(options);
        client.setProxies(ListOf({ proxy.address() }));
        EXPECT_EQ(client.Get(host, u"/a"_s), u"sicher"_s);
    }
    const RealProxy locked(RealProxy::Kind::Http, "127.0.0.3", RealProxy::Login { "nutzer", "geheim" });
    HttpClient client(options);
    client.setProxies(ListOf({ locked.address() }));
    EXPECT_EQ(FailureOfGet(client, host).failure().kind, Kind::ProxyAuth);
    EXPECT_EQ(server.requests(), QStringList { u"/a"_s });
}

// Concurrent requests spread over the proxies; a gone one costs none of them.
TEST(Proxy, ConcurrentRequestsSpreadOverTheProxies)
{
    FakeHttpServer server;
    AnswerWithTarget(server);
    const RealProxy first(RealProxy::Kind::Socks5, "127.0.0.5");
    const RealProxy second(RealProxy::Kind::Http, "127.0.0.6");
    const ProxyAddress gone = RealProxy::Gone(ProxyAddress::Kind::Socks5);
    HttpClient client;
    client.setProxies(ListOf({ first.address(), gone, second.address() }));
    client.BeginConcurrent(4);
    std::set<int> open;
    int started = 0;
    std::vector<ConcurrentFetcher::Answer> answers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answers.size() < 12 && std::chrono::steady_clock::now() < deadline) {
        while (started < 12 && open.size() < 4)
            open.insert(client.Start(server.address(), u"/q?n=%1"_s.arg(started++)));
        for (ConcurrentFetcher::Answer& answer : client.Collect(50)) {
            open.erase(answer.ticket);
            answers.push_back(std::move(answer));
        }
    }
    ASSERT_EQ(answers.size(), 12U);
    for (const ConcurrentFetcher::Answer& answer : answers)
        EXPECT_FALSE(answer.error) << answer.ticket;
    const QList<QByteArray> clients = server.clients();
    EXPECT_EQ(clients.size(), 12);
    EXPECT_EQ(clients.count("127.0.0.5") + clients.count("127.0.0.6"), 12);
    EXPECT_GE(clients.count("127.0.0.5"), 4);
    EXPECT_GE(clients.count("127.0.0.6"), 4);
    EXPECT_EQ(client.proxiesLeftOut(), QStringList { u"Proxy %1 nicht erreichbar."_s.arg(gone.label()) });
}

// "System" takes the environment's proxy, except for the hosts no_proxy names; "Kein
// Proxy" ignores the environment.
TEST(Proxy, SystemFollowsTheEnvironmentAndNoneIgnoresIt)
{
    FakeHttpServer server;
    AnswerWithTarget(server);
    const RealProxy proxy(RealProxy::Kind::Http, "127.0.0.2");
    struct Case {
        ProxyMode mode;
        const char* noProxy;
        QByteArray client;
    };
    const Case cases[] = {
        { ProxyMode::None, "", "127.0.0.1" },
        { ProxyMode::System, "", "127.0.0.2" },
        { ProxyMode::System, "example.org,127.0.0.1", "127.0.0.1" },
        { ProxyMode::System, "127.0.0.0/8", "127.0.0.1" },
        { ProxyMode::System, "10.0.0.0/8, ::1/128", "127.0.0.2" },
    };
    qputenv("http_proxy", proxy.address().url().toLatin1());
    for (const Case& c : cases) {
        qputenv("no_proxy", c.noProxy);
        HttpClient client;
        client.setProxies({ c.mode, {} });
        EXPECT_EQ(client.Get(server.address(), u"/s"_s), u"/s"_s);
        EXPECT_EQ(server.clients().constLast(), c.client) << int(c.mode) << c.noProxy;
    }
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");
}

// Proxies on IPv6 addresses, from the list and from the environment; the client's own
// requests stay IPv4 (the proxies reach the server on 127.0.0.1).
TEST(Proxy, Ipv6ProxiesCarryTheRequest)
{
    FakeHttpServer server;
    AnswerWithTarget(server);
    const RealProxy http(RealProxy::Kind::Http, "::1");
    const RealProxy socks(RealProxy::Kind::Socks5, "::1");
    EXPECT_EQ(http.address().url(), u"http://[::1]:%1"_s.arg(http.port()));
    HttpClient client;
    client.setProxies(ListOf({ http.address(), socks.address(), socks.address(true) }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(client.Get(server.address(), u"/q?n=%1"_s.arg(i)), u"/q?n=%1"_s.arg(i));
    EXPECT_EQ(server.requests().size(), 6);
    EXPECT_TRUE(client.proxiesLeftOut().isEmpty());

    qputenv("http_proxy", http.address().url().toLatin1());
    qputenv("no_proxy", "");
    HttpClient system;
    system.setProxies({ ProxyMode::System, {} });
    EXPECT_EQ(system.Get(server.address(), u"/s"_s), u"/s"_s);
    EXPECT_EQ(server.requests().size(), 7);
    // tinyproxy asks the server to close; the client itself never does.
    EXPECT_TRUE(server.requests().constLast().contains("\r\nConnection: close\r\n")) << "through the proxy";
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");

    // Gone, it is named with its brackets.
    const ProxyAddress gone { ProxyAddress::Kind::Socks5, u"::1"_s, FakeHttpServer::ClosedPort() };
    HttpClient alone;
    alone.setProxies(ListOf({ gone }));
    EXPECT_EQ(FailureOfGet(alone, server.address()).message(), u"Proxy [::1]:%1 nicht erreichbar."_s.arg(gone.port));
}

// The feed download takes the same way: in turn over the list, past a gone proxy.
TEST(Proxy, DownloadsGoThroughTheListToo)
{
    LocalFeedServer server(LocalFeedServer::Scheme::Http);
    server.serve(u"feed"_s, "<rss/>");
    const RealProxy live(RealProxy::Kind::Http, "127.0.0.2");
    const ProxyAddress gone = RealProxy::Gone();
    TestFolder folder;
    UrlDownloader downloader;
    downloader.setProxies(ListOf({ gone, live.address() }));
    for (int i = 0; i < 6; ++i) {
        FetchFailure failure;
        EXPECT_TRUE(downloader.download(server.baseUrl() + u"/feed"_s, folder.file(u"f.xml"_s), {}, &failure))
            << FailureReasonText(failure).toStdString();
    }
    EXPECT_EQ(server.requests().size(), 6);
    EXPECT_EQ(downloader.proxiesLeftOut(), QStringList { u"Proxy %1 nicht erreichbar."_s.arg(gone.label()) });

    // Through a proxy that wants a login the download fails with the proxy's reason.
    const RealProxy locked(RealProxy::Kind::Http, "127.0.0.3", RealProxy::Login { "nutzer", "geheim" });
    downloader.setProxies(ListOf({ locked.address() }));
    FetchFailure failure;
    EXPECT_FALSE(downloader.download(server.baseUrl() + u"/feed"_s, folder.file(u"f.xml"_s), {}, &failure));
    EXPECT_EQ(failure.kind, Kind::ProxyAuth);
    EXPECT_EQ(failure.host, u"127.0.0.3"_s);
}

} // namespace
} // namespace tarnel::test
