/*
 * Runs the harvest against a local HTTP server with prepared replies and compares the resulting
 * lists, tally, progress steps and waits. The fixture's harvest() builds text boxes, tally and
 * client anew for a run, while server, progress and clock last for the whole test, so a test that
 * harvests twice resets progress in between. The one-at-a-time harvest gives the reference that
 * the harvest with several connections must match. Throttle waits pass on a clock without real
 * sleeping; tests of overlap and spacing measure real time. The closing tests call the failure
 * message and the wait-length functions directly.
 */
#include "lists/TextBoxList.h"
#include "net/HttpClient.h"
#include "platform/AppError.h"
#include "suggest/SuggestionHarvest.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"

#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <random>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The keyword of a request line "GET /complete/search?output=toolbar&q=kw+3 HTTP/1.1".
QString KeywordOf(const QByteArray& request)
{
    // Only the first line is parsed; headers and body after the first line break play no part.
    const QByteArray line = request.left(request.indexOf("\r\n"));
    // The 4 skips "GET " and the last space ends the target: in "GET /a?q=x HTTP/1.1" that space
    // is at index 10, so 6 characters remain, "/a?q=x".
    const QByteArray target = line.mid(4, line.lastIndexOf(' ') - 4);
    // QUrlQuery does not read '+' as a space, so the replacement is done by hand after decoding. A
    // real plus would turn into a space too, which is why this fits keywords like "kw 3" that hold
    // none.
    return QUrlQuery(QString::fromLatin1(target.mid(target.indexOf('?') + 1)))
        .queryItemValue(u"q"_s, QUrl::FullyDecoded)
        .replace(u'+', u' ');
}

// A Google answer with two suggestions of the keyword and one that every keyword shares.
FakeHttpServer::Reply Answer(const QString& keyword)
{
    // The keyword goes into the attribute without XML escaping, so it must not hold quotes,
    // ampersands or angle brackets. The order is part of the contract: keyword first, "test"
    // second, "gemeinsam" third, and the bestPosition checks count on it.
    const QByteArray word = keyword.toUtf8();
    return FakeHttpServer::Ok(R"(<?xml version="1.0"?><toplevel><CompleteSuggestion><suggestion data=")" + word
            + R"("/></CompleteSuggestion><CompleteSuggestion><suggestion data=")" + word
            + R"( test"/></CompleteSuggestion><CompleteSuggestion><suggestion data="gemeinsam"/></CompleteSuggestion></toplevel>)",
        "text/xml; charset=UTF-8");
}

// Counts what the progress saw, and cancels where told.
class NotingProgress final : public WorkProgress {
public:
    void begin(int total) override { total_ = total; }
    bool step(int index, const QString&, int) override
    {
        // A refused step is not recorded, so steps lists the accepted ones alone. The comparison
        // is >= so that later indexes are refused as well.
        if (cancelAtStep && index >= *cancelAtStep)
            return false;
        steps.push_back(index);
        return true;
    }
    void failed(int count) override { failures = count; }
    // Without a callback the wait goes on; with one, its first false ends the harvest.
    bool keepAlive() override { return !alive || alive(); }
    void note(const QString& text) override
    {
        // Repeats of the same text collapse into one entry. An empty text after a message is kept,
        // which lets a test see that the message was cleared.
        if (notes.isEmpty() || notes.last() != text)
            notes.append(text);
    }
    void end() override { ended = true; }

    std::optional<int> cancelAtStep;
    std::function<bool()> alive; // unset: never cancels while waiting
    std::vector<int> steps;
    int failures = 0;
    QStringList notes;
    bool ended = false;

private:
    int total_ = 0;
};

// Time that passes only when the harvest sleeps.
class FakeClock final : public PacingClock {
public:
    qint64 nowMs() override { return now; }
    void sleepMs(int ms) override
    {
        // Returns at once in real time, so waits of minutes cost a test nothing.
        now += ms;
        slept += ms;
    }
    // Stays fixed while now moves on. A Retry-After date is measured from this moment: 07:00:25
    // means 25 seconds.
    QDateTime nowUtc() override { return QDateTime(QDate(2026, 10, 21), QTime(7, 0), QTimeZone::utc()); }

