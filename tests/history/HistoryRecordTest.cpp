/*
 * Small runs go into a history file that each test creates in a folder of its own, so ids and row
 * counts never depend on another test. The id that record() returns is the handle for everything
 * after it: suggestions() and firstSeen() take one id, newIn() and goneIn() compare two, while
 * runs() lists by project. What counts as new is judged within one project and source by start
 * time, not by the order of recording. The checks go through the public calls, and some also count
 * table rows directly to see what is stored once and what a deletion removes.
 */
#include "HistoryTestData.h"
#include "history/History.h"
#include "support/TestFolder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Three nights of project "kaffee" with Google and one evening with Bing between.
struct KaffeeHistory {
    // The order of these members matters: initialisers run from top to bottom, so the folder
    // exists before the history opens a file in it, and the runs are recorded in the order
    // written. Destruction goes the other way, which ends the history before its folder.
    TestFolder folder;
    History history = OpenHistory(folder.file(u"tarnel.sqlite"_s));
    qint64 first = history.record(SampleRun(u"kaffee"_s, u"google"_s, Day(1)), Suggestions({ u"a"_s, u"b"_s, u"c"_s }));
    // "b" and "c" are known from the first night, so only "d" is new here.
    qint64 second
        = history.record(SampleRun(u"kaffee"_s, u"google"_s, Day(2)), Suggestions({ u"b"_s, u"c"_s, u"d"_s }));
    // Google already had "a", yet it counts as new for Bing. The late hour places this run between
    // the second and third in start order.
    qint64 bing = history.record(SampleRun(u"kaffee"_s, u"bing"_s, Day(2, 23)), Suggestions({ u"a"_s, u"x"_s }));
    // "a" comes back after a night away: not new, since the first night had it.
    qint64 third = history.record(SampleRun(u"kaffee"_s, u"google"_s, Day(3)), Suggestions({ u"a"_s, u"d"_s, u"e"_s }));
};

TEST(HistoryRecord, RunsKeepTheirFieldsAndCountFoundAndFresh)
{
    KaffeeHistory k;
    const std::vector<HistoryRun> runs = k.history.runs(u"kaffee"_s);
    // Must stop the test on failure: the loop below uses the same index for the four expected
    // rows.
    ASSERT_EQ(runs.size(), 4u);
    const struct {
        qint64 id;
        const char* source;
        QDateTime started;
        int found;
        int fresh;
    } expected[] = {
        { k.first, "google", Day(1), 3, 3 }, { k.second, "google", Day(2), 3, 1 }, // d
        { k.bing, "bing", Day(2, 23), 2, 2 }, // Bing's runs are compared among themselves
        { k.third, "google", Day(3), 3, 1 }, // e
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].id, expected[i].id);
        EXPECT_EQ(runs[i].source, QString::fromUtf8(expected[i].source));
        EXPECT_EQ(runs[i].started, expected[i].started);
        EXPECT_EQ(runs[i].found, expected[i].found);
        EXPECT_EQ(runs[i].fresh, expected[i].fresh);
    }
    const HistoryRun sample = SampleRun(u"kaffee"_s, u"google"_s, Day(1));
    // The list begins with the earliest start, so this is the first night.
    const HistoryRun& back = runs[0];
    EXPECT_EQ(back.project, u"kaffee"_s);
    EXPECT_EQ(back.hl, sample.hl);
    EXPECT_EQ(back.gl, sample.gl);
    // Qt treats a null and an empty QString as equal, so either one passes.
    EXPECT_EQ(back.mkt, QString());
    EXPECT_EQ(back.expansion, sample.expansion);
    EXPECT_EQ(back.parallel, sample.parallel);
    EXPECT_EQ(back.ended, sample.ended);
    // QDateTime compares moments and ignores the zone, so the equality above would hold for local
    // time too; UTC has to be checked on its own.
    EXPECT_EQ(back.ended.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.keywords, sample.keywords);
    EXPECT_EQ(back.requests, sample.requests);
    EXPECT_EQ(back.failedRequests, sample.failedRequests);
    EXPECT_FALSE(back.cancelled);
    EXPECT_FALSE(back.cutShort);
    // A project without runs gives an empty list, not an error.
    EXPECT_TRUE(k.history.runs(u"tee"_s).empty());
}

