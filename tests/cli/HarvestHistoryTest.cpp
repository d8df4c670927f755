#include "HarvestHistory.h"

#include "support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// tarnel.ini names a language, a country and a market, and more connections than the
// harvest opens: a run keeps only what its requests carried.
TEST(HarvestRun, KeepsWhatTheRequestsCarried)
{
    const UserSettings user { u"de"_s, u"AT"_s, u"de-CH"_s, 12, 0, false };
    cli::HarvestOutcome outcome { cli::SuggestionResults({ u"kaffee"_s, u""_s, u"tee"_s }), {}, 3, 1, true };
    const QDateTime started(QDate(2026, 3, 1), QTime(2, 0), QTimeZone::utc());
    for (const cli::Source source : { cli::Source::Google, cli::Source::Bing }) {
        SCOPED_TRACE(static_cast<int>(source));
        cli::CliOptions options;
        options.project = u"Küche"_s;
        options.source = source;
        options.expansion = cli::Expansion::Praepositionen;
        const HistoryRun run = cli::HarvestRun(options, user, outcome, started, started.addSecs(5), false);
        const bool google = source == cli::Source::Google;
        EXPECT_EQ(run.project, u"Küche"_s);
        EXPECT_EQ(run.source, google ? u"google"_s : u"bing"_s);
        EXPECT_EQ(run.hl, google ? u"de"_s : QString());
        EXPECT_EQ(run.gl, google ? u"AT"_s : QString());
        EXPECT_EQ(run.mkt, google ? QString() : u"de-CH"_s);
        EXPECT_EQ(run.expansion, u"praepositionen"_s);
        EXPECT_EQ(run.parallel, 8);
        EXPECT_EQ(run.keywords, 3); // the empty line was asked too
        EXPECT_EQ(run.requests, 3);
        EXPECT_EQ(run.failedRequests, 1);
        EXPECT_TRUE(run.cutShort);
        EXPECT_EQ(run.ended, started.addSecs(5));
    }
}

TEST(HarvestRun, EachRowBecomesASuggestionOfItsKeyword)
{
    cli::Results results = cli::SuggestionResults({ u"kaffee"_s, u"tee"_s });
    results.rows.push_back({ 1, { u"tee grün"_s, u"2"_s, u"3"_s, u"google"_s } });
    results.rows.push_back({ 0, { u"kaffee kaufen"_s, u"1"_s, u"1"_s, u"google"_s } });
    const std::vector<HistorySuggestion> suggestions = cli::RecordedSuggestions(results);
    ASSERT_EQ(suggestions.size(), 2U);
    EXPECT_EQ(suggestions[0].text, u"tee grün"_s);
    EXPECT_EQ(suggestions[0].keyword, u"tee"_s);
    EXPECT_EQ(suggestions[0].position, 3);
    EXPECT_EQ(suggestions[0].hits, 2);
    EXPECT_EQ(suggestions[1].keyword, u"kaffee"_s);
}

} // namespace
} // namespace tarnel::test
