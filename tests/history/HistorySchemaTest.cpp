/*
 * Checks how a history file gets its schema, moves up through versions and is refused once it is
 * newer than the program. The tests build files in a TestFolder, either through OpenHistory or
 * through a raw sqlite::Database shaped with MigrateSchema and plain SQL. Results are read back
 * with QueryValue, a separate connection past the program's own code. Where a raw connection
 * prepares a file, it closes before History opens that file.
 */
#include "HistoryTestData.h"
#include "history/History.h"
#include "history/Schema.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// What a later version's step 1 → 2 could be: one function added to the list.
void AddNotes(sqlite::Database& db)
{
    db.execute("CREATE TABLE note (run INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    // SQLite adds a NOT NULL column to a table that has rows only with a non-null default; the
    // runs already stored then show that default.
    db.execute("ALTER TABLE run ADD COLUMN user_label TEXT NOT NULL DEFAULT ''");
}

std::vector<history::SchemaStep> StepsWithNotes()
{
    // A copy, so the program's own list keeps its two steps and a full migration with this one
    // ends at version 3.
    std::vector<history::SchemaStep> steps(history::SchemaSteps().begin(), history::SchemaSteps().end());
    steps.push_back(&AddNotes);
    return steps;
}

TEST(HistorySchema, ANewFileGetsTheSchemaInWalMode)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    {
        History history = OpenHistory(file);
        EXPECT_EQ(QueryValue(file, "PRAGMA journal_mode"), u"wal"_s);
    }
    EXPECT_EQ(QueryValue(file, "PRAGMA user_version"), u"2"_s);
    EXPECT_EQ(QueryValue(file, "PRAGMA application_id"), QString::number(history::ApplicationId));
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
}

TEST(HistorySchema, TheStepsRunFromZero)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    sqlite::Database db = sqlite::Database::open(file);
    const std::vector<history::SchemaStep> steps = StepsWithNotes();
    EXPECT_EQ(history::MigrateSchema(db, steps), history::SchemaCheck::Current);
    EXPECT_EQ(history::SchemaVersion(db), 3);
    db.close();
    // A count of 0 also proves that the table exists: for a missing table QueryValue returns
    // "(error: ...)".
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM note"), u"0"_s);
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM seen"), u"0"_s);
}

TEST(HistorySchema, AnOlderFileGetsOnlyTheMissingStepsAndKeepsItsRuns)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    OpenHistory(file).record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(20));
    sqlite::Database db = sqlite::Database::open(file);
    const std::vector<history::SchemaStep> steps = StepsWithNotes();
    // Steps 1 and 2 again would fail: their tables exist.
    EXPECT_EQ(history::MigrateSchema(db, steps), history::SchemaCheck::Current);
    EXPECT_EQ(history::SchemaVersion(db), 3);
    // A later version keeps its version in the table too.
    db.execute("UPDATE schema_version SET version = 3");
    // A second time there is nothing to do.
    EXPECT_EQ(history::MigrateSchema(db, steps), history::SchemaCheck::Current);
    db.close();
    EXPECT_EQ(QueryValue(file, "SELECT user_label FROM run"), QString());
    // This version refuses the file now, as an older program refuses a newer file.
    EXPECT_THROW(History::open(file), HistoryError);
    sqlite::Database again = sqlite::Database::open(file);
    // The file is at version 3 and this list ends at 2, hence TooNew. The counts below show that
    // the run and its 20 suggestions survived the migration and both refusals.
    EXPECT_EQ(history::MigrateSchema(again, history::SchemaSteps()), history::SchemaCheck::TooNew);
    again.close();
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM seen"), u"20"_s);
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM run"), u"1"_s);
}