TEST(HistoryRecord, EveryFieldComesBackAsRecorded)
{
    TestFolder folder;
    History history = OpenHistory(folder.file(u"tarnel.sqlite"_s));
    // The end time stays unset, as for a run that has none; it must come back invalid and not as
    // some default moment.
    HistoryRun run;
    run.project = u"Käse & Wein"_s;
    run.source = u"bing"_s;
    run.mkt = u"de-CH"_s;
    run.parallel = 16;
    // A start in local time is the same moment in UTC; milliseconds are kept.
    run.started = QDateTime(QDate(2026, 7, 1), QTime(23, 59, 58, 123), QTimeZone(3600 * 2));
    run.keywords = 1;
    run.requests = 2;
    run.failedRequests = 2;
    run.cancelled = true;
    run.cutShort = true;
    // Quotes and a piece of SQL come through unchanged only if texts are handed over as values and
    // never become part of a statement. The null text is a suggestion like the others and counts
    // in found and fresh. Positions rise down the list, so the order given and the order by
    // position agree and the loop below can compare by index.
    const std::vector<HistorySuggestion> suggestions = {
        { u"käse für kinder"_s, u"käse"_s, 1, 7 },
        { u"'); DROP TABLE run; --"_s, u"käse \"alt\""_s, 2, 1 },
        { u"☕ Łódź straße"_s, u"wein"_s, 3, 2 },
        { QString(), u"wein"_s, 9, 1 },
    };
    const qint64 id = history.record(run, suggestions);
    const std::vector<HistoryRun> runs = history.runs(run.project);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, id);
    EXPECT_EQ(runs[0].mkt, run.mkt);
    EXPECT_EQ(runs[0].parallel, 16);
    // Compares moments: 23:59:58.123 at two hours ahead equals 21:59:58.123 in UTC.
    EXPECT_EQ(runs[0].started, run.started);
    EXPECT_EQ(runs[0].started.toMSecsSinceEpoch() % 1000, 123);
    EXPECT_FALSE(runs[0].ended.isValid());
    EXPECT_TRUE(runs[0].cancelled);
    EXPECT_TRUE(runs[0].cutShort);
    EXPECT_EQ(runs[0].found, 4);
    EXPECT_EQ(runs[0].fresh, 4);

    const std::vector<HistorySuggestion> back = history.suggestions(id);
    ASSERT_EQ(back.size(), suggestions.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].text, suggestions[i].text);
        EXPECT_EQ(back[i].keyword, suggestions[i].keyword);
        EXPECT_EQ(back[i].position, suggestions[i].position);
        EXPECT_EQ(back[i].hits, suggestions[i].hits);
    }
}

TEST(HistoryRecord, NewAndGoneBetweenTwoRuns)
{
    KaffeeHistory k;
    // newIn(a, b) gives the texts of b that a lacks, goneIn(a, b) those of a that b lacks. Only
    // these two runs count, not the history between or before: from {b, c, d} to {a, d, e}, "a" is
    // new although the first night had it. Swapping the runs swaps the two lists.
    const struct {
        qint64 a, b;
        QStringList fresh, gone;
    } cases[] = {
        { k.first, k.second, { u"d"_s }, { u"a"_s } },
        { k.second, k.third, { u"a"_s, u"e"_s }, { u"b"_s, u"c"_s } },
        { k.first, k.third, { u"d"_s, u"e"_s }, { u"b"_s, u"c"_s } },
        { k.third, k.first, { u"b"_s, u"c"_s }, { u"d"_s, u"e"_s } },
        { k.first, k.first, {}, {} },
        // Runs of two sources compare by text.
        { k.first, k.bing, { u"x"_s }, { u"b"_s, u"c"_s } },
        // A run the history does not know has nothing.
        { 999, k.first, { u"a"_s, u"b"_s, u"c"_s }, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(k.history.newIn(c.a, c.b), c.fresh) << c.a << " → " << c.b;
        EXPECT_EQ(k.history.goneIn(c.a, c.b), c.gone) << c.a << " → " << c.b;
    }
}

TEST(HistoryRecord, NewAndGoneComeInTheRunsOrderOfPositionThenText)
{
    TestFolder folder;
    History history = OpenHistory(folder.file(u"tarnel.sqlite"_s));
    // A run that found nothing is still recorded and gets an id. Compared with it, every text of
    // the next run is new, so newIn() returns that whole run in its order.
    const qint64 empty = history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), {});
    const std::vector<HistorySuggestion> list = {
        { u"zebra"_s, u"k"_s, 1, 1 },
        { u"mond"_s, u"k"_s, 3, 1 },
        { u"Mond"_s, u"k"_s, 3, 1 },
        { u"birne"_s, u"k"_s, 3, 1 },
        { u"äpfel"_s, u"k"_s, 2, 1 },
        { u"apfel"_s, u"k"_s, 2, 1 },
    };
    const qint64 run = history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), list);
    // Ties in position are settled by character code, not by German sorting: at position 2 "apfel"
    // precedes "äpfel", at position 3 the capital of "Mond" puts it before "birne" and "mond".
    const QStringList expected = { u"zebra"_s, u"apfel"_s, u"äpfel"_s, u"Mond"_s, u"birne"_s, u"mond"_s };
    EXPECT_EQ(history.newIn(empty, run), expected);
    EXPECT_EQ(history.goneIn(run, empty), expected);
}