    qint64 now = 1'000'000;
    // Sum of all sleeps since the fixture was built, not of the last harvest.
    qint64 slept = 0;
};

// Each line ends with a break, so a caller can append more keywords directly: Keywords(2) is "kw
// 0\r\nkw 1\r\n". The final break does not count as an empty keyword, as the request counts below
// show.
QString Keywords(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"kw "_s + QString::number(i) + u"\r\n"_s;
    return text;
}

// The lists, the tally and the progress of one harvest.
struct Outcome {
    QString suggestions;
    QString work;
    // Counts keywords with a final result, not HTTP exchanges: a keyword refused once and then
    // answered adds one here and two on the server.
    int requests = 0;
    int failures = 0;
    QString reason;
    // A copy taken from the progress, so it survives the reset before the next run.
    std::vector<int> steps;
};

class PacedHarvest : public testing::Test {
protected:
    // With connections 0 the one-at-a-time harvest runs.
    Outcome harvest(const QString& keywordText, int connections, HarvestPacing pacing = {},
        std::vector<qsizetype>* origins = nullptr, std::vector<SuggestionHits>* hits = nullptr)
    {
        // Zero is this helper's own sign for the other overload and must not reach the pacing,
        // hence the lower bound of 1.
        pacing.connections = std::max(1, connections);
        // Boxes, tally and client are local, so a second run starts with empty lists and counts
        // from zero.
        TextBoxModel keywordBox;
        keywordBox.setText(keywordText);
        TextBoxList keywords(keywordBox);
        TextBoxModel work;
        TextBoxModel suggestions;
        FailureTally tally;
        HttpClient client;
        const SuggestionSource source = GoogleSource(server.address());
        // Both overloads get the same source and lists; only the second one sees pacing and the
        // fake clock.
        if (connections == 0)
            HarvestSuggestions(source, client, { keywords, work, suggestions, origins, hits }, progress, tally);
        else
            HarvestSuggestions(
                source, client, { keywords, work, suggestions, origins, hits }, progress, tally, pacing, clock);
        return { suggestions.text(), work.text(), tally.requests(), tally.failures(), tally.mostFrequentReason(),
            progress.steps };
    }

    FakeHttpServer server;
    NotingProgress progress;
    FakeClock clock;
};

// The one-at-a-time run is the reference, and 1 to 8 connections must give equal lists, counts,
// reason and step order, however the answers overtake each other.
TEST_F(PacedHarvest, AnyNumberOfConnectionsGivesTheSequentialResult)
{
    // Random delays make the answers arrive out of order; "kw 7" fails, "kw 3" twice.
    std::mt19937 random(14);
    // Filled before the handler is set and only read afterwards. The handler holds a reference, so
    // the vector has to outlive the harvests.
    std::vector<int> delays(40);
    for (int& delay : delays)
        delay = std::uniform_int_distribution(0, 25)(random);
    server.setHandler([&delays](const QByteArray& request) {
        const QString keyword = KeywordOf(request);
        if (keyword == u"kw 7"_s)
            return FakeHttpServer::Status("500 Internal Server Error");
        FakeHttpServer::Reply reply = Answer(keyword);
        // The number behind "kw " picks the delay, so a keyword waits equally long in all runs:
        // "kw 12" uses delays[12].
        reply.delayMs = delays[keyword.mid(3).toUInt() % delays.size()];
        return reply;
    });
    // A repeated keyword is asked again rather than merged, which makes 30 + 1 = 31 requests.
    const QString keywords = Keywords(30) + u"kw 3\r\n"_s;

    // The reference is checked with ASSERT first; comparing the other runs with a wrong one would
    // prove nothing.
    const Outcome sequential = harvest(keywords, 0);
    ASSERT_EQ(sequential.requests, 31);
    ASSERT_EQ(sequential.failures, 1);
    // "gemeinsam" appears after the first answer and is missing after "kw 1": a line found earlier
    // keeps its first place.
    ASSERT_TRUE(sequential.suggestions.startsWith(u"kw 0\r\nkw 0 test\r\ngemeinsam\r\nkw 1\r\n"_s));

    for (int connections = 1; connections <= 8; ++connections) {
        SCOPED_TRACE(connections);
        // Without the reset, steps would hold the indexes of earlier runs too and the comparison
        // would fail from the second round on.
        progress = {};
        const Outcome paced = harvest(keywords, connections);
        EXPECT_EQ(paced.suggestions, sequential.suggestions);
        EXPECT_EQ(paced.work, sequential.work);
        EXPECT_EQ(paced.requests, sequential.requests);
        EXPECT_EQ(paced.failures, sequential.failures);
        EXPECT_EQ(paced.reason, sequential.reason);
        EXPECT_EQ(paced.steps, sequential.steps);
        EXPECT_EQ(progress.failures, 1);
    }
}