TEST(HistorySchema, AFileOfALaterVersionIsRefusedAndLeftAlone)
{
    for (const bool wal : { true, false }) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        OpenHistory(file).record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(5));
        {
            sqlite::Database db = sqlite::Database::open(file);
            db.execute(wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE");
            db.execute("CREATE TABLE later (x INTEGER); UPDATE schema_version SET version = 7; PRAGMA user_version = 7");
        }
        // Side files go before the snapshot, so that one found afterwards was made by the open
        // under test. In the WAL case the -wal file stays, since it can hold committed changes,
        // such as version 7, that are not yet in the main file.
        QFile::remove(file + u"-shm"_s);
        if (!wal)
            QFile::remove(file + u"-wal"_s);
        const QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        // ADD_FAILURE records an open that succeeds without ending the test, so the bytes and file
        // names are still compared.
        try {
            History::open(file);
            ADD_FAILURE() << "opened";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.kind(), HistoryError::Kind::TooNew);
            EXPECT_EQ(e.message(),
                u"Der Verlauf „%1“ stammt von einer neueren Version von Tarnel (Schema 7, diese Version kennt bis 2) "
                "und bleibt unverändert. Tarnel arbeitet ohne Verlauf weiter."_s.arg(QDir::toNativeSeparators(file)));
        }
        EXPECT_EQ(folder.read(u"tarnel.sqlite"_s), bytes);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), files);
    }
}

// A history of the first version, from before files were marked, is taken as ours and
// brought up to date: marked, with the views, its runs kept.
TEST(HistorySchema, AnUnmarkedFileOfTheFirstVersionIsMarkedAndKeepsItsRuns)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    {
        sqlite::Database db = sqlite::Database::open(file);
        // A list of just the first step stops the migration at version 1.
        const history::SchemaStep first[] = { history::SchemaSteps()[0] };
        history::MigrateSchema(db, first);
        db.execute("PRAGMA application_id = 0");
        // The values name no columns, so they must match the number and order of the columns that
        // the first step creates.
        db.execute("INSERT INTO scope VALUES (1, 'p', 'google'); INSERT INTO run VALUES (1, 1, '', '', '', '', 1, "
                   "1765800000000, NULL, 1, 1, 0, 0, 0, 0)");
    }
    EXPECT_EQ(QueryValue(file, "PRAGMA user_version"), u"1"_s);
    History history = OpenHistory(file);
    EXPECT_EQ(history.runs(u"p"_s).size(), 1u);
    EXPECT_EQ(QueryValue(file, "PRAGMA user_version"), u"2"_s);
    EXPECT_EQ(QueryValue(file, "PRAGMA application_id"), QString::number(history::ApplicationId));
    EXPECT_EQ(QueryValue(file, "SELECT project || ' ' || source || ' ' || keywords FROM runs"), u"p google 1"_s);
}

// The views explain the history in words: a user's own queries need no ids.
TEST(HistorySchema, TheViewsTellRunsAndObservationsInWords)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    History history = OpenHistory(file);
    // The run lasts from 03:00:00 to 03:01:30 UTC. The view gives local time, so the expected
    // texts are converted too and the test holds in any time zone: at UTC+1 they read 04:00:00 and
    // 04:01:30.
    HistoryRun run = SampleRun(u"kaffee"_s, u"bing"_s, QDateTime(QDate(2026, 12, 12), QTime(3, 0), Qt::UTC));
    run.ended = run.started.addSecs(90);
    run.failedRequests = 2;
    run.cancelled = true;
    const qint64 id = history.record(run,
        { { u"kaffee kaufen"_s, u"kaffee"_s, 1, 2 }, { u"kaffee mit milch"_s, u"kaffee milch"_s, 3, 1 } });
    const QString local = run.started.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    const QString localEnd = run.ended.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    // In SQL, || with a NULL gives NULL, which QueryValue returns as an empty text, so one missing
    // value fails the whole comparison. The closing 2|2|2|1 stands for two found, both new, two
    // failed requests, and cancelled.
    EXPECT_EQ(QueryValue(file,
                  "SELECT run || '|' || project || '|' || source || '|' || started || '|' || ended || '|' || keywords "
                  "|| '|' || found || '|' || new || '|' || failed || '|' || cancelled FROM runs"),
        u"%1|kaffee|bing|%2|%3|%4|2|2|2|1"_s.arg(id).arg(local, localEnd).arg(run.keywords));
    // The inner ORDER BY hands the rows to group_concat by position, 1 before 3, which the
    // expected text relies on.
    EXPECT_EQ(QueryValue(file,
                  "SELECT group_concat(run || '|' || project || '|' || source || '|' || suggestion || '|' || keyword "
                  "|| '|' || position || '|' || hits, ';') FROM (SELECT * FROM observations ORDER BY position)"),
        u"%1|kaffee|bing|kaffee kaufen|kaffee|1|2;%1|kaffee|bing|kaffee mit milch|kaffee milch|3|1"_s.arg(id));
}

} // namespace
} // namespace tarnel::test