TEST(HistoryRecord, FirstSeenTellsTheFirstRunOfTheSameSource)
{
    KaffeeHistory k;
    // A night's absence does not reset a text: "a" is missing from the second run, but in the
    // third it still points to the first. Fresh is true just where the first run is the one asked
    // about.
    const struct {
        qint64 run;
        const char* text;
        qint64 first;
        QDateTime date;
        bool fresh;
    } cases[] = {
        { k.first, "a", k.first, Day(1), true },
        { k.second, "b", k.first, Day(1), false },
        { k.second, "d", k.second, Day(2), true },
        { k.third, "a", k.first, Day(1), false },
        { k.third, "d", k.second, Day(2), false },
        { k.third, "e", k.third, Day(3), true },
        { k.bing, "a", k.bing, Day(2, 23), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QHash<QString, FirstSeen> seen = k.history.firstSeen(c.run);
        // One entry for each text of the run, known or new. This also matters for the lookup
        // below, since value() returns a default entry for a missing text instead of failing.
        EXPECT_EQ(seen.size(), c.run == k.bing ? 2 : 3);
        const FirstSeen first = seen.value(QString::fromUtf8(c.text));
        EXPECT_EQ(first.run, c.first);
        EXPECT_EQ(first.date, c.date);
        EXPECT_EQ(first.fresh, c.fresh);
    }
    // An unknown run id gives an empty map, in line with newIn() and goneIn().
    EXPECT_TRUE(k.history.firstSeen(qint64 { 999 }).isEmpty());
}

TEST(HistoryRecord, FirstSeenOfTextsWithoutARun)
{
    KaffeeHistory k;
    // Without a run to ask about, fresh is measured against the latest run of this project and
    // source. Texts that this source never had get no entry at all.
    const QHash<QString, FirstSeen> seen
        = k.history.firstSeen(u"kaffee"_s, u"google"_s, { u"a"_s, u"e"_s, u"x"_s, u"nie gesehen"_s });
    ASSERT_EQ(seen.size(), 2); // "x" only Bing had; the last one nobody
    EXPECT_EQ(seen[u"a"_s].run, k.first);
    EXPECT_EQ(seen[u"a"_s].date, Day(1));
    EXPECT_FALSE(seen[u"a"_s].fresh);
    EXPECT_EQ(seen[u"e"_s].run, k.third);
    EXPECT_TRUE(seen[u"e"_s].fresh); // first seen in the latest run
    EXPECT_TRUE(k.history.firstSeen(u"tee"_s, u"google"_s, { u"a"_s }).isEmpty());
}

TEST(HistoryRecord, ARunRecordedLateIsFirstForWhatItSawFirst)
{
    // Two programs harvest side by side: the run that started earlier ends (and is
    // recorded) later.
    TestFolder folder;
    History history = OpenHistory(folder.file(u"tarnel.sqlite"_s));
    const qint64 old = history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), Suggestions({ u"a"_s }));
    // When recorded, this run is the first with "b" and "c", so both are new at that moment.
    const qint64 late = history.record(SampleRun(u"p"_s, u"google"_s, Day(5)), Suggestions({ u"a"_s, u"b"_s, u"c"_s }));
    // Started a day before the run above but gets recorded after it, so it takes over "b" as its
    // own find. The later run's fresh count must drop from 2 to 1, with only "c" left.
    const qint64 early = history.record(SampleRun(u"p"_s, u"google"_s, Day(4)), Suggestions({ u"b"_s, u"d"_s }));

    const std::vector<HistoryRun> runs = history.runs(u"p"_s);
    ASSERT_EQ(runs.size(), 3u);
    // The list follows the start times; by id or order of recording these two would be swapped.
    EXPECT_EQ(runs[1].id, early);
    EXPECT_EQ(runs[1].fresh, 2); // b, d
    EXPECT_EQ(runs[2].id, late);
    EXPECT_EQ(runs[2].fresh, 1); // c
    EXPECT_EQ(history.firstSeen(late)[u"b"_s].run, early);
    EXPECT_FALSE(history.firstSeen(late)[u"b"_s].fresh);
    EXPECT_EQ(history.firstSeen(late)[u"a"_s].run, old);
    EXPECT_EQ(history.firstSeen(early)[u"b"_s].date, Day(4));
}