// Runs the same keywords with and without the two output vectors, then checks the vectors line by
// line against values worked out from the line's own text.
TEST_F(PacedHarvest, AttributionChangesNothingAndFollowsTheKeywordOrder)
{
    // Answers out of order, a failing keyword and a repeated one.
    std::mt19937 random(7);
    std::vector<int> delays(40);
    for (int& delay : delays)
        delay = std::uniform_int_distribution(0, 25)(random);
    server.setHandler([&delays](const QByteArray& request) {
        const QString keyword = KeywordOf(request);
        if (keyword == u"kw 5"_s)
            return FakeHttpServer::Status("500 Internal Server Error");
        FakeHttpServer::Reply reply = Answer(keyword);
        reply.delayMs = delays[keyword.mid(3).toUInt() % delays.size()];
        return reply;
    });
    const QString keywords = Keywords(20) + u"kw 2\r\n"_s + u"kw 30\r\n"_s;

    // Attribution must hold in both overloads: 0 picks the one-at-a-time harvest, 1 and 4 the
    // paced one.
    for (const int connections : { 0, 1, 4 }) {
        SCOPED_TRACE(connections);
        progress = {};
        const Outcome plain = harvest(keywords, connections);
        progress = {};
        std::vector<qsizetype> origins;
        std::vector<SuggestionHits> hits;
        const Outcome attributed = harvest(keywords, connections, {}, &origins, &hits);
        EXPECT_EQ(attributed.suggestions, plain.suggestions);
        EXPECT_EQ(attributed.work, plain.work);
        EXPECT_EQ(attributed.requests, plain.requests);
        EXPECT_EQ(attributed.failures, plain.failures);
        EXPECT_EQ(attributed.steps, plain.steps);

        // "kw N" and "kw N test" come from keyword N ("kw 30" is line 21), "gemeinsam" from the first.
        const QStringList lines = attributed.suggestions.split(u"\r\n"_s, Qt::SkipEmptyParts);
        // Both vectors run parallel to the final lines, one entry each. The loop below indexes
        // them with the line number, so a wrong size has to stop the test here.
        ASSERT_EQ(origins.size(), static_cast<size_t>(lines.size()));
        ASSERT_EQ(hits.size(), static_cast<size_t>(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].toStdString());
            // "kw 4 test" splits into three parts and the middle one is the number. "gemeinsam"
            // has none and gets 0, because "kw 0" is the first keyword and its request succeeds.
            const qsizetype number = lines[i] == u"gemeinsam"_s ? 0 : lines[i].split(u' ')[1].toInt();
            // For keywords 0 to 19 number and line index agree; "kw 30" is the exception. The
            // repeated "kw 2" keeps origin 2 and not 20.
            EXPECT_EQ(origins[static_cast<size_t>(i)], number == 30 ? 21 : number);
            // Every answer is "kw N", "kw N test", "gemeinsam"; 21 answers came ("kw 5"
            // failed), "kw 2" twice.
            const SuggestionHits& line = hits[static_cast<size_t>(i)];
            const bool shared = lines[i] == u"gemeinsam"_s;
            // "gemeinsam" stands in all 21 answers, the two lines of "kw 2" in two answers, the
            // others in one.
            EXPECT_EQ(line.answers, shared ? 21 : number == 2 ? 2 : 1);
            EXPECT_EQ(line.bestPosition, shared ? 3 : lines[i].endsWith(u" test"_s) ? 2 : 1);
        }
    }
}

