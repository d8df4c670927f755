/*
 * Checks how the JSON answers of YouTube and Amazon become suggestions, first in the readers alone
 * and then in a whole harvest. A table of cases feeds raw answer text to ReadYouTubeAnswer or
 * ReadAmazonAnswer and compares the optional list that comes back. One harvest then runs over a
 * scripted TextFetcher instead of the network, so its request targets, kept lines and failure
 * message can be compared exactly. The last test only builds sources and request targets and
 * fetches nothing.
 */
#include "lists/TextBoxList.h"
#include "suggest/SuggestionHarvest.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <deque>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct AnswerCase {
    const char* name;
    // A plain function pointer lets one test body serve both readers; the case picks the one that
    // parses its answer.
    std::optional<QStringList> (*read)(const QString&);
    QString answer;
    std::optional<QStringList> suggestions; // nothing: not of the service's shape
};

class JsonAnswerTest : public testing::TestWithParam<AnswerCase> { };

TEST_P(JsonAnswerTest, YieldsTheSuggestionsOrRefusesTheShape)
{
    // An optional holding an empty list is not equal to std::nullopt, so mixing up "no
    // suggestions" and "wrong shape" fails here in either direction.
    EXPECT_EQ(GetParam().read(GetParam().answer), GetParam().suggestions);
}

// Converts to an optional that holds an empty list: the shape was right, but there was nothing to
// suggest.
const QStringList none;

INSTANTIATE_TEST_SUITE_P(YouTube, JsonAnswerTest,
    testing::Values(
        AnswerCase { "AsServed", ReadYouTubeAnswer,
            uR"(window.google.ac.h(["kaffee",[["kaffee r\u00f6sten",0,[512,433]],["kaffee \"barista\"",0],["kaffee, tee",0]],{"k":1,"q":"x"}]))"_s,
            QStringList { u"kaffee rösten"_s, u"kaffee \"barista\""_s, u"kaffee, tee"_s } },
        AnswerCase { "WithBlanksAndSemicolon", ReadYouTubeAnswer, u"  window.google.ac.h([\"a\",[[\"a <b>\",0]]]);\n"_s,
            QStringList { u"a <b>"_s } },
        AnswerCase { "NoSuggestions", ReadYouTubeAnswer, uR"(window.google.ac.h(["xq",[],{"k":1}]))"_s, none },
        AnswerCase { "LineBreakInASuggestion", ReadYouTubeAnswer, uR"(window.google.ac.h(["a",[["a\nb",0]]]))"_s,
            QStringList { u"a b"_s } },
        // A NUL would end the list's text there and lose every later suggestion.
        AnswerCase { "NulInASuggestion", ReadYouTubeAnswer, uR"(window.google.ac.h(["a",[["a\u0000b",0],["c",0]]]))"_s,
            QStringList { u"a b"_s, u"c"_s } },
        AnswerCase { "PlainJsonWithoutTheCall", ReadYouTubeAnswer, uR"(["kaffee",[["kaffee",0]]])"_s, std::nullopt },
        AnswerCase { "AnotherCallback", ReadYouTubeAnswer, uR"(cb(["kaffee",[["kaffee",0]]]))"_s, std::nullopt },
        AnswerCase { "CutShort", ReadYouTubeAnswer, uR"(window.google.ac.h(["kaffee",[["kaff)"_s, std::nullopt },
        AnswerCase { "ElementOneNoList", ReadYouTubeAnswer, uR"(window.google.ac.h(["kaffee","x"]))"_s, std::nullopt },
        AnswerCase { "OnlyTheQuery", ReadYouTubeAnswer, uR"(window.google.ac.h(["kaffee"]))"_s, std::nullopt },
        AnswerCase {
            "EntryAStringNotAList", ReadYouTubeAnswer, uR"(window.google.ac.h(["k",["kaffee"]]))"_s, std::nullopt },
        AnswerCase { "EntryBeginsWithANumber", ReadYouTubeAnswer, uR"(window.google.ac.h(["k",[[1,"kaffee"]]]))"_s,
            std::nullopt },
        AnswerCase { "HtmlErrorPage", ReadYouTubeAnswer, u"<html><body>Sorry</body></html>"_s, std::nullopt }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

