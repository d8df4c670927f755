// The keep-alive hook of the HTTP client: the host's window lives while a request waits.

#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using Then = FakeHttpServer::Then;

FakeHttpServer::Reply Late(const QByteArray& body, int delayMs)
{
    FakeHttpServer::Reply reply = FakeHttpServer::Ok(body);
    reply.delayMs = delayMs;
    return reply;
}

TEST(KeepAlive, IsCalledAgainAndAgainWhileTheAnswerIsLate)
{
    FakeHttpServer server;
    server.push(Late("spät", 300));
    HttpClient client;
    int calls = 0;
    client.setKeepAlive([&calls] {
        ++calls;
        return true;
    });

    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/a")), QStringLiteral("spät"));
    // About every 50 ms over 300 ms; fewer on a loaded machine, but never just once.
    EXPECT_GE(calls, 3);
}

TEST(KeepAlive, FalseEndsTheWaitingRequestAtOnceAndTheClientGoesOn)
{
    FakeHttpServer server;
    server.push(Late("zu spät", 5000));
    server.push(FakeHttpServer::Ok("danach"));
    HttpClient client;
    bool stop = true;
    client.setKeepAlive([&stop] { return !stop; });

    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(client.Get(server.address(), QStringLiteral("/a")), AppError);
    EXPECT_LT(clock.elapsed(), 1000);

    // The ended request's connection is not used again.
    stop = false;
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/b")), QStringLiteral("danach"));
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST(KeepAlive, AnExceptionFromTheHookLeavesTheClientUsable)
{
    FakeHttpServer server;
    server.push(Late("zu spät", 5000));
    server.push(FakeHttpServer::Ok("danach"));
    HttpClient client;
    bool fail = true;
    client.setKeepAlive([&fail] {
        if (fail)
            throw AppError(QStringLiteral("Fehler im Fenster"));
        return true;
    });

    EXPECT_THROW(client.Get(server.address(), QStringLiteral("/a")), AppError);
    fail = false;
    EXPECT_EQ(client.Get(server.address(), QStringLiteral("/b")), QStringLiteral("danach"));
}

} // namespace
} // namespace tarnel::test
