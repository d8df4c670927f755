/*
 * Runs the one-at-a-time harvest on scripted answers, without a network, and checks the requests
 * sent and the text left in both lists. The fixture keeps fetcher and text boxes for the whole
 * test, so a second harvest starts from the lists of the first. Table tests feed one answer per
 * keyword line and compare the filtered suggestions, and the attribution tests run each script
 * twice to show that asking for origins and hits leaves the lists unchanged.
 */
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "suggest/SuggestionHarvest.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Answers the requests from a script, in order; an empty entry fails that request.
class ScriptedFetcher final : public TextFetcher {
public:
    // Used up from the front, so a second harvest needs it filled again. An empty QString is an
    // answer without text and not a failure.
    std::deque<std::optional<QString>> answers;
    QStringList targets;
    QStringList hosts;

    QString Get(const HostAddress& host, const QString& requestTarget) override
    {
        // Recorded before the script is looked at, so failed requests show up in hosts and targets
        // too.
        hosts.append(host.host + u':' + QString::number(host.port));
        targets.append(requestTarget);
        // Asking beyond the script fails like a broken connection, so a surplus request shows as
        // an extra target and not as a crash.
        if (answers.empty())
            throw AppError(u"keine Antwort"_s);
        // The entry is moved out before pop_front() destroys it.
        std::optional<QString> answer = std::move(answers.front());
        answers.pop_front();
        if (!answer)
            throw AppError(u"Verbindung abgebrochen"_s);
        return *answer;
    }
};

class SuggestionHarvestTest : public testing::Test {
protected:
    // Gives back what the harvest returns, which in these tests is the number of final suggestion
    // lines.
    qsizetype harvest(const SuggestionSource& source, const QString& keywordText,
        std::vector<qsizetype>* origins = nullptr, std::vector<SuggestionHits>* hits = nullptr)
    {
        keywords.setText(keywordText);
        // The list is built anew over the box for each call, after the keywords were set.
        keywordList.emplace(keywords);
        NoWorkProgress progress;
        // The tally ends with the call, so these tests see a failure by its effect on the lists.
        FailureTally requests;
        return HarvestSuggestions(
            source, fetcher, {*keywordList, work, suggestions, origins, hits}, progress, requests);
    }

    const HostAddress host{u"suggest.example"_s, 8080};
    ScriptedFetcher fetcher;
    TextBoxModel keywords;
    std::optional<TextBoxList> keywordList;
    // Both boxes start without scroll bars, so a test can see the harvest switch them on.
    TextBoxModel work{TextBoxModel::ScrollBars::None};
    TextBoxModel suggestions{TextBoxModel::ScrollBars::None};
};

