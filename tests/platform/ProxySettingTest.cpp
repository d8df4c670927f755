#include "platform/ProxySetting.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = ProxyAddress::Kind;

struct Line {
    QString text;
    std::optional<ProxyAddress> proxy; // nothing: refused with problem
    QString problem;
};

TEST(ProxySetting, ListLinesAreReadStrictly)
{
    const QString schemes = u" Erlaubt sind http://HOST:PORT, socks5://HOST:PORT und socks5h://HOST:PORT."_s;
    const Line lines[] = {
        { u"http://10.0.0.5:3128"_s, ProxyAddress { Kind::Http, u"10.0.0.5"_s, 3128 }, {} },
        { u"  socks5://proxy.example:1080/ "_s, ProxyAddress { Kind::Socks5, u"proxy.example"_s, 1080 }, {} },
        { u"SOCKS5H://p-1.example:65535"_s, ProxyAddress { Kind::Socks5Hostname, u"p-1.example"_s, 65535 }, {} },
        { u"proxy.example:3128"_s, {}, u"\"proxy.example:3128\" ist kein Proxy."_s + schemes },
        { u"https://proxy.example:443"_s, {}, u"\"https://proxy.example:443\" ist kein Proxy."_s + schemes },
        { u"socks4://proxy.example:1080"_s, {}, u"\"socks4://proxy.example:1080\" ist kein Proxy."_s + schemes },
        { u"http://ich:geheim@proxy.example:3128"_s, {},
            u"\"http://ich:geheim@proxy.example:3128\" enthält Zugangsdaten. Sie werden nicht gespeichert; bitte den "
            "Proxy ohne Name und Kennwort angeben."_s },
        { u"http://proxy.example"_s, {}, u"\"http://proxy.example\" nennt keinen Port von 1 bis 65535."_s },
        { u"http://:3128"_s, {}, u"\"http://:3128\" nennt keinen gültigen Host."_s },
        { u"http://[::1]:3128"_s, ProxyAddress { Kind::Http, u"::1"_s, 3128 }, {} },
        { u"socks5://[2001:db8::5]:1080/"_s, ProxyAddress { Kind::Socks5, u"2001:db8::5"_s, 1080 }, {} },
        { u"http://::1:3128"_s, {}, u"\"http://::1:3128\" nennt keinen gültigen Host."_s },
        { u"http://[::1]"_s, {}, u"\"http://[::1]\" nennt keinen Port von 1 bis 65535."_s },
        { u"http://[::1]3128"_s, {}, u"\"http://[::1]3128\" nennt keinen gültigen Host."_s },
        { u"http://[::1:3128"_s, {}, u"\"http://[::1:3128\" nennt keinen gültigen Host."_s },
        { u"http://[proxy.example]:3128"_s, {}, u"\"http://[proxy.example]:3128\" nennt keinen gültigen Host."_s },
        { u"http://[fe80::1%eth0]:3128"_s, {}, u"\"http://[fe80::1%eth0]:3128\" nennt keinen gültigen Host."_s },
        { u"http://[]:3128"_s, {}, u"\"http://[]:3128\" nennt keinen gültigen Host."_s },
        { u"http://pröxy.example:3128"_s, {}, u"\"http://pröxy.example:3128\" nennt keinen gültigen Host."_s },
        { u"http://proxy.example:0"_s, {}, u"\"http://proxy.example:0\" nennt keinen Port von 1 bis 65535."_s },
        { u"http://proxy.example:65536"_s, {}, u"\"http://proxy.example:65536\" nennt keinen Port von 1 bis 65535."_s },
        { u"http://proxy.example:+80"_s, {}, u"\"http://proxy.example:+80\" nennt keinen Port von 1 bis 65535."_s },
        { u"http://proxy.example:"_s, {}, u"\"http://proxy.example:\" nennt keinen Port von 1 bis 65535."_s },
        { u"http://proxy.example:80/pfad"_s, {},
            u"\"http://proxy.example:80/pfad\" nennt keinen Port von 1 bis 65535."_s },
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        QString problem;
        EXPECT_EQ(ParseProxyLine(line.text, &problem), line.proxy);
        EXPECT_EQ(problem, line.problem);
    }
}

TEST(ProxySetting, AddressesAreWrittenAsTheListTakesThem)
{
    for (const QString& url : { u"http://10.0.0.5:3128"_s, u"socks5://proxy.example:1080"_s,
             u"socks5h://proxy.example:1"_s, u"http://[::1]:3128"_s, u"socks5://[2001:db8::5]:1080"_s }) {
        const std::optional<ProxyAddress> proxy = ParseProxyLine(url);
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->url(), url);
    }
    EXPECT_EQ(ParseProxyLine(u"http://10.0.0.5:3128"_s)->label(), u"10.0.0.5:3128"_s);
    EXPECT_EQ(ParseProxyLine(u"http://[::1]:3128"_s)->label(), u"[::1]:3128"_s);
}

// Blank lines are no lines; a bad line is named by its number as the user sees it.
TEST(ProxySetting, AListNamesItsFirstBadLine)
{
    const ProxyListReading good = ReadProxyList({ u"http://a:1"_s, u" "_s, u"socks5://b:2"_s });
    EXPECT_EQ(good.proxies.size(), 2U);
    EXPECT_TRUE(good.problem.isEmpty());
    const ProxyListReading bad = ReadProxyList({ u"http://a:1"_s, u""_s, u"b:2"_s, u"c"_s });
    EXPECT_EQ(bad.proxies.size(), 1U);
    EXPECT_TRUE(bad.problem.startsWith(u"Proxy-Liste, Zeile 3: \"b:2\" ist kein Proxy."_s))
        << bad.problem.toStdString();

    EXPECT_EQ(ProxyListLines(u"  http://a:1 \r\n\r\n\tsocks5://b:2\n"_s),
        (QStringList { u"http://a:1"_s, u"socks5://b:2"_s }));
}

TEST(ProxySetting, ModesHaveTheirNames)
{
    for (const ProxyMode mode : { ProxyMode::None, ProxyMode::System, ProxyMode::List })
        EXPECT_EQ(ProxyModeNamed(ProxyModeName(mode)), mode);
    EXPECT_EQ(ProxyModeName(ProxyMode::System), u"system"_s);
    EXPECT_FALSE(ProxyModeNamed(u"List"));
    EXPECT_FALSE(ProxyModeNamed(u""));
}

} // namespace
} // namespace tarnel::test
