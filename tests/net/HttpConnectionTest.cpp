#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace tarnel::test {
namespace {

using Then = FakeHttpServer::Then;

TEST(Connection, KeepAliveAnswersShareOneConnection)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Ok("one"));
    server.push(FakeHttpServer::Status("200 OK", "Connection: Keep-Alive\r\n", "two"));
    server.push(FakeHttpServer::Ok("three"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/1")), QStringLiteral("one"));
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/2")), QStringLiteral("two"));
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/3")), QStringLiteral("three"));

    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.requestsOn(0).size(), 3);
}

class CloseHeaders : public testing::TestWithParam<QByteArray> { };

// The server keeps its end open: the client alone decides that the answer ended the
// connection, and sends the next request on a new one.
TEST_P(CloseHeaders, MakeTheNextRequestUseANewConnection)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Status("200 OK", GetParam(), "one"));
    server.push(FakeHttpServer::Ok("two"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/1")), QStringLiteral("one"));
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/2")), QStringLiteral("two"));

    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_EQ(server.requestsOn(1).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Headers, CloseHeaders,
    testing::Values(QByteArray("Connection: close\r\n"), QByteArray("Connection:   CLOSE  \r\n"),
        QByteArray("Proxy-Connection: close\r\n"), QByteArray("proxy-connection: Close\r\n")));

// A line that begins with a blank or tab continues the header line before it.
INSTANTIATE_TEST_SUITE_P(Folded, CloseHeaders,
    testing::Values(QByteArray("Connection:\r\n close\r\n"), QByteArray("Connection: close\r\n \r\n"),
        QByteArray("Connection:\r\n\t\r\n\tclose \r\n")));

TEST(Connection, ServerClosingAfterItsAnswerIsNoFailure)
{
    FakeHttpServer server;
    server.push({ FakeHttpServer::Ok("one").bytes, Then::Close });
    server.push(FakeHttpServer::Ok("two"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/1")), QStringLiteral("one"));
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/2")), QStringLiteral("two"));
    EXPECT_EQ(server.connectionCount(), 2);
}

// The server drops the kept connection just as the next request arrives on it: that
// request goes once more over a new connection, so the keyword is not lost.
TEST(Connection, RequestOnAConnectionTheServerDroppedIsSentOnceMore)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Ok("one"));
    server.push({ QByteArray(), Then::Close });
    server.push(FakeHttpServer::Ok("two"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/1")), QStringLiteral("one"));
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/2")), QStringLiteral("two"));

    EXPECT_EQ(server.connectionCount(), 2);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().at(1), server.requests().at(2));
}

// It goes once more every time, not only the first five times: libcurl counts those
// fresh connections on its handle, so each request takes a handle of its own. Seen
// with a proxy that closes every connection after one answer without saying so.
TEST(Connection, EveryRequestOnADroppedConnectionIsSentOnceMore)
{
    for (const bool concurrent : { false, true }) {
        SCOPED_TRACE(concurrent);
        FakeHttpServer server;
        // Each connection: one answer, kept open; its next request is dropped unanswered.
        std::atomic<int> arrived = 0;
        server.setHandler([&arrived](const QByteArray&) {
            return ++arrived % 2 == 1 ? FakeHttpServer::Ok("ok") : FakeHttpServer::Reply { QByteArray(), Then::Close };
        });
        HttpClient client;
        if (concurrent)
            client.BeginConcurrent(1);
        for (int i = 0; i < 12; ++i) {
            if (!concurrent) {
                EXPECT_EQ(client.Get(server.address(), QStringLiteral("/k")), QStringLiteral("ok")) << i;
                continue;
            }
            client.Start(server.address(), QStringLiteral("/k"));
            std::vector<ConcurrentFetcher::Answer> answers;
            for (int wait = 0; wait < 40 && answers.empty(); ++wait)
                answers = client.Collect(50);
            ASSERT_EQ(answers.size(), 1U) << i;
            EXPECT_FALSE(answers[0].error) << i;
            EXPECT_EQ(answers[0].text, QStringLiteral("ok")) << i;
        }
        EXPECT_EQ(server.requests().size(), 23);
    }
}

TEST(Connection, TheRepeatedRequestIsNotRepeatedAgain)
{
    FakeHttpServer server;
    server.push(FakeHttpServer::Ok("one"));
    server.push({ QByteArray(), Then::Close });
    server.push({ QByteArray(), Then::Close });
    server.push(FakeHttpServer::Ok("three"));
    HttpClient client;

    client.Get(server.address(), QStringLiteral("/1"));
    EXPECT_THROW(client.Get(server.address(), QStringLiteral("/2")), AppError);
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/3")), QStringLiteral("three"));
}

struct FailureCase {
    const char* name;
    FakeHttpServer::Reply reply;
};

class FailuresOnANewConnection : public testing::TestWithParam<FailureCase> { };

TEST_P(FailuresOnANewConnection, AreNotRepeated)
{
    FakeHttpServer server;
    server.push(GetParam().reply);
    server.push(FakeHttpServer::Ok("next"));
    HttpClient client;

    EXPECT_THROW(client.Get(server.address(), QStringLiteral("/a")), AppError);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/b")), QStringLiteral("next"));
}

INSTANTIATE_TEST_SUITE_P(Replies, FailuresOnANewConnection,
    testing::Values(FailureCase { "ClosedUnanswered", { QByteArray(), Then::Close } },
        FailureCase { "Reset", { QByteArray(), Then::Reset } },
        FailureCase { "ResetMidHeader", { "HTTP/1.1 200 OK\r\nContent-Le", Then::Reset } },
        FailureCase { "ServerError", FakeHttpServer::Status("503 Service Unavailable", "Retry-After: 1\r\n", "busy") }),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(Connection, AnotherHostOrPortClosesTheOpenConnection)
{
    FakeHttpServer first;
    FakeHttpServer second;
    first.setHandler([](const QByteArray&) { return FakeHttpServer::Ok("first"); });
    second.setHandler([](const QByteArray&) { return FakeHttpServer::Ok("second"); });
    HttpClient client;

    EXPECT_EQ(client.Get(first.address(), QStringLiteral("/")), QStringLiteral("first"));
    EXPECT_EQ(client.Get(second.address(), QStringLiteral("/")), QStringLiteral("second"));
    EXPECT_EQ(client.Get(first.address(), QStringLiteral("/")), QStringLiteral("first"));

    EXPECT_EQ(first.connectionCount(), 2);
    EXPECT_EQ(second.connectionCount(), 1);
}

TEST(Connection, RefusedFails)
{
    HttpClient client;
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(
        client.Get(HostAddress { QStringLiteral("127.0.0.1"), FakeHttpServer::ClosedPort() }, QStringLiteral("/")),
        AppError);
    EXPECT_LT(timer.elapsed(), 5000);
}

struct TimeoutCase {
    const char* name;
    FakeHttpServer::Reply reply;
    int totalMs;
    int stallMs;
};

class Timeouts : public testing::TestWithParam<TimeoutCase> { };

// A server that stops sending must not hold the harvest: the fetch fails within its
// time-out and the next request works on a new connection.
TEST_P(Timeouts, EndTheFetch)
{
    FakeHttpServer server;
    server.push(GetParam().reply);
    server.push(FakeHttpServer::Ok("next"));
    HttpClientOptions options;
    options.totalTimeoutMs = GetParam().totalMs;
    options.stallTimeoutMs = GetParam().stallMs;
    HttpClient client(options);

    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(client.Get(server.address(), QStringLiteral("/a")), AppError);
    // Far below the 30 s whole-request limit. libcurl judges a stall by the speed of the
    // last few seconds, so bytes that came before it delay the verdict by up to 5 s.
    EXPECT_LT(timer.elapsed(), 10'000);
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/b")), QStringLiteral("next"));
    EXPECT_EQ(server.requests().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, Timeouts,
    testing::Values(TimeoutCase { "NeverAnswersWholeRequestTimeOut", { QByteArray(), Then::Hang }, 1000, 30'000 },
        TimeoutCase { "NeverAnswersStall", { QByteArray(), Then::Hang }, 30'000, 1000 },
        TimeoutCase { "StallsMidHeader", { "HTTP/1.1 200 OK\r\nContent-", Then::Hang }, 30'000, 1000 },
        TimeoutCase {
            "StallsMidBody", { "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf", Then::Hang }, 30'000, 1000 }),
    [](const testing::TestParamInfo<TimeoutCase>& param) { return param.param.name; });

TEST(Connection, ASlowButSteadyAnswerIsNoStall)
{
    FakeHttpServer server;
    server.push({ FakeHttpServer::Ok("late").bytes, Then::KeepOpen, 400 });
    HttpClientOptions options;
    options.stallTimeoutMs = 1000;
    HttpClient client(options);
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/")), QStringLiteral("late"));
}

} // namespace
} // namespace tarnel::test