// Eight answers of 300 ms take about 600 ms over four connections and at least 2400 ms in a row;
// the limit of 1500 ms lies between the two.
TEST_F(PacedHarvest, ConnectionsRunAtOnce)
{
    server.setHandler([](const QByteArray& request) {
        FakeHttpServer::Reply reply = Answer(KeywordOf(request));
        reply.delayMs = 300;
        return reply;
    });
    // Real time is measured here, since the fake clock knows nothing of the server's delays.
    const auto started = std::chrono::steady_clock::now();
    const Outcome paced = harvest(Keywords(8), 4);
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(paced.requests, 8);
    // Eight requests over four connections also show that the second round reuses the open ones.
    EXPECT_EQ(server.connectionCount(), 4);
    // Two rounds of four, not eight answers one after the other.
    EXPECT_LT(took, std::chrono::milliseconds(1500));
}

// "kw 0" and "kw 1" start together. The answer to "kw 0" brings the cookie and frees a connection,
// on which "kw 2" and "kw 3" follow while "kw 1" still waits.
TEST_F(PacedHarvest, CookiesOfAnAnswerGoWithEveryRequestStartedAfterIt)
{
    server.setHandler([](const QByteArray& request) {
        const QString keyword = KeywordOf(request);
        if (keyword == u"kw 0"_s)
            return FakeHttpServer::Status("200 OK", "Set-Cookie: sid=abc\r\nContent-Type: text/xml\r\n", "<x/>");
        FakeHttpServer::Reply reply = Answer(keyword);
        // "kw 1" runs beside "kw 0" and ends after the cookie came.
        reply.delayMs = keyword == u"kw 1"_s ? 300 : 0;
        return reply;
    });
    harvest(Keywords(4), 2);

    for (const QByteArray& request : server.requests()) {
        const QString keyword = KeywordOf(request);
        SCOPED_TRACE(keyword.toStdString());
        // "kw 1" ends after the cookie came but was sent before it, so what counts is the start of
        // a request and not its end.
        const bool startedAfterTheCookie = keyword == u"kw 2"_s || keyword == u"kw 3"_s;
        // The text spans both header lines with their breaks, so it also fixes that Cookie2 comes
        // directly after Cookie.
        EXPECT_EQ(request.contains("\r\nCookie: sid=abc\r\nCookie2: $Version=\"1\"\r\n"), startedAfterTheCookie);
    }
}

TEST_F(PacedHarvest, ARefusedStepEndsTheListButKeepsWhatWasAskedForAsOneAtATimeWould)
{
    // "kw 1" answers late; the others come at once. With two connections "kw 2" and
    // "kw 3" start one after the other beside it, and step 4 is refused: the keywords
    // before it still get their answers, as in the one-at-a-time harvest.
    server.setHandler([](const QByteArray& request) {
        const QString keyword = KeywordOf(request);
        FakeHttpServer::Reply reply = Answer(keyword);
        if (keyword == u"kw 1"_s)
            reply.delayMs = 300;
        return reply;
    });
    // Indexes count from 0, so refusing step 4 leaves "kw 0" to "kw 3", four requests.
    progress.cancelAtStep = 4;
    const Outcome sequential = harvest(Keywords(6), 0);
    progress = {};
    // Assigning an empty progress also clears the cancel step, so it is set again for the second
    // run.
    progress.cancelAtStep = 4;
    const Outcome paced = harvest(Keywords(6), 2);

    EXPECT_EQ(paced.suggestions,
        u"kw 0\r\nkw 0 test\r\ngemeinsam\r\nkw 1\r\nkw 1 test\r\nkw 2\r\nkw 2 test\r\nkw 3\r\nkw 3 test\r\n"_s);
    EXPECT_EQ(paced.suggestions, sequential.suggestions);
    EXPECT_EQ(paced.requests, 4);
    EXPECT_EQ(paced.failures, 0);
    // Step 4 was offered and refused, so it is absent here.
    EXPECT_EQ(paced.steps, (std::vector<int> { 0, 1, 2, 3 }));
    // The progress is closed after a refusal just as after a full run.
    EXPECT_TRUE(progress.ended);
}

