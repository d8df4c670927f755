// The window's harvests and the history: each run is recorded beside its file; a history
// that is busy, damaged or unusable never costs the harvest its file.
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"
#include "support/OtherWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sqlite3.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Google's answer with these suggestions.
FakeHttpServer::Reply Answer(const QStringList& suggestions)
{
    QByteArray body = R"(<?xml version="1.0"?><toplevel>)";
    for (const QString& s : suggestions)
        body += R"(<CompleteSuggestion><suggestion data=")" + s.toUtf8() + R"("/></CompleteSuggestion>)";
    return FakeHttpServer::Ok(body + "</toplevel>", "text/xml");
}

// Counts what the window does to stay alive while the history waits, and gives up the
// wait (as "Abbrechen" does) after `patience` calls of a run begun after the harvest's.
class WaitWatch final : public WorkProgress {
public:
    explicit WaitWatch(int patience)
        : patience_(patience)
    { }
    void begin(int) override { ++begun; }
    bool step(int, const QString&, int) override { return true; }
    void failed(int) override { }
    bool keepAlive() override
    {
        if (begun < 2)
            return true; // the harvest's own waits
        return ++waitCalls < patience_;
    }
    void note(const QString& text) override { notes.append(text); }
    void end() override { ++ended; }

    int begun = 0;
    int ended = 0;
    int waitCalls = 0; // keepAlive calls while the history waited
    QStringList notes;

private:
    int patience_;
};

class HarvestHistoryTest : public testing::Test {
protected:
    HarvestHistoryTest()
    {
        f.settings.googleSuggestHost = server.address();
        f.settings.timeoutOverrideMs = 2000;
        f.start();
        form().Projekte.setEditText(u"kunde"_s);
        form().Memo1.setText(u"kaffee"_s);
    }
    TForm1& form() { return f.form(); }
    void harvest(const QStringList& suggestions)
    {
        server.push(Answer(suggestions));
        form().Run(&TForm1::Button1Click);
    }
    QString historyFile() const { return f.folder.file(u"tarnel.sqlite"_s); }
    QByteArray harvestFile() const { return f.folder.read(u"projekte/vorschlaege_google_kunde.txt"_s); }

    FakeHttpServer server;
    FormFixture f;
};

TEST_F(HarvestHistoryTest, ABusyHistoryIsWaitedForAliveAndTheFileIsWrittenAnyway)
{
    harvest({ u"kaffee a"_s });
    ASSERT_TRUE(f.errors.takeShown().empty());
    WaitWatch progress(30);
    form().setWorkProgress(progress);
    OtherWriter other(historyFile());
    const auto start = std::chrono::steady_clock::now();
    harvest({ u"kaffee b"_s, u"kaffee c"_s });

    // The progress came back for the wait, said why, and its cancel ended it early.
    EXPECT_EQ(progress.waitCalls, 30);
    EXPECT_EQ(progress.begun, 2);
    EXPECT_EQ(progress.ended, 2);
    EXPECT_EQ(progress.notes, QStringList { u"Der Verlauf ist belegt; warte bis zu 5 Sekunden …"_s });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const auto shown = f.errors.takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Der Verlauf ist gerade belegt; dieser Lauf wurde nicht eingetragen."_s);
    EXPECT_EQ(harvestFile(), "kaffee b\r\nkaffee c\r\n");
    NoWorkProgress quiet;
    form().setWorkProgress(quiet);

    // The table shows the harvest without what only the history knows.
    form().RefreshTable();
    EXPECT_FALSE(form().Tabelle1.table().shownRow(0).firstSeen.isValid());
    EXPECT_EQ(other.finish(), 0);
    form().Run(&TForm1::Verlauf1Click);
    EXPECT_EQ(form().Verlauf.runs.size(), 1u);
}

// Another program that reads the history and ends (tarnel-cli, sqlite3) removes the
// -wal file when it thinks itself the last user. A window that kept its connection open
// between harvests would lose its locks to any code of its own that opens and closes
// the file (a file dialog sniffing the folder), and its next run would go into the
// removed -wal: lost.
TEST_F(HarvestHistoryTest, RunsSurviveAnotherProgramReadingBetweenThem)
{
    const auto runsSeenOutside = [this] {
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, { historyFile(), u"SELECT count(*) FROM run"_s });
        sqlite.waitForFinished();
        return sqlite.readAllStandardOutput().trimmed();
    };
    harvest({ u"kaffee a"_s });
    QFile sniffed(historyFile());
    ASSERT_TRUE(sniffed.open(QIODevice::ReadOnly));
    sniffed.read(16);
    sniffed.close();
    EXPECT_EQ(runsSeenOutside(), "1");
    harvest({ u"kaffee b"_s });
    form().Run(&TForm1::Verlauf1Click);
    EXPECT_EQ(form().Verlauf.runs.size(), 2u);
    EXPECT_EQ(runsSeenOutside(), "2");
}

TEST_F(HarvestHistoryTest, ADamagedHistoryIsSetAsideAndANewOneBegun)
{
    f.folder.write(u"tarnel.sqlite"_s, QByteArray(8192, 'x'));
    harvest({ u"kaffee a"_s });
    const auto shown = f.errors.takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(u"Der Verlauf war beschädigt"_s)) << shown[0].text.toStdString();
    EXPECT_EQ(form().StatusBar1.text(), u"1 gefunden, erster Lauf im Verlauf"_s);
    EXPECT_EQ(harvestFile(), "kaffee a\r\n");
    const QStringList aside = QDir(f.folder.path()).entryList({ u"tarnel.sqlite.defekt-*"_s });
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(f.folder.read(aside[0]), QByteArray(8192, 'x'));
}

// A history the program cannot use is told of, left as it is, and the harvest goes on.
TEST_F(HarvestHistoryTest, AnUnusableHistoryIsToldOfLeftAsItIsAndTheHarvestGoesOn)
{
    const auto laterVersion = [this] {
        sqlite3* db = nullptr;
        sqlite3_open(historyFile().toUtf8().constData(), &db);
        // A later version marks its file and keeps its version in the header and its table.
        sqlite3_exec(db,
            "PRAGMA application_id = 1414680140; CREATE TABLE schema_version (version INTEGER NOT NULL); "
            "INSERT INTO schema_version VALUES (99); PRAGMA user_version = 99",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        { "a folder in its place", [this] { QDir(f.folder.path()).mkpath(u"tarnel.sqlite"_s); } },
        { "a file of a later version", laterVersion },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(historyFile()).removeRecursively();
        QFile::remove(historyFile());
        c.make();
        const QByteArray before = QFileInfo(historyFile()).isFile() ? f.folder.read(u"tarnel.sqlite"_s) : "";
        harvest({ u"kaffee a"_s, u"kaffee b"_s });
        const auto shown = f.errors.takeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(u"Der Verlauf"_s)) << shown[0].text.toStdString();
        EXPECT_EQ(harvestFile(), "kaffee a\r\nkaffee b\r\n");
        if (!before.isEmpty())
            EXPECT_EQ(f.folder.read(u"tarnel.sqlite"_s), before);
        else
            EXPECT_TRUE(QFileInfo(historyFile()).isDir());
    }
}

} // namespace
} // namespace tarnel::test
