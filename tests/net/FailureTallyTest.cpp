// The tally of a harvest's requests: when its first requests all found no way to the
// host, it says so, so that the harvest can stop instead of failing every keyword.

#include "net/FetchFailure.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = FetchFailure::Kind;

// One run of requests, told by its outcomes alone; the test supplies the hosts.
struct UnreachableCase {
    const char* name;
    // The outcome of each request in turn: a failure's kind, or none for a success.
    std::vector<std::optional<Kind>> outcomes;
    // Empty when the tally must not give up on the host.
    QString host; // what unreachableHost() says afterwards
};

class Unreachable : public testing::TestWithParam<UnreachableCase> { };

// The verdict is read once, after the last outcome, so a case may go on beyond the third request
// to show that it no longer changes.
TEST_P(Unreachable, OnlyWhenTheFirstThreeAllFoundNoWay)
{
    const UnreachableCase& c = GetParam();
    FailureTally tally;
    int i = 0;
    for (const std::optional<Kind>& outcome : c.outcomes) {
        // The first request has a host of its own, which shows that the tally names the host of
        // the first failure and not that of the latest.
        if (outcome)
            tally.failed({ *outcome, i == 0 ? u"erster.example"_s : u"weiterer.example"_s, 0 });
        else
            tally.succeeded();
        ++i;
    }
    EXPECT_EQ(tally.unreachableHost(), c.host);
}

// NoConnection, NameNotFound and ProxyUnreachable count as "no way", also mixed. A time-out, a
// proxy that wants a login or an HTTP status does not, since one of these among the first three
// leaves the host empty. So does a success, and for good: in the last case three refusals in a row
// follow it and still give no verdict.
INSTANTIATE_TEST_SUITE_P(Outcomes, Unreachable,
    testing::Values(UnreachableCase { "threeRefused", { Kind::NoConnection, Kind::NoConnection, Kind::NoConnection },
                        u"erster.example"_s },
        UnreachableCase {
            "namesAndRefusals", { Kind::NameNotFound, Kind::NoConnection, Kind::NameNotFound }, u"erster.example"_s },
        UnreachableCase { "onlyTwo", { Kind::NoConnection, Kind::NoConnection }, {} },
        UnreachableCase { "aTimeOutAmongThem", { Kind::NoConnection, Kind::TimeOut, Kind::NoConnection }, {} },
        UnreachableCase {
            "anAnswerFirst", { std::nullopt, Kind::NoConnection, Kind::NoConnection, Kind::NoConnection }, {} },
        UnreachableCase { "proxyGone", { Kind::ProxyUnreachable, Kind::ProxyUnreachable, Kind::ProxyUnreachable },
            u"erster.example"_s },
        UnreachableCase { "proxyAsksForLogin", { Kind::ProxyAuth, Kind::ProxyAuth, Kind::ProxyAuth }, {} },
        UnreachableCase { "statusFirst", { Kind::HttpStatus, Kind::NoConnection, Kind::NoConnection }, {} },
        UnreachableCase { "laterFailuresDoNotCount",
            { Kind::NoConnection, std::nullopt, Kind::NoConnection, Kind::NoConnection, Kind::NoConnection }, {} }),
    [](const testing::TestParamInfo<UnreachableCase>& param) { return std::string(param.param.name); });

// The proxies left out of a run are told after the count of failures, each once, also
// when every request went through another proxy.
TEST(TallyMessage, NamesTheProxiesLeftOut)
{
    // The second text is for exactly one failure and takes just the total; the third takes the
    // failures first and then the total, as in "2 von 3".
    const FailureWording wording { u"Die Anfrage ist fehlgeschlagen"_s, u"1 von %1 Anfragen ist fehlgeschlagen"_s,
        u"%1 von %2 Anfragen sind fehlgeschlagen"_s };
    // The sentence for this failure is the same text as goneSentence. The cases rely on that to
    // check that a proxy is not named twice, once as the reason of a failure and once as left out.
    const FetchFailure gone { Kind::ProxyUnreachable, u"10.0.0.5:3128"_s, 0 };
    const QString goneSentence = u"Proxy 10.0.0.5:3128 nicht erreichbar."_s;
    struct Case {
        const char* name;
        std::vector<std::optional<FetchFailure>> outcomes;
        QStringList leftOut;
        QString message;
    };
    // The message is built from up to three parts: the count with its reason in brackets, the
    // sentences on left-out proxies, and the advice to check the settings. The count is missing
    // when nothing failed and also when the first three requests found no way out; the advice
    // comes only in that last situation. In "theSummarysReason" two of three failed, the bracket
    // already names the proxy, and its sentence is not added again. With nothing to tell the
    // message is empty.
    const Case cases[] = {
        { "allWentElsewhere", { std::nullopt, std::nullopt }, { goneSentence, goneSentence }, goneSentence },
        { "otherFailures", { std::nullopt, FetchFailure { Kind::HttpStatus, u"a.example"_s, 500 } },
            { goneSentence, u"Proxy 10.0.0.6 verlangt eine Anmeldung."_s },
            u"1 von 2 Anfragen ist fehlgeschlagen (HTTP 500). Proxy 10.0.0.5:3128 nicht erreichbar. Proxy 10.0.0.6 "
            "verlangt eine Anmeldung."_s },
        { "theSummarysReason", { std::nullopt, gone, gone }, { goneSentence },
            u"2 von 3 Anfragen sind fehlgeschlagen (Proxy 10.0.0.5:3128 nicht erreichbar)."_s },
        { "noWayOut", { gone, gone, gone }, { goneSentence },
            u"Proxy 10.0.0.5:3128 nicht erreichbar. Bitte die Proxy-Einstellungen prüfen."_s },
        { "noWayOutOfTwo", { gone, gone, gone }, { u"Proxy 10.0.0.4:3128 nicht erreichbar."_s, goneSentence },
            u"Proxy 10.0.0.4:3128 nicht erreichbar. Proxy 10.0.0.5:3128 nicht erreichbar. Bitte die "
            "Proxy-Einstellungen prüfen."_s },
        { "nothingToTell", { std::nullopt }, {}, {} },
    };
    for (const Case& c : cases) {
        // Names the case in a failure report, as all cases share one test.
        SCOPED_TRACE(c.name);
        FailureTally tally;
        for (const std::optional<FetchFailure>& outcome : c.outcomes) {
            if (outcome)
                tally.failed(*outcome);
            else
                tally.succeeded();
        }
        // Handed over after the outcomes and with repeats, as in the first case, which gives the
        // same sentence twice and expects it once.
        for (const QString& sentence : c.leftOut)
            tally.leftOut(sentence);
        EXPECT_EQ(TallyMessage(tally, wording), c.message);
    }
}

} // namespace
} // namespace tarnel::test