// Three connections leave two requests hanging beside "kw 0", and the cancel must end them instead
// of waiting for a timeout.
TEST_F(PacedHarvest, CancelWhileWaitingEndsEveryRunningRequestAtOnce)
{
    server.setHandler([](const QByteArray& request) {
        if (KeywordOf(request) == u"kw 0"_s)
            return Answer(u"kw 0"_s);
        return FakeHttpServer::Reply { {}, FakeHttpServer::Then::Hang };
    });
    const auto started = std::chrono::steady_clock::now();
    // Turns false 300 ms after the start, while the remaining requests hang.
    progress.alive = [&] { return std::chrono::steady_clock::now() - started < std::chrono::milliseconds(300); };
    // The hanging is real time, so a real clock is passed. The fixture's harvest() always passes
    // the fake one, so the lists are set up by hand here.
    SteadyPacingClock steady;
    TextBoxModel keywordBox;
    keywordBox.setText(Keywords(4));
    TextBoxList keywords(keywordBox);
    TextBoxModel work;
    TextBoxModel suggestions;
    FailureTally tally;
    HttpClient client;
    HarvestPacing pacing;
    pacing.connections = 3;
    HarvestSuggestions(
        GoogleSource(server.address()), client, { keywords, work, suggestions }, progress, tally, pacing, steady);

    // The cancel comes at 0.3 s; the rest up to 2 s is slack for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(suggestions.text(), u"kw 0\r\nkw 0 test\r\ngemeinsam\r\n"_s);
    // Requests ended by the cancel count neither as requests nor as failures; "kw 0" alone was
    // answered.
    EXPECT_EQ(tally.requests(), 1);
    EXPECT_EQ(tally.failures(), 0);
}

TEST_F(PacedHarvest, PauseSeparatesTheStartsOfAllRequests)
{
    // Guards arrivals, as the handler may be entered for several connections at the same time.
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    server.setHandler([&](const QByteArray& request) {
        const std::lock_guard lock(mutex);
        arrivals.push_back(std::chrono::steady_clock::now());
        return Answer(KeywordOf(request));
    });
    HarvestPacing pacing;
    pacing.pauseMs = 200;
    SteadyPacingClock steady;
    TextBoxModel keywordBox;
    keywordBox.setText(Keywords(5));
    TextBoxList keywords(keywordBox);
    TextBoxModel work;
    TextBoxModel suggestions;
    FailureTally tally;
    HttpClient client;
    // Three connections could start three requests at once. The pause has to hold across all of
    // them and not for each connection alone.
    pacing.connections = 3;
    HarvestSuggestions(
        GoogleSource(server.address()), client, { keywords, work, suggestions }, progress, tally, pacing, steady);

    EXPECT_EQ(tally.requests(), 5);
    ASSERT_EQ(arrivals.size(), 5U);
    // Five arrivals give four gaps. They are measured at the server, where a request can arrive
    // somewhat late, so 150 ms is asked for although the pause is 200 ms.
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], std::chrono::milliseconds(150)) << i;
}

TEST_F(PacedHarvest, CancelEndsAPause)
{
    server.setHandler([](const QByteArray& request) { return Answer(KeywordOf(request)); });
    // The cancel comes once the pause after the first answer has begun.
    progress.alive = [this] { return clock.slept == 0; };
    HarvestPacing pacing;
    pacing.pauseMs = 60'000;
    const Outcome paced = harvest(Keywords(3), 1, pacing);

    // The pause is 60,000 ms, yet less than 1,000 ms were slept: a pause has to be slept in small
    // pieces with the progress asked in between.
    EXPECT_LT(clock.slept, 1000);
    EXPECT_EQ(paced.suggestions, u"kw 0\r\nkw 0 test\r\ngemeinsam\r\n"_s);
    EXPECT_EQ(paced.requests, 1);
}

struct ThrottleCase {
    // Becomes part of the test name, so GoogleTest allows letters, digits and underscores here,
    // and each name once.
    const char* name;
    QByteArray status;
    QByteArray headers;
    // The wait for the throttled answer alone, without the 500 ms of pacing that follow.
    qint64 waitedMs;
    // The first text shown, with the full wait still to go.
    QString firstNote;
};

class Throttling : public PacedHarvest, public testing::WithParamInterface<ThrottleCase> { };

