#include "suggest/HarvestRounds.h"

#include "lists/TextBoxList.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Answers each keyword with its listed suggestions (nothing for the others) and keeps
// every keyword asked, with the progress text of its step.
class Suggestions final : public TextFetcher {
public:
    QHash<QString, QStringList> answers;
    QStringList asked;

    QString Get(const HostAddress&, const QString& requestTarget) override
    {
        const QString keyword = QUrl::fromPercentEncoding(
            requestTarget.sliced(requestTarget.indexOf(u"prefix=") + 7).replace(u'+', u' ').toUtf8());
        asked.append(keyword);
        return uR"({"suggestions":[)"_s
            + QStringList(answers.value(keyword))
                  .replaceInStrings(QRegularExpression(u"^(.*)$"_s), uR"({"value":"\1"})"_s)
                  .join(u',')
            + u"]}"_s;
    }
};

class Steps final : public WorkProgress {
public:
    QStringList keywords;
    void begin(int) override { }
    bool step(int, const QString& keyword, int) override
    {
        keywords.append(keyword);
        return true;
    }
    void failed(int) override { }
    bool keepAlive() override { return true; }
    void end() override { }
};

struct RoundsRun {
    QStringList found;
    QStringList origins;
    QStringList questions;
};

RoundsRun Harvest(
    Suggestions& fetcher, const QString& keywordText, RoundLimits limits, bool yes, Steps* steps = nullptr)
{
    const SuggestionSource source = AmazonSource(Settings {});
    TextBoxModel keywords;
    keywords.setText(keywordText);
    const TextBoxList keywordList(keywords);
    TextBoxModel work;
    TextBoxModel suggestions;
    std::vector<SuggestionHits> hits;
    FailureTally requests;
    Steps ownSteps;
    RoundsRun run;
    HarvestRounds(
        { keywordList, work, suggestions, nullptr, &hits }, limits, steps ? *steps : ownSteps,
        [&](int round, qsizetype count) {
            run.questions.append(RoundQuestionText(round, count));
            return yes;
        },
        [&](const SuggestionLists& lists, WorkProgress& progress) {
            return HarvestSuggestions(source, fetcher, lists, progress, requests);
        },
        run.origins, requests);
    const TextBoxList found(suggestions);
    for (qsizetype i = 0; i < found.Count(); ++i)
        run.found.append(found.Line(i));
    EXPECT_EQ(hits.size(), static_cast<size_t>(run.found.size()));
    return run;
}

// Depth 2 asks every suggestion that is no keyword yet, once, and keeps every line once,
// with the keyword of its round; depth 3 goes one round further.
TEST(HarvestRounds, LaterRoundsAskTheNewSuggestionsAndTheListHoldsEachLineOnce)
{
    Suggestions fetcher;
    fetcher.answers = { { u"tee"_s, { u"tee grün"_s, u"kaffee"_s, u"tee"_s } },
        { u"kaffee"_s, { u"kaffee bohnen"_s, u"tee grün"_s } }, { u"tee grün"_s, { u"tee grün kaufen"_s, u"tee"_s } },
        { u"kaffee bohnen"_s, { u"kaffee bohnen 1kg"_s } }, { u"tee grün kaufen"_s, { u"tee grün kaufen billig"_s } } };

    const RoundsRun one = Harvest(fetcher, u"tee\r\nkaffee"_s, { 1, 1000 }, true);
    EXPECT_EQ(one.found, (QStringList { u"tee grün"_s, u"kaffee"_s, u"tee"_s, u"kaffee bohnen"_s }));
    EXPECT_EQ(fetcher.asked, (QStringList { u"tee"_s, u"kaffee"_s }));

    fetcher.asked.clear();
    Steps steps;
    const RoundsRun two = Harvest(fetcher, u"tee\r\nkaffee"_s, { 2, 1000 }, true, &steps);
    // "kaffee" and "tee" are keywords already; "tee grün" is asked once.
    EXPECT_EQ(fetcher.asked, (QStringList { u"tee"_s, u"kaffee"_s, u"tee grün"_s, u"kaffee bohnen"_s }));
    EXPECT_EQ(two.found,
        (QStringList {
            u"tee grün"_s, u"kaffee"_s, u"tee"_s, u"kaffee bohnen"_s, u"tee grün kaufen"_s, u"kaffee bohnen 1kg"_s }));
    EXPECT_EQ(
        two.origins, (QStringList { u"tee"_s, u"tee"_s, u"tee"_s, u"kaffee"_s, u"tee grün"_s, u"kaffee bohnen"_s }));
    EXPECT_EQ(
        steps.keywords, (QStringList { u"tee"_s, u"kaffee"_s, u"Runde 2: tee grün"_s, u"Runde 2: kaffee bohnen"_s }));
    EXPECT_TRUE(two.questions.isEmpty());

    fetcher.asked.clear();
    const RoundsRun three = Harvest(fetcher, u"tee\r\nkaffee"_s, { 3, 1000 }, true);
    EXPECT_EQ(fetcher.asked.mid(4), (QStringList { u"tee grün kaufen"_s, u"kaffee bohnen 1kg"_s }));
    EXPECT_EQ(three.found.mid(6), QStringList { u"tee grün kaufen billig"_s });
    EXPECT_EQ(three.origins.mid(6), QStringList { u"tee grün kaufen"_s });
}

// A round of more than 200 requests asks first: "Nein" ends the harvest with the rounds
// done, "Ja" asks them all. The cap keeps a round to its first keywords, and a round
// kept to 200 by it asks nothing.
TEST(HarvestRounds, ALargeRoundAsksFirstAndTheCapCutsIt)
{
    struct Case {
        const char* name;
        int cap;
        bool yes;
        QStringList questions;
        qsizetype secondRound; // requests of round 2
    };
    const Case cases[] = {
        { "NoStopsAfterTheFirstRound", 10000, false, { u"Runde 2: 1.340 Anfragen – fortfahren?"_s }, 0 },
        { "YesAsksThemAll", 10000, true, { u"Runde 2: 1.340 Anfragen – fortfahren?"_s }, 1340 },
        { "TheCapOf1000", 1000, true, { u"Runde 2: 1.000 Anfragen – fortfahren?"_s }, 1000 },
        { "TheCapOf200AsksNothing", 200, false, {}, 200 },
    };
    QStringList many;
    for (int i = 0; i < 1340; ++i)
        many.append(u"wort %1"_s.arg(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Suggestions fetcher;
        fetcher.answers.insert(u"wort"_s, many);
        const RoundsRun run = Harvest(fetcher, u"wort"_s, { 2, c.cap }, c.yes);
        EXPECT_EQ(run.questions, c.questions);
        EXPECT_EQ(fetcher.asked.size() - 1, c.secondRound);
        if (c.secondRound > 0) {
            EXPECT_EQ(fetcher.asked.last(), many[c.secondRound - 1]);
        }
        // Whatever was asked, the first round's suggestions stay.
        EXPECT_EQ(run.found, many);
    }
}

} // namespace
} // namespace tarnel::test
