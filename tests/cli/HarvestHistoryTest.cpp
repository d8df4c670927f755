/*
 * Follows a harvest into the history. HarvestRun joins options, user settings and outcome into the
 * record of a run, and RecordedSuggestions turns the result rows into suggestions with their
 * keywords. The last test stores such data through History and then opens the database with SQLite
 * itself, to see the bytes really kept.
 */
#include "HarvestHistory.h"

#include "history/History.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// tarnel.ini names a language, a country and a market, and more connections than the
// harvest opens: a run keeps only what its requests carried.
TEST(HarvestRun, KeepsWhatTheRequestsCarried)
{
    UserSettings user;
    user.googleLanguage = u"de"_s;
    user.googleCountry = u"AT"_s;
    user.bingMarket = u"de-CH"_s;
    user.parallelRequests = 12;
    // After the results come 3 requests, 1 of them failed, and the mark that the harvest was cut
    // short.
    cli::HarvestOutcome outcome { cli::SuggestionResults({ u"kaffee"_s, u""_s, u"tee"_s }), {}, 3, 1, true };
    const QDateTime started(QDate(2026, 3, 1), QTime(2, 0), QTimeZone::utc());
    for (const cli::Source source : { cli::Source::Google, cli::Source::Bing }) {
        SCOPED_TRACE(static_cast<int>(source));
        // Language, country, market and connections are left unset here, so the values of the user
        // settings apply.
        cli::CliOptions options;
        options.project = u"Küche"_s;
        options.source = source;
        options.expansion = cli::Expansion::Praepositionen;
        const HistoryRun run = cli::HarvestRun(options, user, outcome, started, started.addSecs(5), false);
        const bool google = source == cli::Source::Google;
        EXPECT_EQ(run.project, u"Küche"_s);
        EXPECT_EQ(run.source, google ? u"google"_s : u"bing"_s);
        // Language and country belong to Google's requests and the market to Bing's; the fields of
        // the other source stay empty although the settings name them.
        EXPECT_EQ(run.hl, google ? u"de"_s : QString());
        EXPECT_EQ(run.gl, google ? u"AT"_s : QString());
        EXPECT_EQ(run.mkt, google ? QString() : u"de-CH"_s);
        EXPECT_EQ(run.expansion, u"praepositionen"_s);
        // The 12 of the settings is cut down to the limit of 8.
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
    // Index 1 is "tee"; the texts "2" and "3" become the numbers for hits and best position. The
    // rows keep their order and are not sorted by keyword.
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

// The history keeps a lone surrogate as U+FFFD, as every file holds it (it was "?"), and
// finds the text again by the same rule.
TEST(HarvestHistory, ALoneSurrogateIsKeptAsTheReplacementCharacter)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    // Half of a surrogate pair without its partner, which has no valid form in UTF-8.
    const QString lone = u"tee "_s + QChar(0xD800);
    {
        // The enclosing block destroys this history before the file is opened a second time below.
        OpenedHistory opened = History::open(file);
        HistoryRun run;
        run.project = u"p"_s;
        run.source = u"google"_s;
        run.started = QDateTime(QDate(2026, 3, 1), QTime(2, 0), QTimeZone::utc());
        // The same suggestion twice as the history keeps it: one row, hits added up.
        opened.history.record(run,
            { HistorySuggestion { lone, u"k"_s + QChar(0xDC00), 1, 1 },
                HistorySuggestion { u"tee \uFFFD"_s, u"k"_s, 2, 1 } });
        const QHash<QString, FirstSeen> seen = opened.history.firstSeen(u"p"_s, u"google"_s, { lone });
        // The answer is keyed by the text as it was asked for, not by its mended form, so callers
        // can look it up with their own string.
        EXPECT_TRUE(seen.contains(lone));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Collects the first column of all rows. The bytes are copied at once, as SQLite's pointer
    // holds only until the next step or the finalize, which in turn must come before the database
    // can be closed.
    const auto texts = [db](const char* sql) {
        QList<QByteArray> found;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            found.append(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        return found;
    };
    // Two suggestions went in and one row comes out: EF BF BD is U+FFFD in UTF-8, so both texts
    // had become the same.
    EXPECT_EQ(texts("SELECT text FROM suggestion"), QList<QByteArray> { "tee \xEF\xBF\xBD" });
    // The keyword is mended too, and the "k" of the second suggestion adds no row of its own.
    EXPECT_EQ(texts("SELECT text FROM keyword"), QList<QByteArray> { "k\xEF\xBF\xBD" });
    sqlite3_close(db);
}

} // namespace
} // namespace tarnel::test