// Here the texts are found by key, so additional keys such as "type" or "refTag" do not matter,
// but "suggestions" must be an array of objects with a string "value". The answer has to be one
// complete JSON object: an array around it, an empty text or characters after the closing brace
// refuse it.
INSTANTIATE_TEST_SUITE_P(Amazon, JsonAnswerTest,
    testing::Values(
        AnswerCase { "AsServed", ReadAmazonAnswer,
            uR"({"alias":"aps","prefix":"k\u00e4se","suggestions":[{"type":"KEYWORD","value":"käse reibe"},{"value":"käse \"alt\"","refTag":"x"}],"responseId":"1"})"_s,
            QStringList { u"käse reibe"_s, u"käse \"alt\""_s } },
        AnswerCase { "NoSuggestions", ReadAmazonAnswer, uR"({"suggestions":[]})"_s, none },
        AnswerCase { "NulInASuggestion", ReadAmazonAnswer,
            uR"({"suggestions":[{"value":"a\u0000b"},{"value":"c"}]})"_s, QStringList { u"a b"_s, u"c"_s } },
        AnswerCase { "NoSuggestionsKey", ReadAmazonAnswer, uR"({"alias":"aps"})"_s, std::nullopt },
        AnswerCase { "SuggestionsNoArray", ReadAmazonAnswer, uR"({"suggestions":{"value":"x"}})"_s, std::nullopt },
        AnswerCase {
            "EntryWithoutValue", ReadAmazonAnswer, uR"({"suggestions":[{"type":"KEYWORD"}]})"_s, std::nullopt },
        AnswerCase { "ValueNoString", ReadAmazonAnswer, uR"({"suggestions":[{"value":17}]})"_s, std::nullopt },
        AnswerCase { "EntryAString", ReadAmazonAnswer, uR"({"suggestions":["käse"]})"_s, std::nullopt },
        AnswerCase { "ArrayAtTheTop", ReadAmazonAnswer, uR"([{"suggestions":[]}])"_s, std::nullopt },
        AnswerCase { "Empty", ReadAmazonAnswer, QString(), std::nullopt },
        AnswerCase { "TrailingGarbage", ReadAmazonAnswer, uR"({"suggestions":[]} x)"_s, std::nullopt }),
    [](const testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

// Answers every request with the next text of the list.
class ListedAnswers final : public TextFetcher {
public:
    // Needs at least one text per request the harvest will make, because Get takes the front
    // without checking for an empty queue.
    std::deque<QString> answers;
    QStringList targets;

    QString Get(const HostAddress&, const QString& requestTarget) override
    {
        targets.append(requestTarget);
        // Copied before the pop, which destroys the element that front() refers to.
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// An answer of another shape fails its request with the reason the user reads, and the
// harvest goes on with the next keyword; a JSON source keeps lines the XML filter drops.
TEST(JsonSourceHarvest, AnAnswerOfAnotherShapeIsAFailedRequest)
{
    Settings settings;
    // The host name is what the failure message shows at the end of the test.
    settings.amazonSuggestHost = HostAddress { u"amazon.test"_s, 8080 };
    const SuggestionSource source = AmazonSource(settings);
    ListedAnswers fetcher;
    // The first answer is valid JSON with a string where the array belongs, so only the shape
    // check can refuse it. The second has angle brackets in its value, which must survive.
    fetcher.answers = { uR"({"suggestions":"gone"})"_s, uR"({"suggestions":[{"value":"tee <grün>"},{"value":""}]})"_s };
    TextBoxModel keywords;
    keywords.setText(u"käse & brot\r\ntee\r\n"_s);
    const TextBoxList keywordList(keywords);
    TextBoxModel work;
    TextBoxModel suggestions;
    NoWorkProgress progress;
    FailureTally requests;

    EXPECT_EQ(HarvestSuggestions(source, fetcher, { keywordList, work, suggestions }, progress, requests), 1);
    EXPECT_EQ(Lines(suggestions).Line(0), u"tee <grün>"_s);
    // The ä is sent as its two UTF-8 bytes, blanks become plus signs, and the & becomes %26
    // because a bare one would start a new parameter. The second target proves that the harvest
    // went on after the failure.
    EXPECT_EQ(fetcher.targets,
        (QStringList { u"/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix=k%C3%A4se+%26+brot"_s,
            u"/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix=tee"_s }));
    // One failure out of two requests also selects the singular wording, "ist" instead of "sind".
    EXPECT_EQ(RequestFailureMessage(requests, {}),
        u"1 von 2 Anfragen ist fehlgeschlagen (Unerwartete Antwort von amazon.test)."_s);
}

// YouTube takes Google's language and country after its own parameters.
TEST(JsonSourceHarvest, YouTubeCarriesGooglesLanguageAndCountry)
{
    UserSettings user;
    user.googleLanguage = u"de"_s;
    user.googleCountry = u"AT"_s;
    const SuggestionSource source = YouTubeSource(Settings {}, user);
    EXPECT_EQ(source.host.host, u"suggestqueries.google.com"_s);
    EXPECT_EQ(RequestTarget(source, u"wien"), u"/complete/search?client=youtube&ds=yt&q=wien&hl=de&gl=AT"_s);
    // Amazon gets the same user settings, yet neither hl nor gl may turn up in its target.
    EXPECT_TRUE(AmazonSource(Settings {}, user).host.secure);
    EXPECT_EQ(RequestTarget(AmazonSource(Settings {}, user), u"wien"),
        u"/api/2017/suggestions?mid=A1PA6795UKMFR9&alias=aps&prefix=wien"_s);
}

} // namespace
} // namespace tarnel::test
