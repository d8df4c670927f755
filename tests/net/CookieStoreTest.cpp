/*
 * Feeds made-up server answers to a CookieStore and checks what it keeps and what it sends back. A
 * test builds a WireRequest and an AnswerHead, hands both with a fixed time to takeAnswer(), and
 * then reads either cookies(), for the stored fields, or cookieHeaderFor(), for the Cookie header
 * of a later request. The request matters as much as the answer, since its host, path and port
 * decide whether a cookie is accepted and which defaults it gets. Expiry is a separate step: the
 * tests call removeExpired() with a time of their own, so nothing depends on the real clock.
 */
#include "net/http/CookieStore.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnel::test {
namespace {

using http::AnswerHead;
using http::Cookie;
using http::CookieStore;
using http::MakeWireRequest;
using http::WireRequest;

// Seconds since 1970, in November 2023. The expiry tests count from it: Max-Age=60 must give
// 1700000060, and an Expires date in 2021 is already past.
constexpr qint64 Now = 1'700'000'000;

// The target keeps its query, as in a real request line, so the store has to leave the query out
// when it works out a path. The port counts only for cookies with a Port list, hence the default.
WireRequest Request(const char* host, const char* target, int port = 80)
{
    return MakeWireRequest(HostAddress { QString::fromLatin1(host), port }, QString::fromLatin1(target));
}

// A list of pairs, not a map: one answer may carry several headers of the same name, and their
// order shows in the order of the stored cookies.
AnswerHead Head(std::initializer_list<std::pair<QByteArray, QByteArray>> headers)
{
    return AnswerHead { 200, QList<std::pair<QByteArray, QByteArray>>(headers) };
}

// Looks at the name alone and returns the first match, so it suits only tests where a name is
// stored once. The pointer leads into the store's own cookies: use it before the next takeAnswer()
// or removeExpired() and look the cookie up again afterwards.
const Cookie* Find(const CookieStore& store, QByteArrayView name)
{
    for (const Cookie& cookie : store.cookies()) {
        if (cookie.name == name)
            return &cookie;
    }
    return nullptr;
}

struct AcceptCase {
    const char* name;
    const char* host;
    const char* target;
    int port;
    // Passed on as written, so that a case can also test another spelling, such as "SET-COOKIE".
    QByteArray header; // "Set-Cookie" or "Set-Cookie2"
    // A QByteArray because a value may hold a NUL: "a=b\0c" is built with its length of 5, where a
    // plain C string would end after "a=b".
    QByteArray value;
    // The stored form, in lower case and with a leading dot, even where the header gave none:
    // "Example.TEST" is kept as ".example.test".
    std::optional<QByteArray> domain; // none: rejected
    // Compared only for accepted cookies. An empty path is a valid result and differs from "/": a
    // document directly under the root gives "", while Path=/ gives "/".
    QByteArray path;
};

class Acceptance : public testing::TestWithParam<AcceptCase> { };

// Each case has a store of its own, so an empty store afterwards can only mean that this one
// cookie was turned down.
TEST_P(Acceptance, GivesDomainAndPathOrRejects)
{
    const AcceptCase& c = GetParam();
    CookieStore store;
    store.takeAnswer(Request(c.host, c.target, c.port), Head({ { c.header, c.value } }), Now);

    if (!c.domain) {
        EXPECT_TRUE(store.cookies().empty());
        return;
    }
    // ASSERT, not EXPECT: the next lines index the first cookie and must not run on an empty
    // store.
    ASSERT_EQ(store.cookies().size(), 1u);
    EXPECT_EQ(store.cookies()[0].domain, *c.domain);
    EXPECT_EQ(store.cookies()[0].path, c.path);
}

// Three labels, so that one parent domain, ".example.test", may be set and the one above it,
// ".test", may not.
const char* const Host = "www.example.test";
// The default path is the part before the last slash, without the query: "/complete" here. The
// whole path "/complete/search" is the deepest one a cookie may name.
const char* const Google = "/complete/search?output=toolbar&q=kaffee";

INSTANTIATE_TEST_SUITE_P(Rules, Acceptance,
    testing::Values(AcceptCase { "DefaultsAreHostWithDotAndDocumentFolder", Host, Google, 80, "Set-Cookie", "a=1",
                        ".www.example.test", "/complete" },
        AcceptCase { "DocumentAtTheRootGivesAnEmptyPath", Host, "/osjson.aspx?query=x", 80, "Set-Cookie", "a=1",
            ".www.example.test", "" },
        AcceptCase { "DefaultDomainOfAnAddress", "127.0.0.1", "/a/b", 80, "Set-Cookie", "a=1", ".127.0.0.1", "/a" },
        AcceptCase {
            "ParentDomain", Host, Google, 80, "Set-Cookie", "a=1; Domain=.example.test", ".example.test", "/complete" },
        AcceptCase { "DomainWithoutDotGetsOne", Host, Google, 80, "Set-Cookie", "a=1; domain=Example.TEST",
            ".example.test", "/complete" },
        AcceptCase { "TheHostItself", Host, Google, 80, "Set-Cookie", "a=1; Domain=www.example.test",
            ".www.example.test", "/complete" },
        AcceptCase { "ForeignDomain", Host, Google, 80, "Set-Cookie", "a=1; Domain=.other.test", std::nullopt, {} },
        AcceptCase { "LookAlikeDomain", Host, Google, 80, "Set-Cookie", "a=1; Domain=.ample.test", std::nullopt, {} },
        AcceptCase { "TopLevelDomain", Host, Google, 80, "Set-Cookie", "a=1; Domain=.test", std::nullopt, {} },
        AcceptCase { "HostTooFarBelowTheDomain", "a.b.example.test", "/", 80, "Set-Cookie", "a=1; Domain=.example.test",
            std::nullopt, {} },
        AcceptCase { "PartOfAnAddress", "127.0.0.1", "/", 80, "Set-Cookie", "a=1; Domain=.0.0.1", std::nullopt, {} },
        AcceptCase {
            "TheAddressItself", "127.0.0.1", "/", 80, "Set-Cookie", "a=1; Domain=127.0.0.1", ".127.0.0.1", "" },
        AcceptCase { "PathAboveTheRequest", Host, Google, 80, "Set-Cookie", "a=1; Path=/", ".www.example.test", "/" },
        AcceptCase { "PathOfTheRequestItself", Host, Google, 80, "Set-Cookie", "a=1; Path=/complete/search",
            ".www.example.test", "/complete/search" },
        AcceptCase { "PathBesideTheRequest", Host, Google, 80, "Set-Cookie", "a=1; Path=/other", std::nullopt, {} },
        AcceptCase { "PathBelowTheRequest", Host, Google, 80, "Set-Cookie", "a=1; Path=/complete/search/more",
            std::nullopt, {} },
        AcceptCase { "QuotedAttributesOfVersion2", Host, Google, 80, "Set-Cookie2",
            "a=\"1\"; Version=\"1\"; Path=\"/complete\"; Domain=\".example.test\"", ".example.test", "/complete" },
        AcceptCase { "Version2PortListWithTheRequestPort", Host, "/", 8080, "Set-Cookie2",
            "a=1; Version=1; Port=\"80,8080\"", ".www.example.test", "" },
        AcceptCase { "Version2PortListWithoutTheRequestPort", Host, "/", 8080, "Set-Cookie2",
            "a=1; Version=1; Port=\"80\"", std::nullopt, {} },
        AcceptCase { "ReservedName", Host, "/", 80, "Set-Cookie", "$Version=1", std::nullopt, {} },
        AcceptCase { "NoNameValuePair", Host, "/", 80, "Set-Cookie", "justaword; Path=/", std::nullopt, {} },
        AcceptCase { "HeaderNameInAnyCase", Host, "/", 80, "SET-COOKIE", "a=1", ".www.example.test", "" },
        AcceptCase { "BlanksAndTabsAroundNameAndValue", Host, "/", 80, "Set-Cookie", " \ta\t = \tb\t ; Path=/",
            ".www.example.test", "/" },
        AcceptCase { "ControlCharacterOnlyInAnAttribute", Host, "/", 80, "Set-Cookie", "a=1; Comment=x\ry",
            ".www.example.test", "" }),
    [](const testing::TestParamInfo<AcceptCase>& param) { return param.param.name; });

// A control character in a name or value would reach the Cookie header of later
// requests: a CR or LF there lets the server add request headers of its own.
INSTANTIATE_TEST_SUITE_P(ControlCharacters, Acceptance,
    testing::Values(AcceptCase { "LoneCrInValue", Host, "/", 80, "Set-Cookie", "a=b\rX-Injected: 1", std::nullopt, {} },
        AcceptCase { "LineFeedInValue", Host, "/", 80, "Set-Cookie", "a=b\nX-Injected: 1", std::nullopt, {} },
        AcceptCase { "NulInValue", Host, "/", 80, "Set-Cookie", QByteArray("a=b\0c", 5), std::nullopt, {} },
        AcceptCase { "DeleteInValue", Host, "/", 80, "Set-Cookie", "a=b\x7F", std::nullopt, {} },
        AcceptCase { "TabInsideValue", Host, "/", 80, "Set-Cookie", "a=b\tc", std::nullopt, {} },
        AcceptCase { "VerticalTabAtTheEndOfValue", Host, "/", 80, "Set-Cookie", "a=b\x0B; Path=/", std::nullopt, {} },
        AcceptCase { "ControlInName", Host, "/", 80, "Set-Cookie", "a\x01=b", std::nullopt, {} },
        AcceptCase { "CrInQuotedVersion2Value", Host, "/", 80, "Set-Cookie2", "a=\"b\rX-Injected: 1\"; Version=\"1\"",
            std::nullopt, {} }),
    [](const testing::TestParamInfo<AcceptCase>& param) { return param.param.name; });

TEST(CookieStore, SameDomainAndNameReplacesOtherwiseBothStay)
{
    CookieStore store;
    const WireRequest request = Request(Host, "/a/b");
    store.takeAnswer(request, Head({ { "Set-Cookie", "a=1" }, { "Set-Cookie", "a=2; Domain=.example.test" } }), Now);
    store.takeAnswer(request, Head({ { "Set-Cookie", "a=3; Path=/" } }), Now);

    ASSERT_EQ(store.cookies().size(), 2u);
    EXPECT_EQ(store.cookies()[0].value, "3"); // replaced in place, path and all
    EXPECT_EQ(store.cookies()[0].path, "/");
    EXPECT_EQ(store.cookies()[1].value, "2");
}

// A server may send the same cookie in both headers for old and new clients; the Set-Cookie2 one
// counts.
TEST(CookieStore, SetCookie2DropsTheSameNamedSetCookieOfThatAnswer)
{
    CookieStore store;
    const WireRequest request = Request(Host, "/");
    store.takeAnswer(request,
        Head({ { "Set-Cookie", "a=old" }, { "Set-Cookie", "b=kept" }, { "Set-Cookie2", "a=\"new\"; Version=\"1\"" } }),
        Now);

    // b comes first because a=old is gone and the new a was added behind b. The quotes of the
    // Set-Cookie2 value are sent back with it.
    EXPECT_EQ(store.cookieHeaderFor(request), "b=kept; a=\"new\"");
    // Only within one answer: a later Set-Cookie replaces it as usual.
    store.takeAnswer(request, Head({ { "Set-Cookie", "a=later" } }), Now);
    EXPECT_EQ(Find(store, "a")->value, "later");
}

// The six headers bring seven cookies, since the "dated" header also holds "second" behind a
// comma. That comma has to be told from the one after "Fri" in the date.
TEST(CookieStore, ExpiryFromMaxAgeOrExpires)
{
    CookieStore store;
    const WireRequest request = Request(Host, "/");
    store.takeAnswer(request,
        Head({ { "Set-Cookie", "session=1" }, { "Set-Cookie", "minute=1; Max-Age=60" },
            { "Set-Cookie", "maxAgeWins=1; Max-Age=60; Expires=Fri, 01-Jan-2100 00:00:00 GMT" },
            { "Set-Cookie", "dated=1; expires=Fri, 01-Jan-2100 00:00:00 GMT, second=2; path=/" },
            { "Set-Cookie", "past=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT" },
            { "Set-Cookie", "badAge=1; Max-Age=soon" } }),
        Now);

    // 4102444800 is 1 January 2100, 00:00 GMT.
    EXPECT_EQ(Find(store, "dated")->expiresAt, 4102444800); // the comma of the date did not split
    ASSERT_NE(Find(store, "second"), nullptr);
    // Max-Age wins over Expires even where the date is much later.
    EXPECT_EQ(Find(store, "maxAgeWins")->expiresAt, Now + 60);
    // An unreadable Max-Age does not reject the cookie; it stays as one without an expiry time.
    EXPECT_EQ(Find(store, "badAge")->expiresAt, std::nullopt);

    store.removeExpired(Now);
    EXPECT_EQ(Find(store, "past"), nullptr);
    // The end is exclusive: with 60 seconds to live the cookie is still there at Now + 59 and gone
    // at Now + 60.
    store.removeExpired(Now + 59);
    EXPECT_NE(Find(store, "minute"), nullptr);
    store.removeExpired(Now + 60);
    EXPECT_EQ(Find(store, "minute"), nullptr);
    EXPECT_EQ(Find(store, "maxAgeWins"), nullptr);
    // No expiry time means that removeExpired() never takes the cookie, whatever time it is given.
    EXPECT_NE(Find(store, "session"), nullptr);
    EXPECT_NE(Find(store, "dated"), nullptr);
}

// Deletion takes two steps: the new cookie replaces the stored one with an expiry of Now, then
// removeExpired(Now) drops it. The second cookie shows that nothing else goes with it.
TEST(CookieStore, MaxAgeZeroDeletesAStoredCookie)
{
    CookieStore store;
    const WireRequest request = Request(Host, "/");
    store.takeAnswer(request, Head({ { "Set-Cookie", "a=1" }, { "Set-Cookie", "b=1" } }), Now);
    store.takeAnswer(request, Head({ { "Set-Cookie", "a=gone; Max-Age=0" } }), Now);
    store.removeExpired(Now);
    EXPECT_EQ(store.cookieHeaderFor(request), "b=1");
}

// One set of cookies is asked for with different requests. "secure" and "empty" turn up in none of
// the headers below: these requests are plain ones, and a cookie without a value is not sent.
TEST(CookieStore, SendsOnlyTheCookiesThatFitTheRequest)
{
    CookieStore store;
    store.takeAnswer(Request(Host, "/complete/search"),
        Head({ { "Set-Cookie", "root=r; Path=/" }, { "Set-Cookie", "deep=d" },
            { "Set-Cookie", "parent=p; Domain=.example.test; Path=/" }, { "Set-Cookie", "secure=s; Path=/; Secure" },
            { "Set-Cookie", "empty=; Path=/" },
            { "Set-Cookie2", "v2=\"x\"; Version=\"1\"; Path=\"/\"; Port=\"80\"" } }),
        Now);

    // The longer path first.
    EXPECT_EQ(store.cookieHeaderFor(Request(Host, "/complete/search?q=1")), "deep=d; root=r; parent=p; v2=\"x\"");
    // "deep" got the default path "/complete", which "/other" does not begin with.
    EXPECT_EQ(store.cookieHeaderFor(Request(Host, "/other")), "root=r; parent=p; v2=\"x\"");
    // Only v2 has a Port list, and 8080 is not in it; the other cookies go to any port.
    EXPECT_EQ(store.cookieHeaderFor(Request(Host, "/other", 8080)), "root=r; parent=p");
    EXPECT_EQ(store.cookieHeaderFor(Request("api.example.test", "/complete/x")), "parent=p");
    EXPECT_EQ(store.cookieHeaderFor(Request("WWW.Example.Test", "/")), "root=r; parent=p; v2=\"x\"");
    // The domain ".example.test" covers the bare host "example.test" as well.
    EXPECT_EQ(store.cookieHeaderFor(Request("example.test", "/")), "parent=p");
    EXPECT_EQ(store.cookieHeaderFor(Request("other.test", "/")), "");
}

// Commas separate cookies, but neither a comma nor a semicolon inside quotes separates anything,
// and the empty entry in ",," is skipped.
TEST(CookieStore, ListsOfCookiesInOneHeader)
{
    CookieStore store;
    const WireRequest request = Request(Host, "/");
    store.takeAnswer(request,
        Head({ { "Set-Cookie2", "a=\"x,y; z\"; Version=\"1\", b=2; Version=1 ,, c=\"3\"" },
            { "Set-Cookie", "d=4; Path=/, e=5" } }),
        Now);
    // d and e come first although their header came second: an answer's Set-Cookie headers are
    // taken before its Set-Cookie2 ones.
    EXPECT_EQ(store.cookieHeaderFor(request), "d=4; e=5; a=\"x,y; z\"; b=2; c=\"3\"");
}

// Ten cookies more than fit, each in an answer of its own, so that c0 to c9 are pushed out.
TEST(CookieStore, HoldsAtMostItsLimitAndDropsTheOldest)
{
    CookieStore store;
    const WireRequest request = Request(Host, "/");
    for (size_t i = 0; i < CookieStore::MaxCookies + 10; ++i)
        store.takeAnswer(request, Head({ { "Set-Cookie", "c" + QByteArray::number(qulonglong(i)) + "=1" } }), Now);

    EXPECT_EQ(store.cookies().size(), CookieStore::MaxCookies);
    // c9 and c10 are the two sides of the cut: the last one dropped and the oldest one kept.
    EXPECT_EQ(Find(store, "c9"), nullptr);
    EXPECT_NE(Find(store, "c10"), nullptr);
}

} // namespace
} // namespace tarnel::test