TEST_P(Throttling, WaitsThenAsksTheSameKeywordAgain)
{
    const ThrottleCase& c = GetParam();
    // Pushed replies are used up in order before the handler takes over: "kw 0" is answered, "kw
    // 1" is refused, and the handler answers from the third request on.
    server.push(Answer(u"kw 0"_s));
    server.push(FakeHttpServer::Status(c.status, c.headers));
    server.setHandler([](const QByteArray& request) { return Answer(KeywordOf(request)); });
    HarvestPacing pacing;
    pacing.waitWhenThrottled = true;
    // One connection keeps the requests in keyword order; with two, the refusal could meet another
    // keyword.
    const Outcome paced = harvest(Keywords(3), 1, pacing);

    // After the wait the next keyword keeps the pace of two requests a second.
    EXPECT_EQ(clock.slept, c.waitedMs + 500);
    EXPECT_EQ(paced.suggestions, u"kw 0\r\nkw 0 test\r\ngemeinsam\r\nkw 1\r\nkw 1 test\r\nkw 2\r\nkw 2 test\r\n"_s);
    EXPECT_EQ(paced.requests, 3);
    EXPECT_EQ(paced.failures, 0);
    // "kw 1" is reported as one step although it is asked twice.
    EXPECT_EQ(paced.steps, (std::vector<int> { 0, 1, 2 }));
    // Three keywords and one repetition. Index 1 is the refused "kw 1" and index 2 the same
    // keyword again, so "kw 2" did not overtake it.
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(KeywordOf(server.requests()[2]), u"kw 1"_s);
    ASSERT_FALSE(progress.notes.isEmpty());
    EXPECT_EQ(progress.notes.first(), c.firstNote);
    // The waiting message is cleared once the harvest goes on.
    EXPECT_EQ(progress.notes.last(), QString());
}

