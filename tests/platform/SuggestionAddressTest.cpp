#include "platform/SuggestionAddress.h"

#include "platform/UserSettingsFile.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct UrlCase {
    const char* name;
    QString url;
    bool valid;
    QString host = {};
    int port = 0;
    bool secure = false;
    QString before = {};
    QString after = {};
};

class SuggestionUrlTest : public testing::TestWithParam<UrlCase> { };

TEST_P(SuggestionUrlTest, IsSplitAroundTheQueryOrRefused)
{
    const UrlCase& c = GetParam();
    const std::optional<SuggestionAddress> address = ParseSuggestionUrl(c.url);
    ASSERT_EQ(address.has_value(), c.valid);
    if (!c.valid) {
        EXPECT_FALSE(SuggestionUrlProblem(AddressedService::Amazon, c.url).isEmpty());
        return;
    }
    EXPECT_EQ(address->host.host, c.host);
    EXPECT_EQ(address->host.port, c.port);
    EXPECT_EQ(address->host.secure, c.secure);
    EXPECT_EQ(address->beforeQuery, c.before);
    EXPECT_EQ(address->afterQuery, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuggestionUrlTest,
    testing::Values(UrlCase { "BuiltInYouTube", DefaultSuggestionUrl(AddressedService::YouTube), true,
                        u"suggestqueries.google.com"_s, 0, false, u"/complete/search?client=youtube&ds=yt&q="_s, {} },
        UrlCase { "BuiltInAmazon", DefaultSuggestionUrl(AddressedService::Amazon), true, u"completion.amazon.de"_s, 0,
            true, u"/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix="_s, {} },
        UrlCase { "QueryInTheMiddleWithPort", u"https://api.example.net:8443/v3/s?q=%s&lang=de"_s, true,
            u"api.example.net"_s, 8443, true, u"/v3/s?q="_s, u"&lang=de"_s },
        UrlCase { "QueryInThePath", u"http://127.0.0.1/complete/%s.json"_s, true, u"127.0.0.1"_s, 0, false,
            u"/complete/"_s, u".json"_s },
        UrlCase { "NoQuery", u"https://completion.amazon.de/api?prefix="_s, false },
        UrlCase { "TwoQueries", u"https://example.com/?a=%s&b=%s"_s, false },
        UrlCase { "NoScheme", u"completion.amazon.de/api?prefix=%s"_s, false },
        UrlCase { "OtherScheme", u"ftp://example.com/?q=%s"_s, false },
        UrlCase { "NoPath", u"https://example.com?q=%s"_s, false },
        UrlCase { "PortOutOfRange", u"https://example.com:70000/?q=%s"_s, false },
        UrlCase { "BlankInTarget", u"https://example.com/a b?q=%s"_s, false },
        UrlCase { "UmlautInTarget", u"https://example.com/s\u00fc?q=%s"_s, false },
        UrlCase { "Ipv6Host", u"https://[::1]/?q=%s"_s, false }),
    [](const testing::TestParamInfo<UrlCase>& param) { return std::string(param.param.name); });

struct PortCase {
    const char* name;
    QString port; // as written between "http://h:" and "/%s"
    int number; // 0: the address is refused
};

class SuggestionPortTest : public testing::TestWithParam<PortCase> { };

// The port is ASCII digits alone: whatever else a number conversion would let through
// asks another port than the one written, so the address is bad.
TEST_P(SuggestionPortTest, IsDigitsAloneFromOneTo65535)
{
    const PortCase& c = GetParam();
    const QString url = u"http://h:"_s + c.port + u"/%s"_s;
    const std::optional<SuggestionAddress> address = ParseSuggestionUrl(url);
    if (c.number == 0) {
        EXPECT_FALSE(address.has_value());
        EXPECT_EQ(SuggestionUrlProblem(AddressedService::YouTube, url),
            u"Der Eintrag YouTubeUrl ist keine Adresse der Form https://HOST/PFAD?ANFRAGE mit genau einem %s für die "
            u"Suchanfrage: \""_s
                + url + u"\"."_s);
        return;
    }
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->host.host, u"h"_s);
    EXPECT_EQ(address->host.port, c.number);
    EXPECT_EQ(SuggestionUrlProblem(AddressedService::YouTube, url), QString());
}

