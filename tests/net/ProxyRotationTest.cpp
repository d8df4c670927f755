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

// Three failures in a row leave a proxy out; an answer in between starts the count anew.
TEST(ProxyRotation, ThreeFailuresInARowLeaveAProxyOut)
{
    ProxyRotation rotation(ThreeProxies());
    const ProxyRoute first = ListProxyRoute(rotation.choice().list[0], 0);
    rotation.failed(first, Gone);
    rotation.failed(first, Gone);
    rotation.succeeded(first);
    rotation.failed(first, Gone);
    rotation.failed(first, Gone);
    EXPECT_TRUE(rotation.leftOut().isEmpty());
    rotation.failed(first, Gone);
    EXPECT_EQ(rotation.leftOut(), QStringList { u"Proxy a:1 nicht erreichbar."_s });
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Next(rotation), 0);

    // Further failures of a proxy left out change nothing.
    rotation.failed(first, Gone);
    EXPECT_EQ(rotation.leftOut().size(), 1);

    const FetchFailure login { FetchFailure::Kind::ProxyAuth, u"b"_s, 0 };
    const ProxyRoute second = ListProxyRoute(rotation.choice().list[1], 1);
    const ProxyRoute third = ListProxyRoute(rotation.choice().list[2], 2);
    const FetchFailure thirdGone { FetchFailure::Kind::ProxyUnreachable, u"c:3"_s, 0 };
    for (int i = 0; i < 3; ++i) {
        rotation.failed(second, login);
        rotation.failed(third, thirdGone);
    }
    EXPECT_EQ(Next(rotation), -1);
    EXPECT_EQ(rotation.lastFailure().host, u"c:3"_s);
    EXPECT_EQ(rotation.leftOut(),
        (QStringList { u"Proxy a:1 nicht erreichbar."_s, u"Proxy b verlangt eine Anmeldung."_s,
            u"Proxy c:3 nicht erreichbar."_s }));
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
