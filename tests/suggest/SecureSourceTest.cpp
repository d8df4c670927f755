#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "suggest/SuggestionHarvest.h"
#include "support/LocalFeedServer.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Amazon is asked over HTTPS with the certificate checks of the feed download: a server
// whose certificate is trusted answers, the same server untrusted is a failed request
// that says so, and the plain HTTP of the tests goes nowhere near TLS.
TEST(SecureSource, AmazonIsAskedOverHttpsWithTheCertificateChecked)
{
    LocalFeedServer server;
    server.serve(u"api/2017/suggestions"_s, R"({"suggestions":[{"value":"tee gruen"}]})");
    Settings settings;
    settings.amazonSuggestHost = HostAddress { u"127.0.0.1"_s, server.port() };
    const SuggestionSource source = AmazonSource(settings);
    ASSERT_TRUE(source.host.secure);

    for (const bool trusted : { true, false }) {
        SCOPED_TRACE(trusted);
        settings.extraCaFile = trusted ? server.caFile() : QString();
        HttpClient client(SuggestClientOptions(settings));
        TextBoxModel keywords;
        keywords.setText(u"tee"_s);
        const TextBoxList keywordList(keywords);
        TextBoxModel work;
        TextBoxModel suggestions;
        NoWorkProgress progress;
        FailureTally requests;
        HarvestSuggestions(source, client, { keywordList, work, suggestions }, progress, requests, HarvestPacing {});
        if (trusted) {
            ASSERT_EQ(Lines(suggestions).Count(), 1);
            EXPECT_EQ(Lines(suggestions).Line(0), u"tee gruen"_s);
            EXPECT_EQ(requests.failures(), 0);
        } else {
            EXPECT_EQ(Lines(suggestions).Count(), 0);
            EXPECT_EQ(RequestFailureMessage(requests, {}),
                u"Die Anfrage ist fehlgeschlagen (Keine sichere Verbindung zu 127.0.0.1)."_s);
        }
    }
    EXPECT_EQ(server.requests(), QStringList { u"/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix=tee"_s });
}

} // namespace
} // namespace tarnel::test
