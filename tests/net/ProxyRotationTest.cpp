#include "net/ProxyRotation.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

const FetchFailure Gone { FetchFailure::Kind::ProxyUnreachable, u"a:1"_s, 0 };

ProxyChoice ThreeProxies()
{
    return { ProxyMode::List,
        { { ProxyAddress::Kind::Http, u"a"_s, 1 }, { ProxyAddress::Kind::Socks5, u"b"_s, 2 },
            { ProxyAddress::Kind::Socks5Hostname, u"c"_s, 3 } } };
}

// The list index of the next route; -1 when none is left.
int Next(ProxyRotation& rotation, const std::vector<int>& tried = {})
{
    const std::optional<ProxyRoute> route = rotation.next(false, "example.org", tried);
    return route ? route->listIndex : -1;
}

TEST(ProxyRotation, ListIsTakenInTurnAndPassesOverTriedOnes)
{
    ProxyRotation rotation(ThreeProxies());
    EXPECT_EQ(Next(rotation), 0);
    EXPECT_EQ(Next(rotation), 1);
    EXPECT_EQ(Next(rotation), 2);
    EXPECT_EQ(Next(rotation), 0);
    EXPECT_EQ(Next(rotation, { 1 }), 2);
    EXPECT_EQ(Next(rotation, { 0, 1, 2 }), -1);

    const ProxyRoute route = *rotation.next(false, "example.org");
    EXPECT_EQ(route.proxy, "http://a:1");
    EXPECT_TRUE(route.forwardsHttp);
    EXPECT_EQ(route.label, u"a:1"_s);
    EXPECT_EQ(route.host, u"a"_s);
    EXPECT_EQ(rotation.next(false, "example.org")->proxy, "socks5://b:2");
    EXPECT_FALSE(rotation.next(false, "example.org")->forwardsHttp);
}

// Settles one try through the proxy at index; failure null: the service answered.
// leftOut: the try was of last resort, through a proxy left out.
bool Settle(ProxyRotation& rotation, int index, const FetchFailure* failure, bool leftOut = false)
{
    std::vector<int> tried;
    ProxyRoute route = ListProxyRoute(rotation.choice().list[static_cast<size_t>(index)], index);
    route.leftOut = leftOut;
    return rotation.settle(route, failure, tried);
}

// Three failures in a row leave a proxy out; an answer in between starts the count anew.
TEST(ProxyRotation, ThreeFailuresInARowLeaveAProxyOut)
{
    ProxyRotation rotation(ThreeProxies());
    EXPECT_TRUE(Settle(rotation, 0, &Gone));
    EXPECT_TRUE(Settle(rotation, 0, &Gone));
    EXPECT_FALSE(Settle(rotation, 0, nullptr));
    Settle(rotation, 0, &Gone);
    Settle(rotation, 0, &Gone);
    EXPECT_TRUE(rotation.leftOut().isEmpty());
    Settle(rotation, 0, &Gone);
    EXPECT_EQ(rotation.leftOut(), QStringList { u"Proxy a:1 nicht erreichbar."_s });
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Next(rotation), 0);
    EXPECT_EQ(rotation.shareOf(0, 4), 0);

    // Further failures of a proxy left out change nothing.
    Settle(rotation, 0, &Gone);
    EXPECT_EQ(rotation.leftOut().size(), 1);

    const FetchFailure login { FetchFailure::Kind::ProxyAuth, u"b"_s, 0 };
    const FetchFailure thirdGone { FetchFailure::Kind::ProxyUnreachable, u"c:3"_s, 0 };
    for (int i = 0; i < 3; ++i) {
        Settle(rotation, 1, &login);
        Settle(rotation, 2, &thirdGone);
    }
    EXPECT_EQ(rotation.lastFailure().host, u"c:3"_s);
    EXPECT_EQ(rotation.leftOut(),
        (QStringList { u"Proxy a:1 nicht erreichbar."_s, u"Proxy b verlangt eine Anmeldung."_s,
            u"Proxy c:3 nicht erreichbar."_s }));
    // With every proxy left out a request still tries each once, in turn; then none is left.
    EXPECT_EQ(Next(rotation), 0);
    EXPECT_EQ(Next(rotation, { 0 }), 1);
    EXPECT_EQ(Next(rotation, { 0, 1 }), 2);
    EXPECT_EQ(Next(rotation, { 0, 1, 2 }), -1);
}

