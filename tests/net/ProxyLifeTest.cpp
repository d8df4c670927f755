#include "ProxyRuns.h"
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "support/FakeHttpServer.h"
#include "support/RealProxy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>

// The connections of a run through proxies: how many stay open, and what becomes of the
// requests when a proxy dies in the middle of a run and comes back.

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

// The TCP connections this process has open (established) to a local port, read from
// /proc: the sockets among its descriptors that /proc/net/tcp lists with that remote port.
int OpenConnectionsTo(int port)
{
    std::set<QByteArray> sockets;
    for (const QFileInfo& fd : QDir(u"/proc/self/fd"_s).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target.contains(u"socket:["_s))
            sockets.insert(target.section(u'[', 1).chopped(1).toLatin1());
    }
    QFile table(u"/proc/net/tcp"_s);
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int open = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local remote state ... inode; state 01 is ESTABLISHED.
        if (fields.size() > 9 && fields[3] == "01" && fields[2].split(':').value(1).toInt(nullptr, 16) == port
            && sockets.count(fields[9]) > 0)
            ++open;
    }
    return open;
}

// With k requests at once, the proxies share k connections in all, each kept open from
// one request to the next: the service sees k connections for the whole run. With
// fewer connections than proxies each proxy still takes its turn, and no more than k
// stay open.
TEST(ProxyLife, RequestsAtOnceKeepAsManyConnectionsInAll)
{
    struct Case {
        int proxies;
        int connections;
    };
    for (const Case c : { Case { 2, 4 }, Case { 3, 4 }, Case { 3, 6 }, Case { 3, 2 } }) {
        SCOPED_TRACE(testing::Message() << c.proxies << " proxies, " << c.connections << " at once");
        FakeHttpServer service;
        AnswerWithTarget(service, 1);
        std::vector<std::unique_ptr<RealProxy>> proxies;
        std::vector<ProxyAddress> list;
        for (int i = 0; i < c.proxies; ++i) {
            proxies.push_back(
                std::make_unique<RealProxy>(RealProxy::Kind::Socks5, "127.0.0." + QByteArray::number(5 + i)));
            list.push_back(proxies.back()->address());
        }
        HttpClient client;
        client.setProxies(ListOf(list));
        int mostOpen = 0;
        int looks = 0;
        const auto look = [&] {
            // /proc is slow to read: a look now and then is enough.
            if (++looks % 4 != 0)
                return;
            int open = 0;
            for (const auto& proxy : proxies)
                open += OpenConnectionsTo(proxy->port());
            mostOpen = std::max(mostOpen, open);
        };
        EXPECT_EQ(RunConcurrent(client, service.address(), 120, c.connections, look), Targets(120));
        EXPECT_LE(mostOpen, c.connections);
        const QList<QByteArray> clients = service.clients();
        for (int i = 0; i < c.proxies; ++i)
            EXPECT_GE(clients.count("127.0.0." + QByteArray::number(5 + i)), 120 / c.proxies / 2) << i;
        if (c.connections >= c.proxies) {
            EXPECT_EQ(service.connectionCount(), c.connections);
        }
    }
}

// A proxy killed at a random moment, ten times during a run through two or three (and
// restarted each time after a while): the requests it had on their way go again through
// the others, those sent while it is down too, and every target is answered.
TEST(ProxyLife, AProxyKilledAgainAndAgainCostsNoRequest)
{
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    struct Case {
        int proxies;
        int connections;
    };
    for (const Case c : { Case { 3, 4 }, Case { 2, 4 }, Case { 3, 1 } }) {
        const int connections = c.connections;
        SCOPED_TRACE(testing::Message() << c.proxies << " proxies, " << connections << " at once");
        FakeHttpServer service;
        AnswerWithTarget(service, 5);
        std::vector<std::unique_ptr<RealProxy>> proxies;
        std::vector<ProxyAddress> list;
        for (int i = 0; i < c.proxies; ++i) {
            proxies.push_back(
                std::make_unique<RealProxy>(RealProxy::Kind::Http, "127.0.0." + QByteArray::number(2 + i)));
            list.push_back(proxies.back()->address());
        }
        HttpClient client;
        client.setProxies(ListOf(list));

        int kills = 0;
        RealProxy* down = nullptr;
        auto next = Clock::now() + std::chrono::milliseconds(std::uniform_int_distribution(20, 80)(random));
        const auto killAndRestart = [&] {
            if (Clock::now() < next)
                return;
            if (down) {
                down->restart();
                down = nullptr;
                next = Clock::now() + std::chrono::milliseconds(std::uniform_int_distribution(10, 80)(random));
            } else if (kills < 10) {
                down = proxies[std::uniform_int_distribution<size_t>(0, proxies.size() - 1)(random)].get();
                down->kill();
                ++kills;
                next = Clock::now() + std::chrono::milliseconds(std::uniform_int_distribution(0, 100)(random));
            }
        };
        const int count = connections == 1 ? 400 : 1600;
        const QStringList answers = RunConcurrent(client, service.address(), count, connections, killAndRestart);
        EXPECT_EQ(answers.size(), count);
        for (int i = 0; i < std::min<int>(count, answers.size()); ++i)
            EXPECT_EQ(answers[i], u"/q?n=%1"_s.arg(i));
        EXPECT_EQ(kills, 10) << "the run ended before the tenth kill";
        if (down)
            down->restart();
    }
}

// The one-at-a-time client too: a proxy killed while requests go through it (and back
// before the next request).
TEST(ProxyLife, AProxyKilledDuringAGetCostsNoRequest)
{
    FakeHttpServer service;
    // Long enough for the client's look between two waits to come while a request runs.
    AnswerWithTarget(service, 60);
    const RealProxy first(RealProxy::Kind::Http, "127.0.0.2");
    RealProxy second(RealProxy::Kind::Http, "127.0.0.3");
    HttpClient client;
    client.setProxies(ListOf({ first.address(), second.address() }));
    int kills = 0;
    bool down = false;
    client.setKeepAlive([&] {
        if (!down && kills < 10) {
            second.kill();
            down = true;
            ++kills;
        }
        return true;
    });
    QStringList answers;
    for (int i = 0; i < 30; ++i) {
        answers.append(client.Get(service.address(), u"/q?n=%1"_s.arg(i)));
        if (std::exchange(down, false))
            second.restart();
    }
    EXPECT_EQ(answers, Targets(30));
    EXPECT_EQ(kills, 10);
    // Kills caught requests on their way through the second proxy: the first took them.
    EXPECT_GT(service.clients().count("127.0.0.2"), 15);
}

} // namespace
} // namespace tarnel::test
