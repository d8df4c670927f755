// The history between processes: the other writer (the window and tarnel-cli from
// cron), a writer killed mid-run, and what a process without the rights or the room
// to write gets.
#include "HistoryTestData.h"
#include "history/History.h"
#include "support/ChildProcess.h"
#include "support/OtherWriter.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(HistoryProcesses, ARecordWaitsFiveSecondsForTheOtherWriterThenGivesUp)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    OpenHistory(file).record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(10));

    OtherWriter other(file);
    History history = OpenHistory(file); // opening an up-to-date file only reads
    const QStringList before = Describe(history, u"p"_s);
    const auto start = Clock::now();
    try {
        history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(10, 5));
        ADD_FAILURE() << "recorded while the other writer held the file";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Busy);
        EXPECT_EQ(e.message(), u"Der Verlauf ist gerade belegt; dieser Lauf wurde nicht eingetragen."_s);
    }
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 9.0);
    EXPECT_EQ(Describe(history, u"p"_s), before);

    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(history.runs(u"andere"_s).size(), 0u); // the other wrote no run, only a scope
    history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(10, 5));
    EXPECT_EQ(history.runs(u"p"_s).size(), 2u);
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
}

TEST(HistoryProcesses, ARecordWaitsForAShortWriteOfTheOther)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    History history = OpenHistory(file);
    history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(10));

    OtherWriter other(file, 1000);
    const auto start = Clock::now();
    history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(10, 5));
    EXPECT_GE(SecondsSince(start), 0.5);
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(history.runs(u"p"_s).size(), 2u);
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM scope WHERE project = 'andere'"), u"1"_s);
}

// A window waits with its event loop running; its cancel ends the wait early.
TEST(HistoryProcesses, AWaitingWriteAsksToGoOnAndStopsWhenRefused)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    History history = OpenHistory(file);
    history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(10));
    int asked = 0;
    history.setKeepWaiting([&asked] { return ++asked < 20; });
    {
        OtherWriter other(file);
        const auto start = Clock::now();
        EXPECT_THROW(history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(10, 5)), HistoryError);
        EXPECT_EQ(asked, 20);
        EXPECT_LT(SecondsSince(start), 2.0);
    }
    asked = 0;
    history.setKeepWaiting([&asked] { return ++asked > 0; });
    OtherWriter other(file, 500);
    history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(10, 5));
    EXPECT_GT(asked, 10); // asked all along the wait of about half a second
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(history.runs(u"p"_s).size(), 2u);
}

// Four programs that open the history at the same moment and record one run each
// (run i: day 1 + i, 100 suggestions from i * 10); each must end well.
void FourProgramsRecordAtOnce(const QString& file)
{
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1); // all start when the parent closes its end
            try {
                History history = History::open(file).history;
                history.record(SampleRun(u"p"_s, u"google"_s, Day(1 + i)), ManySuggestions(100, i * 10));
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

TEST(HistoryProcesses, ProgramsStartingANewHistoryAtOnceMakeOne)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    FourProgramsRecordAtOnce(file);
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
    History history = OpenHistory(file);
    const std::vector<HistoryRun> runs = history.runs(u"p"_s);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].fresh, 100);
    EXPECT_EQ(runs[3].fresh, 10);
}

// Programs that find one damaged file at once: exactly one sets it aside, every run is
// recorded in the one new history, and no sound file is ever set aside. Several rounds,
// since the race shows only now and then.
TEST(HistoryProcesses, ProgramsOpeningOneDamagedFileAtOnceSetItAsideOnce)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        folder.write(u"tarnel.sqlite"_s, QByteArray(8192, 'x'));
        FourProgramsRecordAtOnce(file);
        const QStringList aside = QDir(folder.path()).entryList({ u"tarnel.sqlite.defekt-*"_s }, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
        EXPECT_EQ(folder.read(aside[0]), QByteArray(8192, 'x'));
        EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
        EXPECT_EQ(OpenHistory(file).runs(u"p"_s).size(), 4u);
    }
}

// A user's own reader beside the program (the sqlite3 command line, without a busy
// timeout) is not turned away while runs are written and the file opened and closed.
TEST(HistoryProcesses, AnOutsideReaderIsNotLockedOutByWrites)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    OpenHistory(file).record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(100));
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            // As the window does: open for each run, close after it.
            for (int i = 2; i < 28; ++i)
                History::open(file).history.record(
                    SampleRun(u"p"_s, u"google"_s, Day(i)), ManySuggestions(2000, i * 50));
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int polls = 0;
    int refused = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_exec(db, "SELECT count(*) FROM run", nullptr, nullptr, nullptr);
            ++polls;
            if (rc == SQLITE_BUSY)
                ++refused;
        }
        sqlite3_close(db);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(polls, 50);
    // At most in the moment of a commit, not for whole runs and closes.
    EXPECT_LE(refused, polls / 50) << refused << " of " << polls;
}

qint64 FileSize(const QString& file)
{
    return QFileInfo(file).size(); // 0 when missing
}