INSTANTIATE_TEST_SUITE_P(Ports, SuggestionPortTest,
    testing::Values(PortCase { "Eighty", u"80"_s, 80 }, PortCase { "One", u"1"_s, 1 },
        PortCase { "Highest", u"65535"_s, 65535 }, PortCase { "LeadingZeros", u"0080"_s, 80 },
        PortCase { "Empty", {}, 0 }, PortCase { "Zero", u"0"_s, 0 }, PortCase { "OneTooHigh", u"65536"_s, 0 },
        PortCase { "BeyondAnyInteger", u"99999999999999999999"_s, 0 },
        PortCase { "NulInside", u"8"_s + QChar(0) + u"0"_s, 0 }, PortCase { "BlankBefore", u" 80"_s, 0 },
        PortCase { "TabBefore", u"\t80"_s, 0 }, PortCase { "BlankAndPlus", u" +80"_s, 0 },
        PortCase { "Plus", u"+80"_s, 0 }, PortCase { "MinusZero", u"-0"_s, 0 }, PortCase { "Minus", u"-80"_s, 0 },
        PortCase { "Hexadecimal", u"0x50"_s, 0 }, PortCase { "BlankAfter", u"80 "_s, 0 },
        PortCase { "CarriageReturnAfter", u"80\r"_s, 0 }, PortCase { "BlankInside", u"8 0"_s, 0 },
        PortCase { "FullwidthDigits", u"\uFF18\uFF10"_s, 0 }, PortCase { "ArabicIndicDigits", u"\u0668\u0660"_s, 0 },
        PortCase { "Exponent", u"8e1"_s, 0 }),
    [](const testing::TestParamInfo<PortCase>& param) { return std::string(param.param.name); });

// A service that moved is followed through the settings file, without a new version;
// the driver's host and scheme options still point its requests at a test server.
TEST(SuggestionAddress, TheSettingsFileReplacesTheTableAndTheHostOptionsWin)
{
    TestFolder folder;
    folder.write(u"tarnel.ini"_s,
        "[Einstellungen]\nPauseMs=0\n[Quellen]\nAmazonUrl=https://completion.amazon.com/api/2024/s?prefix=%s&mkt=4\n");
    const UserSettings user = ReadUserSettings(folder.file(u"tarnel.ini"_s)).settings;
    EXPECT_EQ(user.amazonUrl, u"https://completion.amazon.com/api/2024/s?prefix=%s&mkt=4"_s);

    Settings settings;
    SuggestionAddress amazon = AddressOf(AddressedService::Amazon, settings, user);
    EXPECT_EQ(amazon.host.host, u"completion.amazon.com"_s);
    EXPECT_TRUE(amazon.host.secure);
    EXPECT_EQ(amazon.beforeQuery, u"/api/2024/s?prefix="_s);
    EXPECT_EQ(amazon.afterQuery, u"&mkt=4"_s);
    // YouTube keeps the table's address.
    const SuggestionAddress youtube = AddressOf(AddressedService::YouTube, settings, user);
    EXPECT_EQ(youtube.host.host, u"suggestqueries.google.com"_s);
    EXPECT_EQ(youtube.beforeQuery, u"/complete/search?client=youtube&ds=yt&q="_s);

    settings.amazonSuggestHost = HostAddress { u"127.0.0.1"_s, 8080 };
    settings.amazonSecure = false;
    amazon = AddressOf(AddressedService::Amazon, settings, user);
    EXPECT_EQ(amazon.host.host, u"127.0.0.1"_s);
    EXPECT_EQ(amazon.host.port, 8080);
    EXPECT_FALSE(amazon.host.secure);
    EXPECT_EQ(amazon.beforeQuery, u"/api/2024/s?prefix="_s);

    // Storing the choices of "Einstellungen" keeps the address the user wrote.
    WriteUserSettings(folder.file(u"tarnel.ini"_s), user);
    EXPECT_EQ(ReadUserSettings(folder.file(u"tarnel.ini"_s)).settings.amazonUrl, user.amazonUrl);
}

// Without addresses in the settings file, storing the choices writes none either.
TEST(SuggestionAddress, DefaultChoicesWriteNoSourcesGroup)
{
    TestFolder folder;
    WriteUserSettings(folder.file(u"tarnel.ini"_s), UserSettings {});
    EXPECT_FALSE(folder.read(u"tarnel.ini"_s).contains("Quellen"));
}

} // namespace
} // namespace tarnel::test
