/*
 * Sends one keyword through the real form to a local fake server and compares the complete request
 * with the expected text. Each case chooses Google or Bing and stores a language, a country and a
 * market, then clicks the search button. Google may add only hl and gl, Bing only mkt, and an
 * empty choice adds no parameter.
 */
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct RequestCase {
    const char* name;
    bool bing;
    QString language;
    QString country;
    QString market;
    QByteArray target; // the request target for the keyword "küche vs"
};

class LanguageMarketRequestTest : public testing::TestWithParam<RequestCase> { };

// The whole request as it reaches the service: only the target changes with the choices.
TEST_P(LanguageMarketRequestTest, SendsTheChosenParametersAfterTheQuery)
{
    const RequestCase& c = GetParam();
    FakeHttpServer server;
    FormFixture f;
    // Both services point to the same server, so only the target reveals which one the form asked.
    f.settings.googleSuggestHost = server.address();
    f.settings.bingSuggestHost = server.address();
    f.settings.timeoutOverrideMs = 2000;
    TForm1& form = f.start();
    if (c.bing)
        form.Check(form.Bing);
    UserSettings chosen;
    chosen.googleLanguage = c.language;
    chosen.googleCountry = c.country;
    chosen.bingMarket = c.market;
    // The choices must be stored before the click below, since that harvest is the one to carry
    // them.
    form.Run([&form, &chosen] { form.StoreUserSettings(chosen); });
    form.Memo1.setText(u"küche vs"_s);

    form.Run(&TForm1::Button1Click);

    // Stops the test here if nothing arrived, because the next check reads element 0.
    ASSERT_EQ(server.requests().size(), 1);
    // Comparing the full text also catches a header that is added, dropped or moved.
    EXPECT_EQ(server.requests()[0],
        "GET " + c.target
            + " HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "Accept: text/html, */*\r\n"
              "Accept-Encoding: identity\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
              "\r\n");
}

// GoogleIgnoresTheMarket and BingNoChoice set the values of the other service on purpose and
// expect the same target as without them.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageMarketRequestTest,
    testing::Values(
        RequestCase { "GoogleNoChoice", false, {}, {}, {}, "/complete/search?output=toolbar&q=k%C3%BCche+vs" },
        RequestCase {
            "GoogleIgnoresTheMarket", false, {}, {}, u"de-DE"_s, "/complete/search?output=toolbar&q=k%C3%BCche+vs" },
        RequestCase { "GoogleLanguageAndCountry", false, u"de"_s, u"AT"_s, {},
            "/complete/search?output=toolbar&q=k%C3%BCche+vs&hl=de&gl=AT" },
        RequestCase {
            "GoogleCountryAlone", false, {}, u"CH"_s, {}, "/complete/search?output=toolbar&q=k%C3%BCche+vs&gl=CH" },
        RequestCase { "BingNoChoice", true, u"de"_s, u"DE"_s, {}, "/osjson.aspx?query=k%C3%BCche+vs" },
        RequestCase { "BingMarket", true, {}, {}, u"de-CH"_s, "/osjson.aspx?query=k%C3%BCche+vs&mkt=de-CH" }),
    [](const testing::TestParamInfo<RequestCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnel::test