// Covers the three sources of a wait: a number of seconds, a date measured from the clock's fixed
// 07:00:00, and no header, where the first wait is 30 s.
INSTANTIATE_TEST_SUITE_P(PacedHarvest, Throttling,
    testing::Values(ThrottleCase { "RetryAfterSeconds", "429 Too Many Requests", "Retry-After: 7\r\n", 7'000,
                        u"Gedrosselt: nächster Versuch in 7 s"_s },
        ThrottleCase { "RetryAfterDate", "503 Service Unavailable", "Retry-After: Wed, 21 Oct 2026 07:00:25 GMT\r\n",
            25'000, u"Gedrosselt: nächster Versuch in 25 s"_s },
        ThrottleCase {
            "NoRetryAfter", "503 Service Unavailable", "", 30'000, u"Gedrosselt: nächster Versuch in 30 s"_s }),
    [](const testing::TestParamInfo<ThrottleCase>& test) { return test.param.name; });

// The refusals carry no Retry-After, so the waits double, and a keyword that is given up must not
// take the rest of the list with it.
TEST_F(PacedHarvest, AKeywordRefusedForTwoMinutesFailsAndTheHarvestGoesOn)
{
    server.setHandler([](const QByteArray& request) {
        const QString keyword = KeywordOf(request);
        if (keyword == u"kw 0"_s)
            return FakeHttpServer::Status("429 Too Many Requests");
        return Answer(keyword);
    });
    HarvestPacing pacing;
    pacing.waitWhenThrottled = true;
    const Outcome paced = harvest(Keywords(2), 2, pacing);

    // Refused at 0, 30 and 90 s, asked again after 120 s more: 210 s after the first
    // refusal it is given up.
    EXPECT_EQ(clock.slept, (30 + 60 + 120) * 1000);
    // "gemeinsam" now comes from "kw 1", because the given-up keyword contributed no answer.
    EXPECT_EQ(paced.suggestions, u"kw 1\r\nkw 1 test\r\ngemeinsam\r\n"_s);
    EXPECT_EQ(paced.requests, 2);
    EXPECT_EQ(paced.failures, 1);
    EXPECT_EQ(paced.reason, u"HTTP 429"_s);
    int askedForKw0 = 0;
    for (const QByteArray& request : server.requests())
        askedForKw0 += KeywordOf(request) == u"kw 0"_s;
    // Asked at 0, 30, 90 and 210 s, four times, yet the tally above holds a single failure for it.
    EXPECT_EQ(askedForKw0, 4);
}

TEST_F(PacedHarvest, AShortRetryAfterKeepsAKeywordAskedForTwoMinutes)
{
    // "kw 1" is refused every time with a wait of one second; the pace slows down
    // meanwhile, so the keyword is asked far less often than once a second.
    server.setHandler([](const QByteArray& request) {
        const QString keyword = KeywordOf(request);
        if (keyword == u"kw 1"_s)
            return FakeHttpServer::Status("429 Too Many Requests", "Retry-After: 1\r\n");
        return Answer(keyword);
    });
    HarvestPacing pacing;
    pacing.waitWhenThrottled = true;
    const Outcome paced = harvest(Keywords(3), 1, pacing);

    EXPECT_EQ(paced.requests, 3);
    EXPECT_EQ(paced.failures, 1);
    EXPECT_EQ(paced.reason, u"HTTP 429"_s);
    EXPECT_EQ(paced.suggestions, u"kw 0\r\nkw 0 test\r\ngemeinsam\r\nkw 2\r\nkw 2 test\r\n"_s);
    // Given up at the first refusal at least 120 s after the first one, and a request
    // is at most five seconds apart from the one before.
    EXPECT_GE(clock.slept, 120'000);
    // Room for one gap of up to 5 s that crosses the 120 s and another before "kw 2": 120 + 5 + 5
    // = 130 s.
    EXPECT_LE(clock.slept, 131'000);
    // Takes off the single requests for "kw 0" and "kw 2"; what remains was spent on "kw 1".
    const qsizetype asked = server.requests().size() - 2;
    // Gaps of at most 5 s fill 120 s with at least 24 gaps, so 25 requests. One request a second
    // would be about 120, far above the upper limit.
    EXPECT_GE(asked, 25);
    EXPECT_LT(asked, 80);
}

// The default pacing does not wait, so the Retry-After header is ignored and the refusal is
// counted as an ordinary failure.
TEST_F(PacedHarvest, WithoutWaitingAThrottledAnswerFailsAtOnce)
{
    server.push(FakeHttpServer::Status("503 Service Unavailable", "Retry-After: 5\r\n"));
    server.setHandler([](const QByteArray& request) { return Answer(KeywordOf(request)); });
    // With two connections either keyword may meet the refusal, so counts are compared and not the
    // suggestions.
    const Outcome paced = harvest(Keywords(2), 2);

    EXPECT_EQ(clock.slept, 0);
    EXPECT_EQ(paced.requests, 2);
    EXPECT_EQ(paced.failures, 1);
    EXPECT_EQ(server.requests().size(), 2);
}

// The tip depends on the most frequent reason and on the setting, and the wording on the counts.
TEST(RequestFailureMessage, NamesTheSettingForA429OnlyWhileItIsOff)
{
    const FetchFailure refused { FetchFailure::Kind::HttpStatus, u"suggestqueries.google.com"_s, 429 };
    const FetchFailure unavailable { FetchFailure::Kind::HttpStatus, u"suggestqueries.google.com"_s, 503 };
    const QString tip = u" Tipp: „Bei Drosselung warten“ in den Einstellungen."_s;
    // The total is failures plus successes, 3 + 37 = 40. With two 503 and one 429 the message
    // names 503 and carries no tip, although a 429 is among them. A single request has its own
    // sentence, and no failure gives an empty message.
    const struct {
        std::vector<FetchFailure> failures;
        int succeeded;
        bool waitWhenThrottled;
        QString message;
    } cases[] = {
        { { refused, refused, refused }, 37, false, u"3 von 40 Anfragen sind fehlgeschlagen (HTTP 429)."_s + tip },
        { { refused }, 0, false, u"Die Anfrage ist fehlgeschlagen (HTTP 429)."_s + tip },
        // Waiting was on: the service refused for longer than the harvest waits.
        { { refused, refused, refused }, 37, true, u"3 von 40 Anfragen sind fehlgeschlagen (HTTP 429)."_s },
        // Waiting helps with 503 too, but a 503 is as often a service that is down.
        { { unavailable }, 9, false, u"1 von 10 Anfragen ist fehlgeschlagen (HTTP 503)."_s },
        { { unavailable, unavailable, refused }, 7, false, u"3 von 10 Anfragen sind fehlgeschlagen (HTTP 503)."_s },
        { {}, 5, false, QString() },
    };
    for (const auto& c : cases) {
        // A new tally for each case, because counts would otherwise add up across the table.
        FailureTally tally;
        for (int i = 0; i < c.succeeded; ++i)
            tally.succeeded();
        for (const FetchFailure& failure : c.failures)
            tally.failed(failure);
        HarvestPacing pacing;
        pacing.waitWhenThrottled = c.waitWhenThrottled;
        EXPECT_EQ(RequestFailureMessage(tally, pacing), c.message);
    }

    // A proxy left out is told after the tip.
    FailureTally tally;
    tally.failed(refused);
    tally.succeeded();
    // A left-out proxy adds its sentence but no request: one failure and one success still read "1
    // von 2".
    tally.leftOut(u"Proxy 10.0.0.5:3128 nicht erreichbar."_s);
    EXPECT_EQ(RequestFailureMessage(tally, {}),
        u"1 von 2 Anfragen ist fehlgeschlagen (HTTP 429)."_s + tip + u" Proxy 10.0.0.5:3128 nicht erreichbar."_s);
}

// A client whose libcurl cannot be set up.
class BrokenFetcher final : public ConcurrentFetcher {
public:
    // Thrown before any request can start. The harvest has to turn it into failed requests and not
    // let it reach the caller.
    void BeginConcurrent(int) override { throw AppError(u"Die HTTP-Bibliothek ließ sich nicht starten."_s); }
    int Start(const HostAddress&, const QString&) override { throw AppError(u"nicht eingerichtet"_s); }
    // Never delivers an answer, so a harvest that waited for one here would not get on.
    std::vector<Answer> Collect(int) override { return {}; }
    void AbortAll() override { }
};

// All three keywords count as requested and failed although nothing was sent, so the failure
// message still has numbers to show.
TEST(PacedHarvestSetUp, AClientThatCannotStartFailsEveryRequestAboutTheHost)
{
    BrokenFetcher fetcher;
    TextBoxModel keywordBox;
    keywordBox.setText(Keywords(3));
    TextBoxList keywords(keywordBox);
    TextBoxModel work;
    TextBoxModel suggestions;
    FailureTally tally;
    NotingProgress progress;
    FakeClock clock;
    HarvestPacing pacing;
    pacing.connections = 2;
    EXPECT_EQ(HarvestSuggestions(GoogleSource({ u"suggest.example"_s, 0 }), fetcher, { keywords, work, suggestions },
                  progress, tally, pacing, clock),
        0);
    EXPECT_EQ(tally.requests(), 3);
    EXPECT_EQ(tally.failures(), 3);
    // The exception speaks of the library; the reason that reaches the tally has to name the host.
    EXPECT_TRUE(tally.mostFrequentReason().contains(u"suggest.example"_s)) << tally.mostFrequentReason().toStdString();
}

// No value and zero differ: 0 allows the next try at once, while no value leaves the wait to the
// doubling rule. A date in the past gives 0, 07:01:05 gives 65, and a day ahead is capped at 300.
// A date without weekday and zone is not accepted.
TEST(RetryAfter, SecondsOrDateCappedAtFiveMinutes)
{
    const QDateTime now(QDate(2026, 10, 21), QTime(7, 0), QTimeZone::utc());
    const struct {
        QByteArray value;
        std::optional<int> seconds;
    } cases[] = {
        { "120", 120 },
        { " 0 ", 0 },
        { "86400", 300 },
        { "Wed, 21 Oct 2026 07:01:05 GMT", 65 },
        { "Wed, 21 Oct 2026 06:00:00 GMT", 0 },
        { "Thu, 22 Oct 2026 07:00:00 GMT", 300 },
        { "", std::nullopt },
        { "-3", std::nullopt },
        { "bald", std::nullopt },
        { "21 Oct 2026 07:01:05", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetryAfterSeconds(c.value, now), c.seconds) << c.value.constData();
}

// The wait is 30 s doubled for each further pause: the fourth gives 240, the fifth would be 480
// and is cut to 300. The twelfth shows that the cap also holds far beyond that point.
TEST(ThrottleWait, DoublesFromThirtySecondsUpToFiveMinutes)
{
    const std::pair<int, int> cases[] = { { 1, 30 }, { 2, 60 }, { 3, 120 }, { 4, 240 }, { 5, 300 }, { 12, 300 } };
    for (const auto& [pause, seconds] : cases)
        EXPECT_EQ(ThrottleWaitSeconds(pause), seconds) << pause;
}

} // namespace
} // namespace tarnel::test