TEST_F(SuggestionHarvestTest, BingWorkedExample)
{
    fetcher.answers = {uR"(["kaffee maschine",["kaffee maschine","kaffee maschine test","kaffee maschine k\u00fcche"]])"_s};
    // Old text in both boxes shows that a harvest replaces their content and does not append to
    // it.
    work.setText(u"alt"_s);
    suggestions.setText(u"alt\r\n"_s);

    EXPECT_EQ(harvest(BingSource(host), u"kaffee maschine"_s), 3);

    EXPECT_EQ(fetcher.targets, QStringList{u"/osjson.aspx?query=kaffee+maschine"_s});
    EXPECT_EQ(fetcher.hosts, QStringList{u"suggest.example:8080"_s});
    // The work list is the stage before duplicates and escapes are handled: the echoed query and
    // the equal first suggestion both stand there, and the "ü" is still escaped.
    EXPECT_EQ(work.text(), u"kaffee maschine\r\nkaffee maschine\r\nkaffee maschine test\r\nkaffee maschine k\\u00fcche"_s);
    // The final list holds the line once, with the escape turned into a letter and a break after
    // the last line.
    EXPECT_EQ(suggestions.text(), u"kaffee maschine\r\nkaffee maschine test\r\nkaffee maschine küche\r\n"_s);
    EXPECT_EQ(work.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_EQ(suggestions.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_EQ(suggestions.updateCount(), 0);
}

TEST_F(SuggestionHarvestTest, GoogleWorkedExample)
{
    fetcher.answers = {uR"(<?xml version="1.0"?><results><entry><suggestion data="kaffee"/></entry><entry><suggestion data="kaffee &amp; kuchen"/></entry></results>)"_s};

    EXPECT_EQ(harvest(GoogleSource(host), u"kaffee"_s), 2);

    EXPECT_EQ(fetcher.targets, QStringList{u"/complete/search?output=toolbar&q=kaffee"_s});
    TextBoxList workLines(work);
    // The work list still holds the tags, each on a line of its own. It begins with an empty line
    // because the first tag gets a break before it.
    ASSERT_EQ(workLines.Count(), 18);
    EXPECT_TRUE(work.text().startsWith(u"\r\n<?xml"_s));
    EXPECT_EQ(workLines.Line(1), uR"(<?xml version="1.0"?>)"_s);
    EXPECT_EQ(workLines.Line(7), u"kaffee"_s);
    EXPECT_EQ(workLines.Line(13), u"kaffee &amp; kuchen"_s);
    EXPECT_EQ(workLines.Line(17), u"</results>"_s);
    // Only the texts between the tags remain. The entity &amp; is passed on as it came.
    EXPECT_EQ(suggestions.text(), u"kaffee\r\nkaffee &amp; kuchen\r\n"_s);
}

// The second and fourth request fail. "eins" comes again with the third answer and is not added
// twice, so two lines remain out of three received.
TEST_F(SuggestionHarvestTest, AFailingKeywordAddsNothingAndTheOthersGoOn)
{
    fetcher.answers = {uR"(<r><suggestion data="eins"/></r>)"_s, std::nullopt,
                       uR"(<r><suggestion data="drei"/><suggestion data="eins"/></r>)"_s, std::nullopt};

    EXPECT_EQ(harvest(GoogleSource(host), u"a\r\nb\r\nc\r\nd"_s), 2);

    EXPECT_EQ(fetcher.targets.size(), 4);
    EXPECT_EQ(suggestions.text(), u"eins\r\ndrei\r\n"_s);
    // The last keyword failed: the work list shows the answer of the one before.
    EXPECT_TRUE(work.text().contains(u"\r\ndrei\r\n"_s));
}

TEST_F(SuggestionHarvestTest, AnEmptyKeywordListSendsNothingAndEmptiesBothLists)
{
    work.setText(u"alt"_s);
    suggestions.setText(u"alt"_s);

    // The script is empty too, and the check on targets below shows that not even a failing
    // request was tried.
    EXPECT_EQ(harvest(GoogleSource(host), QString()), 0);

    EXPECT_TRUE(fetcher.targets.isEmpty());
    EXPECT_TRUE(work.text().isEmpty());
    EXPECT_TRUE(suggestions.text().isEmpty());
}

TEST_F(SuggestionHarvestTest, EveryLineIsAKeywordTheEmptyOneIncluded)
{
    // The answers only keep the requests from failing; what is checked is how the lines are sent.
    fetcher.answers = {u"x"_s, u"y"_s, u"z"_s};

    harvest(BingSource(host), u" kaffee \r\n\r\nküche & co"_s);

    // Spaces at the edges are not trimmed but sent as '+', and the empty line in the middle
    // becomes a request with an empty query.
    EXPECT_EQ(fetcher.targets, (QStringList{u"/osjson.aspx?query=+kaffee+"_s, u"/osjson.aspx?query="_s,
                                            u"/osjson.aspx?query=k%C3%BCche+%26+co"_s}));
}

struct AnswerCase {
    const char* name;
    bool bing;
    // One answer for each keyword line, in order.
    QStringList answers;
    QString suggestions;
};

class HarvestAnswerTest : public SuggestionHarvestTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(HarvestAnswerTest, CollectsTheFilteredLines)
{
    const AnswerCase& c = GetParam();
    fetcher.answers.assign(c.answers.begin(), c.answers.end());
    QStringList keywordLines;
    // As many keywords as answers, so the script is used up exactly and no request fails for lack
    // of one.
    for (qsizetype i = 0; i < c.answers.size(); ++i)
        keywordLines.append(u"k"_s + QString::number(i));

    harvest(c.bing ? BingSource(host) : GoogleSource(host), keywordLines.join(u"\r\n"_s));

    EXPECT_EQ(suggestions.text(), c.suggestions);
}

// The Bing cases mark the limits of the mending for an empty array. ["xyz",[]] gives "xyz", also
// with a line break behind it. After two strings, behind an escaped quote or with other text
// following, the rest stays in the line, as in "y,[]]". The _s literal keeps the NUL inside the
// string, so that case shows the harvest cutting there and not the literal. In the HTML case the
// text behind a closing tag keeps its leading space.
INSTANTIATE_TEST_SUITE_P(
    Answers, HarvestAnswerTest,
    testing::Values(
        AnswerCase{"GoogleWithoutSuggestions", false, {uR"(<?xml version="1.0"?><toplevel></toplevel>)"_s}, {}},
        AnswerCase{"HtmlPageKeepsItsTextLines",
                   false,
                   {u"<html>\n<body>\r\n<p>Seite</p> weg\n</body></html>"_s},
                   u"Seite\r\n weg\r\n"_s},
        AnswerCase{"SameSuggestionFromTwoKeywordsStaysOnceAtItsFirstPlace",
                   false,
                   {uR"(<a><suggestion data="b"/><suggestion data="a"/></a>)"_s,
                    uR"(<a><suggestion data="c"/><suggestion data="a"/></a>)"_s},
                   u"b\r\na\r\nc\r\n"_s},
        AnswerCase{"GoogleKeepsCaseApart",
                   false,
                   {uR"(<a><suggestion data="Wie"/><suggestion data="wie"/><suggestion data="wie "/></a>)"_s},
                   u"Wie\r\nwie\r\nwie \r\n"_s},
        AnswerCase{"BingEscapedAndPlainSpellingEndAsOneLine",
                   true,
                   {uR"(["k",["k\u00fcche"]])"_s, uR"(["k",["küche"]])"_s},
                   u"k\r\nküche\r\n"_s},
        AnswerCase{"BingKeepsOtherEscapes",
                   true,
                   {uR"(["q",["\u00E4 \u00c4 \u00e9"]])"_s},
                   u"q\r\n\\u00E4 \\u00c4 \\u00e9\r\n"_s},
        AnswerCase{"BingDropsQuotesAndKeepsTheirBackslash",
                   true,
                   {uR"(["q",["sag \"hallo\""]])"_s},
                   u"q\r\nsag \\hallo\\\r\n"_s},
        AnswerCase{"BingEmptySuggestionArrayYieldsTheQuery", true, {uR"(["xyz",[]])"_s}, u"xyz\r\n"_s},
        AnswerCase{"BingEmptyQueryAndEmptySuggestionArrayAddNothing", true, {uR"(["",[]])"_s}, {}},
        AnswerCase{"BingQueryWithAnEscapedBackslashIsMended", true, {uR"(["a\\",[]])"_s}, u"a\\\\\r\n"_s},
        AnswerCase{"BingSuggestionHoldingTheEmptyArrayTextStaysAsItCame",
                   true,
                   {uR"(["q",["a\",[]]b","c"]])"_s},
                   u"q\r\na\\,[]]b\r\nc\r\n"_s},
        AnswerCase{"BingEmptyArrayAfterTwoStringsIsNotMended", true, {uR"(["x","y",[]])"_s}, u"x\r\ny,[]]\r\n"_s},
        AnswerCase{"BingEscapedClosingQuoteIsNotMended", true, {uR"(["a\",[]])"_s}, u"a\\,[]]\r\n"_s},
        AnswerCase{"BingEmptyArrayWithALineBreakAfterItIsMended", true, {u"[\"xyz\",[]]\r\n"_s}, u"xyz\r\n"_s},
        AnswerCase{"BingEmptyArrayWithTextAfterItIsNotMended", true, {u"[\"xyz\",[]]x"_s}, u"xyz,[]]x\r\n"_s},
        AnswerCase{"BingEmptyAnswerAddsNothing", true, {QString()}, {}},
        AnswerCase{"NulEndsTheAnswer", true, {u"[\"a\",[\"b\"]]\0[\"c\",[\"d\"]]"_s}, u"a\r\nb\r\n"_s}),
    [](const testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

struct AttributionCase {
    const char* name;
    // Unlike the table above, this one can hold failures, so keyword index and number of answers
    // drift apart.
    bool bing;
    // One answer per keyword line "k0", "k1", ...; none: that request fails.
    std::vector<std::optional<QString>> answers;
    QString suggestions;
    // For each final line the index of its keyword line, counted from 0 with failed keywords
    // included.
    std::vector<qsizetype> origins;
    // For each final line: how many answers held it, and its best place in them.
    std::vector<std::pair<int, int>> hits;
};

// GoogleTest finds this by argument lookup and prints the case name in messages instead of the raw
// content of the struct.
void PrintTo(const AttributionCase& c, std::ostream* os)
{
    *os << c.name;
}

class AttributionTest : public SuggestionHarvestTest, public testing::WithParamInterface<AttributionCase> {};

// Asking which keyword brought each line changes nothing of the harvest.
TEST_P(AttributionTest, NamesTheFirstKeywordOfEachFinalLineAndChangesNothing)
{
    const AttributionCase& c = GetParam();
    const SuggestionSource source = c.bing ? BingSource(host) : GoogleSource(host);
    QStringList keywordLines;
    for (size_t i = 0; i < c.answers.size(); ++i)
        keywordLines.append(u"k"_s + QString::number(i));

    // The script is filled for the plain run here and again below, since a harvest uses it up.
    fetcher.answers.assign(c.answers.begin(), c.answers.end());
    const qsizetype plainCount = harvest(source, keywordLines.join(u"\r\n"_s));
    // Copied now, because the second harvest writes to the same boxes.
    const QString plainSuggestions = suggestions.text();
    const QString plainWork = work.text();

    fetcher.answers.assign(c.answers.begin(), c.answers.end());
    // Both vectors start with a wrong entry, so the test fails if the harvest appends to them or
    // leaves them alone when nothing is found.
    std::vector<qsizetype> origins { 99 };
    std::vector<SuggestionHits> hits { { 9, 9 } };
    EXPECT_EQ(harvest(source, keywordLines.join(u"\r\n"_s), &origins, &hits), plainCount);

    EXPECT_EQ(suggestions.text(), plainSuggestions);
    EXPECT_EQ(work.text(), plainWork);
    EXPECT_EQ(suggestions.text(), c.suggestions);
    EXPECT_EQ(origins, c.origins);
    // Turned into pairs, which can be compared with the table and printed.
    std::vector<std::pair<int, int>> counted;
    for (const SuggestionHits& line : hits)
        counted.emplace_back(line.answers, line.bestPosition);
    EXPECT_EQ(counted, c.hits);
}

// In the first case "a" is second in one answer and first in the next, so it has 2 answers and
// best place 1, but belongs to keyword 0. "c" stands twice in one answer and counts once, at place
// 2. For Bing the echoed query takes place 1, so "küche" is at 2. Its escaped and plain spellings
// count as one line with two answers, and the keyword that came first owns it, whichever spelling
// it brought.
INSTANTIATE_TEST_SUITE_P(
    Keywords, AttributionTest,
    testing::Values(
        AttributionCase{"SharedLineBelongsToTheFirstKeyword",
                        false,
                        {uR"(<a><suggestion data="b"/><suggestion data="a"/></a>)"_s,
                         uR"(<a><suggestion data="a"/><suggestion data="c"/><suggestion data="c"/></a>)"_s},
                        u"b\r\na\r\nc\r\n"_s,
                        {0, 0, 1},
                        {{1, 1}, {2, 1}, {1, 2}}},
        AttributionCase{"FailedKeywordsOwnNothing",
                        false,
                        {std::nullopt, uR"(<a><suggestion data="x"/></a>)"_s, std::nullopt,
                         uR"(<a><suggestion data="y"/><suggestion data="x"/></a>)"_s},
                        u"x\r\ny\r\n"_s,
                        {1, 3},
                        {{2, 1}, {1, 1}}},
        AttributionCase{"EscapedSpellingFirstKeepsItsKeyword",
                        true,
                        {uR"(["k0",["k\u00fcche"]])"_s, uR"(["k1",["küche","k1 neu"]])"_s},
                        u"k0\r\nküche\r\nk1\r\nk1 neu\r\n"_s,
                        {0, 0, 1, 1},
                        {{1, 1}, {2, 2}, {1, 1}, {1, 3}}},
        AttributionCase{"PlainSpellingFirstKeepsItsKeyword",
                        true,
                        {uR"(["k0",["küche"]])"_s, uR"(["k1",["k\u00fcche"]])"_s},
                        u"k0\r\nküche\r\nk1\r\n"_s,
                        {0, 0, 1},
                        {{1, 1}, {2, 2}, {1, 1}}},
        AttributionCase{"NothingFound", false, {uR"(<a></a>)"_s, std::nullopt}, QString(), {}, {}}),
    [](const testing::TestParamInfo<AttributionCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnel::test
