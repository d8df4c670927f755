#include "HistoryTestData.h"
#include "history/History.h"
#include "history/Schema.h"
#include "support/TestFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// What a later version's step 1 → 2 could be: one function added to the list.
void AddNotes(sqlite::Database& db)
{
    db.execute("CREATE TABLE note (run INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    db.execute("ALTER TABLE run ADD COLUMN user_label TEXT NOT NULL DEFAULT ''");
}

std::vector<history::SchemaStep> StepsWithNotes()
{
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
    EXPECT_EQ(QueryValue(file, "PRAGMA user_version"), u"1"_s);
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
}

TEST(HistorySchema, TheStepsRunFromZero)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    sqlite::Database db = sqlite::Database::open(file);
    const std::vector<history::SchemaStep> steps = StepsWithNotes();
    EXPECT_EQ(history::MigrateSchema(db, steps), history::SchemaCheck::Current);
    EXPECT_EQ(history::SchemaVersion(db), 2);
    db.close();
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
    // Step 1 again would fail: its tables exist.
    EXPECT_EQ(history::MigrateSchema(db, steps), history::SchemaCheck::Current);
    EXPECT_EQ(history::SchemaVersion(db), 2);
    // A second time there is nothing to do.
    EXPECT_EQ(history::MigrateSchema(db, steps), history::SchemaCheck::Current);
    db.close();
    EXPECT_EQ(QueryValue(file, "SELECT user_label FROM run"), QString());
    // This version refuses the file now, as an older program refuses a newer file.
    EXPECT_THROW(History::open(file), HistoryError);
    sqlite::Database again = sqlite::Database::open(file);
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
        {
            sqlite::Database db = sqlite::Database::open(file);
            if (wal)
                db.execute("PRAGMA journal_mode = WAL");
            db.execute("CREATE TABLE later (x INTEGER); INSERT INTO later VALUES (1); PRAGMA user_version = 7");
        }
        const QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
        try {
            History::open(file);
            ADD_FAILURE() << "opened";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.kind(), HistoryError::Kind::TooNew);
            EXPECT_EQ(e.message(),
                u"Der Verlauf „%1“ stammt von einer neueren Version von Tarnel (Schema 7, diese Version kennt bis 1) "
                "und bleibt unverändert. Tarnel arbeitet ohne Verlauf weiter."_s.arg(QDir::toNativeSeparators(file)));
        }
        EXPECT_EQ(folder.read(u"tarnel.sqlite"_s), bytes);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { u"tarnel.sqlite"_s });
    }
}

} // namespace
} // namespace tarnel::test