// A failure that a failing service causes through every proxy alike (the proxy's error
// page, no whole answer) leaves a proxy out only while another one brings answers.
TEST(ProxyRotation, FailuresTheServiceMayCauseLeaveOutOnlyWhileOthersAnswer)
{
    struct Case {
        const char* name;
        FetchFailure failure;
    };
    const Case cases[] = {
        { "errorPage", { FetchFailure::Kind::ProxyFault, u"a:1"_s, 502 } },
        { "noAnswer", { FetchFailure::Kind::ProxyNoAnswer, u"a:1"_s, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyRotation rotation(ThreeProxies());
        // Every proxy fails alike: none is left out, however often.
        for (int i = 0; i < 5; ++i)
            for (int index = 0; index < 3; ++index)
                EXPECT_TRUE(Settle(rotation, index, &c.failure));
        EXPECT_TRUE(rotation.leftOut().isEmpty());

        // Once another answers, the next failure of a proxy three times failing leaves it out.
        Settle(rotation, 1, nullptr);
        Settle(rotation, 0, &c.failure);
        EXPECT_EQ(rotation.leftOut(), QStringList { FailureReasonText(c.failure) + u'.' });
        EXPECT_EQ(Next(rotation), 1);
        EXPECT_EQ(Next(rotation), 2);
        EXPECT_EQ(Next(rotation), 1);

        // An answer before its failures began does not count.
        ProxyRotation fresh(ThreeProxies());
        Settle(fresh, 1, nullptr);
        for (int i = 0; i < 3; ++i)
            Settle(fresh, 0, &c.failure);
        EXPECT_TRUE(fresh.leftOut().isEmpty());
        Settle(fresh, 2, nullptr);
        EXPECT_TRUE(fresh.leftOut().isEmpty());
        Settle(fresh, 0, &c.failure);
        EXPECT_EQ(fresh.leftOut().size(), 1);
    }
    // A failure of the service itself is no proxy's: the request does not go again.
    ProxyRotation rotation(ThreeProxies());
    const FetchFailure status { FetchFailure::Kind::HttpStatus, u"example.org"_s, 502 };
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Settle(rotation, 0, &status));
    EXPECT_TRUE(rotation.leftOut().isEmpty());
}

// A proxy left out that answers a request every other proxy failed takes its turns
// again; left out once more, it is not named twice.
TEST(ProxyRotation, ALeftOutProxyThatAnswersAgainIsTakenBackIn)
{
    ProxyRotation rotation(ThreeProxies());
    for (int i = 0; i < 3; ++i)
        Settle(rotation, 0, &Gone);
    EXPECT_EQ(Next(rotation), 1);
    EXPECT_EQ(Next(rotation), 2);
    EXPECT_EQ(Next(rotation), 1);
    EXPECT_EQ(Next(rotation, { 1, 2 }), 0);
    Settle(rotation, 0, nullptr);
    EXPECT_EQ(Next(rotation), 1);
    EXPECT_EQ(Next(rotation), 2);
    EXPECT_EQ(Next(rotation), 0);
    for (int i = 0; i < 3; ++i)
        Settle(rotation, 0, &Gone);
    EXPECT_EQ(rotation.leftOut(), QStringList { u"Proxy a:1 nicht erreichbar."_s });
}

// A proxy left out that fails a request of last resort too is not asked again for a
// while, longer each time; an answer ends its pauses.
TEST(ProxyRotation, ALeftOutProxyThatFailsAgainPausesLongerEachTime)
{
    qint64 now = 0;
    ProxyRotation rotation(ThreeProxies(), {}, [&now] { return now; });
    for (int index = 0; index < 3; ++index)
        for (int i = 0; i < 3; ++i)
            Settle(rotation, index, &Gone);
    const std::optional<ProxyRoute> lastResort = rotation.next(false, "example.org");
    ASSERT_TRUE(lastResort);
    EXPECT_EQ(lastResort->listIndex, 0) << "left out, but no pause yet";
    EXPECT_TRUE(lastResort->leftOut);
    Settle(rotation, 0, &Gone, true);
    EXPECT_EQ(Next(rotation), 1);
    Settle(rotation, 1, &Gone, true);
    EXPECT_EQ(Next(rotation), 2);
    Settle(rotation, 2, &Gone, true);
    EXPECT_EQ(Next(rotation), -1) << "all three pause";
    now += ProxyRotation::FirstPauseMs;
    EXPECT_EQ(Next(rotation), 0);
    Settle(rotation, 0, &Gone, true);
    now += ProxyRotation::FirstPauseMs;
    EXPECT_NE(Next(rotation), 0) << "the second pause is twice as long";
    now += ProxyRotation::FirstPauseMs;
    EXPECT_EQ(Next(rotation, { 1, 2 }), 0);
    for (int i = 0; i < 10; ++i) {
        Settle(rotation, 0, &Gone, true);
        now += ProxyRotation::LongestPauseMs;
    }
    EXPECT_EQ(Next(rotation, { 1, 2 }), 0) << "at most a minute";
    Settle(rotation, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        Settle(rotation, 0, &Gone);
    EXPECT_EQ(Next(rotation, { 1, 2 }), 0) << "back in, left out anew: no pause yet";
    Settle(rotation, 0, &Gone);
    EXPECT_EQ(Next(rotation, { 1, 2 }), 0) << "a request on its way when it was left out tells nothing";
    Settle(rotation, 0, &Gone, true);
    now += ProxyRotation::FirstPauseMs - 1;
    EXPECT_EQ(Next(rotation, { 1, 2 }), -1);
    now += 1;
    EXPECT_EQ(Next(rotation, { 1, 2 }), 0) << "the first pause again";
}

// k connections at once are shared out over the proxies not left out; a proxy whose
// share is busy is passed over while another has room, and taken when none has.
TEST(ProxyRotation, ConnectionsAreSharedOutAndFullProxiesPassedOver)
{
    ProxyRotation rotation(ThreeProxies());
    const auto shares = [&rotation](int connections) {
        return std::vector<int> { rotation.shareOf(0, connections), rotation.shareOf(1, connections),
            rotation.shareOf(2, connections) };
    };
    EXPECT_EQ(shares(4), (std::vector<int> { 2, 1, 1 }));
    EXPECT_EQ(shares(6), (std::vector<int> { 2, 2, 2 }));
    EXPECT_EQ(shares(8), (std::vector<int> { 3, 3, 2 }));
    // Fewer connections than proxies: each proxy still takes its turn, one at a time.
    EXPECT_EQ(shares(2), (std::vector<int> { 1, 1, 1 }));
    EXPECT_EQ(rotation.shareOf(3, 4), 0);
    for (int i = 0; i < 3; ++i)
        Settle(rotation, 1, &Gone);
    EXPECT_EQ(shares(4), (std::vector<int> { 2, 0, 2 }));
    EXPECT_EQ(shares(5), (std::vector<int> { 3, 0, 2 }));

    ProxyRotation turns(ThreeProxies());
    const auto full = [](int index) { return index == 1; };
    const auto next = [&turns, &full](const std::vector<int>& tried) {
        const std::optional<ProxyRoute> route = turns.next(false, "example.org", tried, full);
        return route ? route->listIndex : -1;
    };
    EXPECT_EQ(next({}), 0);
    EXPECT_EQ(next({}), 2);
    EXPECT_EQ(next({}), 0);
    EXPECT_EQ(next({ 0, 2 }), 1);
}

// "Kein Proxy" goes straight out whatever the environment says; "System" reads it.
TEST(ProxyRotation, NoneGoesStraightAndSystemAsksTheEnvironment)
{
    int asked = 0;
    const auto environment = [&asked] {
        ++asked;
        return ProxyEnvironment { "http://proxy.example:3128", "", "" };
    };
    ProxyRotation none(ProxyChoice {}, environment);
    EXPECT_TRUE(none.next(false, "example.org")->direct());
    EXPECT_EQ(asked, 0);
    ProxyRotation system({ ProxyMode::System, {} }, environment);
    EXPECT_EQ(system.next(false, "example.org")->proxy, "http://proxy.example:3128");
    EXPECT_TRUE(system.next(true, "example.org")->direct());
    EXPECT_EQ(asked, 2);
}

TEST(ProxyRotation, SystemRoutesFollowTheVariables)
{
    struct Case {
        const char* name;
        ProxyEnvironment environment;
        bool secure;
        QByteArray host;
        QByteArray proxy; // empty: straight
        bool forwardsHttp;
        QString label;
    };
    const Case cases[] = {
        { "plain", { "http://p.example:3128", "", "" }, false, "example.org", "http://p.example:3128", true,
            u"p.example:3128"_s },
        { "withoutScheme", { "p.example:8080", "", "" }, false, "example.org", "http://p.example:8080", true,
            u"p.example:8080"_s },
        { "withoutPort", { "p.example", "", "" }, false, "example.org", "http://p.example", true, u"p.example:1080"_s },
        { "socks", { "socks5h://s.example:1080", "", "" }, false, "example.org", "socks5h://s.example:1080", false,
            u"s.example:1080"_s },
        { "httpsTakesItsOwn", { "http://p.example:3128", "http://q.example:3129", "" }, true, "example.org",
            "http://q.example:3129", true, u"q.example:3129"_s },
        { "httpsWithoutOne", { "http://p.example:3128", "", "" }, true, "example.org", "", false, {} },
        { "noProxyAll", { "http://p.example:3128", "", "*" }, false, "example.org", "", false, {} },
        { "noProxyDomain", { "http://p.example:3128", "", "localhost, .Example.org" }, false, "api.example.org", "",
            false, {} },
        { "noProxyHost", { "http://p.example:3128", "", "example.org" }, false, "example.org", "", false, {} },
        { "noProxyOtherDomain", { "http://p.example:3128", "", "ample.org" }, false, "example.org",
            "http://p.example:3128", true, u"p.example:3128"_s },
        { "ipv6Proxy", { "http://[::1]:3128", "", "" }, false, "example.org", "http://[::1]:3128", true,
            u"[::1]:3128"_s },
        { "ipv6Socks", { "socks5://[2001:db8::1]:1080", "", "" }, false, "example.org", "socks5://[2001:db8::1]:1080",
            false, u"[2001:db8::1]:1080"_s },
        { "noProxyCidr", { "http://p.example:3128", "", "example.org, 127.0.0.0/8" }, false, "127.1.2.3", "", false,
            {} },
        { "noProxyCidrOutside", { "http://p.example:3128", "", "127.0.0.0/8" }, false, "128.0.0.1",
            "http://p.example:3128", true, u"p.example:3128"_s },
        { "noProxyCidrOddPrefix", { "http://p.example:3128", "", "10.1.0.0/17" }, false, "10.1.127.255", "", false,
            {} },
        { "noProxyCidrOddPrefixOutside", { "http://p.example:3128", "", "10.1.0.0/17" }, false, "10.1.128.0",
            "http://p.example:3128", true, u"p.example:3128"_s },
        { "noProxyCidrAll", { "http://p.example:3128", "", "0.0.0.0/0" }, false, "192.0.2.7", "", false, {} },
        { "noProxyCidrNotAName", { "http://p.example:3128", "", "127.0.0.0/8" }, false, "localhost",
            "http://p.example:3128", true, u"p.example:3128"_s },
        { "noProxyCidrBadPrefix", { "http://p.example:3128", "", "127.0.0.0/33,127.0.0.0/x,127.0.0.0/" }, false,
            "127.0.0.1", "http://p.example:3128", true, u"p.example:3128"_s },
        { "noProxyAddressIsNoDomain", { "http://p.example:3128", "", ".0.0.1" }, false, "127.0.0.1",
            "http://p.example:3128", true, u"p.example:3128"_s },
        { "noProxyIpv6Cidr", { "http://p.example:3128", "", "::1/128" }, false, "::1", "", false, {} },
        { "noProxyIpv6CidrBrackets", { "http://p.example:3128", "", "fd00::/8" }, false, "[fd12::7]", "", false, {} },
        { "noProxyIpv6Address", { "http://p.example:3128", "", "[::1]" }, false, "::1", "", false, {} },
        { "noProxyIpv6Outside", { "http://p.example:3128", "", "::1/128" }, false, "::2", "http://p.example:3128", true,
            u"p.example:3128"_s },
        { "noProxyIpv6NotIpv4", { "http://p.example:3128", "", "::/0" }, false, "127.0.0.1", "http://p.example:3128",
            true, u"p.example:3128"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProxyRoute route = SystemProxyRoute(c.environment, c.secure, c.host);
        EXPECT_EQ(route.proxy, c.proxy);
        EXPECT_EQ(route.forwardsHttp, c.forwardsHttp);
        EXPECT_EQ(route.label, c.label);
        EXPECT_EQ(route.listIndex, -1);
    }
}

} // namespace
} // namespace tarnel::test