TEST(HistoryProcesses, AWriterKilledMidRunLeavesTheEarlierRunsIntact)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    QStringList before;
    {
        History history = OpenHistory(file);
        history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(200));
        history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(200, 150));
        before = Describe(history, u"p"_s);
    } // closed: its -wal is written back and removed, so what follows in it is the child's

    const pid_t pid = fork();
    if (pid == 0) {
        try {
            History history = OpenHistory(file);
            // About 60 MB to write, far beyond SQLite's page cache, which therefore
            // goes to the -wal while the transaction is still open.
            history.record(SampleRun(u"p"_s, u"google"_s, Day(3)), ManySuggestions(300'000, 100, 80));
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    const auto start = Clock::now();
    while (FileSize(file + u"-wal"_s) < qint64 { 4 } * 1024 * 1024 && SecondsSince(start) < 120)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer was not killed mid-run; it ended with " << status;

    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
    History history = OpenHistory(file);
    EXPECT_EQ(Describe(history, u"p"_s), before);
    // The killed run's texts are unknown: a run that has one finds it new.
    history.record(SampleRun(u"p"_s, u"google"_s, Day(4)), ManySuggestions(10, 1000, 80));
    EXPECT_EQ(history.runs(u"p"_s).back().fresh, 10);
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
}

void SetMode(const QString& path, mode_t mode)
{
    if (chmod(QFile::encodeName(path).constData(), mode) != 0)
        throw std::runtime_error("chmod failed");
}

// What a history in another process (without root's rights) tells: the runs of
// project p it lists and the message of each failure.
QString AsNobody(const QString& file, const std::function<void(History&)>& work)
{
    return TextFromChild([&] {
        DropRoot();
        QString told;
        try {
            OpenedHistory opened = History::open(file);
            told = u"offen, %1 Läufe"_s.arg(opened.history.runs(u"p"_s).size());
            work(opened.history);
        } catch (const HistoryError& e) {
            told += u" | %1 | %2"_s.arg(static_cast<int>(e.kind())).arg(e.message());
        }
        return told;
    });
}

void RecordOne(History& history)
{
    history.record(SampleRun(u"p"_s, u"google"_s, Day(9)), ManySuggestions(10, 500));
}

TEST(HistoryRights, AReadOnlyFolderOrFileIsReportedAndNothingChanges)
{
    const int unwritable = static_cast<int>(HistoryError::Kind::Unwritable);
    const QString suffix = u". Dieser Lauf wurde nicht eingetragen."_s;
    {
        SCOPED_TRACE("read-only folder without a history");
        TestFolder folder;
        SetMode(folder.path(), 0555);
        const QString file = folder.file(u"tarnel.sqlite"_s);
        EXPECT_EQ(AsNobody(file, RecordOne),
            u" | %1 | Der Verlauf kann nicht geschrieben werden: der Ordner „%2“ ist schreibgeschützt. Tarnel "
            "arbeitet ohne Verlauf weiter."_s.arg(unwritable)
                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }
    {
        SCOPED_TRACE("read-only history in a writable folder");
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        QStringList before;
        {
            History history = OpenHistory(file);
            history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(10));
            before = Describe(history, u"p"_s);
        }
        const QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
        SetMode(folder.path(), 0777);
        SetMode(file, 0444);
        EXPECT_EQ(AsNobody(file, RecordOne),
            u"offen, 1 Läufe | %1 | Der Verlauf kann nicht geschrieben werden: die Datei „%2“ ist schreibgeschützt"_s
                    .arg(unwritable)
                    .arg(QDir::toNativeSeparators(file))
                + suffix);
        EXPECT_EQ(folder.read(u"tarnel.sqlite"_s), bytes);
        SetMode(file, 0644);
        History history = OpenHistory(file);
        EXPECT_EQ(Describe(history, u"p"_s), before);
    }
    {
        SCOPED_TRACE("writable history in a read-only folder");
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        OpenHistory(file).record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(10));
        const QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
        SetMode(file, 0666);
        SetMode(folder.path(), 0555);
        // It opens for reading: the -wal and -shm are there from the last writer.
        EXPECT_EQ(AsNobody(file, RecordOne),
            u"offen, 1 Läufe | %1 | Der Verlauf kann nicht geschrieben werden: der Ordner „%2“ ist schreibgeschützt. "
            "Dieser Lauf wurde nicht eingetragen."_s.arg(unwritable)
                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
        EXPECT_EQ(folder.read(u"tarnel.sqlite"_s), bytes);
        SetMode(folder.path(), 0700);
    }
}

TEST(HistoryRights, AFullDiskIsReportedAndTheHistoryGoesOn)
{
    TestFolder folder;
    const QString disk = folder.file(u"disk"_s);
    QDir().mkpath(disk);
    const QString file = disk + u"/tarnel.sqlite"_s;
    // A disk of 512 KiB, in a mount namespace of the child's own that goes with it.
    const QString told = TextFromChild([&]() -> QString {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=512k") != 0)
            return u"no disk"_s;
        History history = OpenHistory(file);
        history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(10));
        QString result;
        try {
            history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(20'000));
        } catch (const HistoryError& e) {
            result = u"%1 | %2"_s.arg(static_cast<int>(e.kind())).arg(e.message());
        }
        // A small run still fits, and the file is whole.
        history.record(SampleRun(u"p"_s, u"google"_s, Day(3)), ManySuggestions(5, 70));
        const std::vector<HistoryRun> runs = history.runs(u"p"_s);
        return result
            + u" | %1 | %2 Läufe, zuletzt %3 neu"_s.arg(IntegrityCheck(file)).arg(runs.size()).arg(runs.back().fresh);
    });
    if (told == u"no disk"_s)
        GTEST_SKIP() << "no right to mount a small disk (needs root)";
    EXPECT_EQ(told,
        u"%1 | Der Verlauf kann nicht geschrieben werden: der Datenträger ist voll. Dieser Lauf wurde nicht "
        "eingetragen. | ok | 2 Läufe, zuletzt 5 neu"_s.arg(static_cast<int>(HistoryError::Kind::Unwritable)));
}

} // namespace
} // namespace tarnel::test