TEST(HistoryRecord, ATextGivenTwiceCountsOnce)
{
    TestFolder folder;
    History history = OpenHistory(folder.file(u"tarnel.sqlite"_s));
    // The two entries for "a" become one: the better position of 4 and 1 is kept, the hits add up
    // to 2 + 3 = 5, and the keyword is that of the first entry, even though the better position
    // came with the second.
    const qint64 run = history.record(SampleRun(u"p"_s, u"google"_s, Day(1)),
        { { u"a"_s, u"erstes"_s, 4, 2 }, { u"b"_s, u"erstes"_s, 2, 1 }, { u"a"_s, u"zweites"_s, 1, 3 } });
    const std::vector<HistorySuggestion> back = history.suggestions(run);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].text, u"a"_s);
    EXPECT_EQ(back[0].keyword, u"erstes"_s);
    EXPECT_EQ(back[0].position, 1);
    EXPECT_EQ(back[0].hits, 5);
    EXPECT_EQ(history.runs(u"p"_s)[0].found, 2);
}

TEST(HistoryRecord, TextsAndKeywordsAreKeptOncePerProjectAndSource)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    History history = OpenHistory(file);
    // The nights overlap: texts 10 to 109, 20 to 119 and 30 to 129, together the 120 different
    // texts from 10 to 129.
    for (int night = 1; night <= 3; ++night)
        history.record(SampleRun(u"p"_s, u"google"_s, Day(night)), ManySuggestions(100, night * 10));
    history.record(SampleRun(u"p"_s, u"bing"_s, Day(1)), ManySuggestions(100));
    // Bing's 100 texts are stored again although Google has most of them, since sharing stops at
    // the source.
    EXPECT_EQ(RowCount(file, "suggestion"), 120 + 100);
    EXPECT_EQ(RowCount(file, "keyword"), 50 + 50);
    // One row for each text in each run, four runs of 100, however often a text repeats.
    EXPECT_EQ(RowCount(file, "seen"), 400);
}

TEST(HistoryRecord, DeletingAProjectKeepsTheOthers)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    History history = OpenHistory(file);
    history.record(SampleRun(u"tee"_s, u"google"_s, Day(1)), ManySuggestions(50));
    history.record(SampleRun(u"tee"_s, u"bing"_s, Day(2)), ManySuggestions(50, 25));
    const QStringList tee = Describe(history, u"tee"_s);
    // Taken while "tee" is alone in the file, so the same sum after the deletion means that no row
    // of the other project stayed behind and none of this one went with it.
    const qint64 rows = RowCount(file, "seen") + RowCount(file, "suggestion") + RowCount(file, "keyword");

    // The same texts in the other project, which is then deleted.
    history.record(SampleRun(u"kaffee"_s, u"google"_s, Day(1)), ManySuggestions(50));
    history.record(SampleRun(u"kaffee"_s, u"google"_s, Day(3)), ManySuggestions(50, 10));
    history.record(SampleRun(u"kaffee"_s, u"bing"_s, Day(3)), ManySuggestions(50, 25));
    history.deleteProject(u"kaffee"_s);

    EXPECT_TRUE(history.runs(u"kaffee"_s).empty());
    EXPECT_EQ(Describe(history, u"tee"_s), tee);
    EXPECT_EQ(RowCount(file, "seen") + RowCount(file, "suggestion") + RowCount(file, "keyword"), rows);
    EXPECT_EQ(RowCount(file, "run"), 2);
    EXPECT_EQ(RowCount(file, "scope"), 2);
    // Begun again, the project finds everything new.
    history.record(SampleRun(u"kaffee"_s, u"google"_s, Day(5)), ManySuggestions(50));
    // Would be 0 if the deleted project's texts or first sightings had survived.
    EXPECT_EQ(history.runs(u"kaffee"_s)[0].fresh, 50);
    // Deleting a project that does not exist is no error and changes nothing.
    history.deleteProject(u"nie angelegt"_s);
    EXPECT_EQ(Describe(history, u"tee"_s), tee);
}

TEST(HistoryRecord, ARunWithoutStartTimeIsRefused)
{
    TestFolder folder;
    History history = OpenHistory(folder.file(u"tarnel.sqlite"_s));
    // Runs are ordered and compared by their start, so one without it has no place in the history.
    // The exception type is that of a wrong argument, not a HistoryError.
    EXPECT_THROW(history.record(SampleRun(u"p"_s, u"google"_s, QDateTime()), {}), std::invalid_argument);
    // The refusal leaves no half-written run.
    EXPECT_TRUE(history.runs(u"p"_s).empty());
}

TEST(HistoryRecord, AReopenedHistoryHasEverything)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    QStringList before;
    {
        // The inner block ends this history before the next one opens, so the second can only know
        // what reached the file.
        History history = OpenHistory(file);
        history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(30));
        history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(30, 5));
        before = Describe(history, u"p"_s);
    }
    History again = OpenHistory(file);
    EXPECT_EQ(Describe(again, u"p"_s), before);
    // 124 lines for two runs of 30 suggestions. Without this check, two empty descriptions would
    // also compare as equal.
    EXPECT_EQ(before.size(), 2 * (2 + 30 + 30));
}

} // namespace
} // namespace tarnel::test
