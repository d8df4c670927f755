#include "HistoryTestData.h"
#include "history/DamagedFile.h"
#include "history/History.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

constexpr qsizetype PageSize = 4096; // SQLite's default, which the history keeps

// A history file with two runs, closed.
void WriteRealHistory(const QString& file)
{
    History history = OpenHistory(file);
    history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(1500));
    history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(1500, 100));
}

QByteArray RandomBytes(qsizetype size)
{
    std::mt19937 random(7);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The page of the table or index `name`, overwritten with garbage.
void DamagePageOf(TestFolder& folder, const char* name)
{
    const QString file = folder.file(u"tarnel.sqlite"_s);
    const QString root
        = QueryValue(file, (std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + name + "'").c_str());
    const qsizetype page = root.toLongLong();
    ASSERT_GT(page, 1) << name;
    QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
    ASSERT_GE(bytes.size(), page * PageSize);
    bytes.replace((page - 1) * PageSize, PageSize, RandomBytes(PageSize));
    folder.write(u"tarnel.sqlite"_s, bytes);
}

// The files of the folder whose name says they were set aside, and the one name they
// share ("tarnel.sqlite.defekt-YYYYMMDD-HHMMSS").
QString AsideName(const TestFolder& folder, QStringList* all = nullptr)
{
    const QStringList names = QDir(folder.path()).entryList({ u"tarnel.sqlite.defekt-*"_s }, QDir::Files, QDir::Name);
    if (all)
        *all = names;
    return names.isEmpty() ? QString() : names.first();
}

TEST(HistoryDamage, ADamagedFileIsSetAsideAndANewHistoryBegun)
{
    const struct {
        const char* what;
        std::function<void(TestFolder&)> damage;
        bool companions; // -wal and -shm beside it
    } cases[] = {
        { "random bytes", [](TestFolder& f) { f.write(u"tarnel.sqlite"_s, RandomBytes(qsizetype { 64 } * 1024)); },
            true },
        { "a text file", [](TestFolder& f) { f.write(u"tarnel.sqlite"_s, "Das ist kein Verlauf.\n"); }, false },
        { "a truncated history",
            [](TestFolder& f) {
                WriteRealHistory(f.file(u"tarnel.sqlite"_s));
                const QByteArray bytes = f.read(u"tarnel.sqlite"_s);
                f.write(u"tarnel.sqlite"_s, bytes.left(bytes.size() / 2));
            },
            false },
        { "a history whose table of projects is garbage",
            [](TestFolder& f) {
                WriteRealHistory(f.file(u"tarnel.sqlite"_s));
                DamagePageOf(f, "scope");
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        c.damage(folder);
        if (c.companions) {
            folder.write(u"tarnel.sqlite-wal"_s, "wal");
            folder.write(u"tarnel.sqlite-shm"_s, "shm");
        }
        const QByteArray damaged = folder.read(u"tarnel.sqlite"_s);

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        OpenedHistory opened = History::open(file);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        QStringList all;
        const QString aside = AsideName(folder, &all);
        const QRegularExpressionMatch name
            = QRegularExpression(u"^tarnel\\.sqlite\\.defekt-(\\d{8}-\\d{6})$"_s).match(aside);
        ASSERT_TRUE(name.hasMatch()) << aside.toStdString();
        const QDateTime stamp = QDateTime::fromString(name.captured(1), u"yyyyMMdd-HHmmss"_s);
        EXPECT_TRUE(before <= stamp && stamp <= after) << aside.toStdString();
        EXPECT_EQ(opened.notice,
            u"Der Verlauf war beschädigt und wurde als %1 beiseitegelegt; ein neuer Verlauf wurde begonnen."_s.arg(
                aside));
        EXPECT_EQ(folder.read(aside), damaged);
        if (c.companions) {
            EXPECT_EQ(all, (QStringList { aside, aside + u"-shm"_s, aside + u"-wal"_s }));
            EXPECT_EQ(folder.read(aside + u"-wal"_s), "wal");
        } else {
            EXPECT_EQ(all, QStringList { aside });
        }

        // The new history works, and is one.
        const qint64 run = opened.history.record(SampleRun(u"p"_s, u"google"_s, Day(3)), ManySuggestions(10));
        ASSERT_EQ(opened.history.runs(u"p"_s).size(), 1u);
        EXPECT_EQ(opened.history.runs(u"p"_s)[0].id, run);
        EXPECT_EQ(opened.history.runs(u"p"_s)[0].fresh, 10);
        EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
    }
}

TEST(HistoryDamage, AnEmptyFileIsANewHistory)
{
    TestFolder folder;
    folder.write(u"tarnel.sqlite"_s, QByteArray());
    OpenedHistory opened = History::open(folder.file(u"tarnel.sqlite"_s));
    EXPECT_EQ(opened.notice, QString());
    EXPECT_EQ(AsideName(folder), QString());
    opened.history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(3));
    EXPECT_EQ(opened.history.runs(u"p"_s).size(), 1u);
}

TEST(HistoryDamage, DamageFoundLaterIsSetAsideTooAndTheWorkIsNotDone)
{
    const struct {
        const char* page; // the damaged table or index
        std::function<void(History&)> work;
        const char* tail; // what the message says became of the work
    } cases[] = {
        { "seen", [](History& h) { h.firstSeen(qint64 { 1 }); }, "" },
        { "seen", [](History& h) { h.newIn(1, 2); }, "" },
        { "sqlite_autoindex_suggestion_1",
            [](History& h) { h.record(SampleRun(u"p"_s, u"google"_s, Day(3)), ManySuggestions(10)); },
            " Dieser Lauf wurde nicht eingetragen." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        WriteRealHistory(file);
        DamagePageOf(folder, c.page);
        History history = OpenHistory(file); // the damage is where opening does not look
        EXPECT_EQ(AsideName(folder), QString());
        try {
            c.work(history);
            ADD_FAILURE() << "no failure";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.kind(), HistoryError::Kind::Damaged);
            EXPECT_EQ(e.message(),
                u"Der Verlauf war beschädigt und wurde als %1 beiseitegelegt; ein neuer Verlauf wurde begonnen."_s.arg(
                    AsideName(folder))
                    + QString::fromUtf8(c.tail));
        }
        EXPECT_FALSE(AsideName(folder).isEmpty());
        EXPECT_TRUE(history.runs(u"p"_s).empty());
        history.record(SampleRun(u"p"_s, u"google"_s, Day(4)), ManySuggestions(10));
        EXPECT_EQ(history.runs(u"p"_s).size(), 1u);
        EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
    }
}

TEST(HistoryDamage, TheNameSetAsideTellsTheTimeAndIsNeverTaken)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    const QDateTime now(QDate(2026, 12, 16), QTime(23, 15, 0)); // local time
    const char* expected[] = { "tarnel.sqlite.defekt-20261216-231500", "tarnel.sqlite.defekt-20261216-231500-2",
        "tarnel.sqlite.defekt-20261216-231500-3" };
    for (const char* name : expected) {
        folder.write(u"tarnel.sqlite"_s, name);
        folder.write(u"tarnel.sqlite-wal"_s, QByteArray(name) + "-wal");
        EXPECT_EQ(history::MoveAside(file, now), QString::fromUtf8(name));
        EXPECT_EQ(folder.read(QString::fromUtf8(name)), name);
        EXPECT_EQ(folder.read(QString::fromUtf8(name) + u"-wal"_s), QByteArray(name) + "-wal");
        EXPECT_FALSE(folder.exists(u"tarnel.sqlite"_s));
        EXPECT_FALSE(folder.exists(u"tarnel.sqlite-wal"_s));
    }
    // A companion alone takes the name too: the -wal would be read with the file.
    folder.write(u"tarnel.sqlite"_s, "x");
    folder.write(u"tarnel.sqlite.defekt-20261216-231501-wal"_s, "old");
    EXPECT_EQ(history::MoveAside(file, now.addSecs(1)), u"tarnel.sqlite.defekt-20261216-231501-2"_s);
}

} // namespace
} // namespace tarnel::test
