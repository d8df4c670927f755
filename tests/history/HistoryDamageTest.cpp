#include "HistoryTestData.h"
#include "history/DamagedFile.h"
#include "history/History.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sqlite3.h>
#include <string>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

constexpr qsizetype PageSize = 4096; // SQLite's default, which the history keeps

// A history file with two runs, closed, as a copy of the file alone would be: every
// write is in the file itself, so its -wal and -shm may go.
void WriteRealHistory(const QString& file)
{
    {
        History history = OpenHistory(file);
        history.record(SampleRun(u"p"_s, u"google"_s, Day(1)), ManySuggestions(1500));
        history.record(SampleRun(u"p"_s, u"google"_s, Day(2)), ManySuggestions(1500, 100));
    }
    QFile::remove(file + u"-wal"_s);
    QFile::remove(file + u"-shm"_s);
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

// The history written, then its file changed at `offset` to the big-endian `value`, as a
// damaged header field would be.
void WriteHistoryWithHeaderField(TestFolder& folder, int offset, quint32 value)
{
    WriteRealHistory(folder.file(u"tarnel.sqlite"_s));
    QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * (3 - i)));
    folder.write(u"tarnel.sqlite"_s, bytes);
}

// Runs SQL on the file with its schema open to change, as a damaged schema text would be.
void ChangeSchemaText(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    const std::string all = std::string("PRAGMA writable_schema = ON; ") + sql;
    EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Whatever the header or the schema says, nothing crashes: a file that is no sound
// history of this program (or of a later one) is set aside, a new one begun and the
// run recorded; opened only to read, it is reported and left for the next writer.
TEST(HistoryDamage, EveryKindOfDamageIsSetAsideByAWriterAndLeftByAReader)
{
    constexpr int UserVersion = 60;
    constexpr int SchemaFormat = 44;
    constexpr int ApplicationIdField = 68;
    const struct {
        const char* what;
        std::function<void(TestFolder&)> damage;
    } cases[] = {
        { "a negative version", [](TestFolder& f) { WriteHistoryWithHeaderField(f, UserVersion, 0xFFFFFFFFu); } },
        { "a version byte of a later version",
            [](TestFolder& f) { WriteHistoryWithHeaderField(f, UserVersion, 0x00000302u); } },
        { "a version one below", [](TestFolder& f) { WriteHistoryWithHeaderField(f, UserVersion, 1); } },
        { "no version", [](TestFolder& f) { WriteHistoryWithHeaderField(f, UserVersion, 0); } },
        { "a damaged schema format", [](TestFolder& f) { WriteHistoryWithHeaderField(f, SchemaFormat, 0x00000009u); } },
        { "another program's mark", [](TestFolder& f) { WriteHistoryWithHeaderField(f, ApplicationIdField, 0x12345678u); } },
        { "no mark on a later version",
            [](TestFolder& f) { WriteHistoryWithHeaderField(f, ApplicationIdField, 0); } },
        { "a column missing from the schema text",
            [](TestFolder& f) {
                WriteRealHistory(f.file(u"tarnel.sqlite"_s));
                ChangeSchemaText(f.file(u"tarnel.sqlite"_s),
                    "UPDATE sqlite_schema SET sql = replace(sql, 'first_run INTEGER', 'first_rn INTEGER') "
                    "WHERE name = 'suggestion'");
            } },
        { "another program's database",
            [](TestFolder& f) {
                sqlite3* db = nullptr;
                sqlite3_open(f.file(u"tarnel.sqlite"_s).toUtf8().constData(), &db);
                sqlite3_exec(db, "CREATE TABLE kunden (name TEXT); PRAGMA user_version = 1", nullptr, nullptr, nullptr);
                sqlite3_close(db);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const QString file = folder.file(u"tarnel.sqlite"_s);
        c.damage(folder);
        const QByteArray damaged = folder.read(u"tarnel.sqlite"_s);

        // A reader leaves it.
        try {
            History::open(file, History::DefaultBusyTimeoutMs, History::OnDamage::Report).history.runs(u"p"_s);
            ADD_FAILURE() << "read";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.kind(), HistoryError::Kind::Damaged) << e.message().toStdString();
        }
        EXPECT_EQ(AsideName(folder), QString());
        EXPECT_EQ(folder.read(u"tarnel.sqlite"_s), damaged);

        // A writer sets it aside and records the run in a new history.
        OpenedHistory opened = History::open(file);
        const QString aside = AsideName(folder);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(opened.notice,
            u"Der Verlauf war beschädigt und wurde als %1 beiseitegelegt; ein neuer Verlauf wurde begonnen."_s.arg(
                aside));
        EXPECT_EQ(folder.read(aside), damaged);
        opened.history.record(SampleRun(u"p"_s, u"google"_s, Day(5)), ManySuggestions(10));
        EXPECT_EQ(opened.history.runs(u"p"_s).size(), 1u);
        EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
    }
}

TEST(HistoryDamage, AFolderInItsPlaceIsNamedAsOne)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"tarnel.sqlite"_s));
    try {
        History::open(file);
        ADD_FAILURE() << "opened";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.message(),
            u"Der Verlauf kann nicht geschrieben werden: „%1“ ist ein Ordner. Tarnel arbeitet ohne Verlauf weiter."_s.arg(
                QDir::toNativeSeparators(file)));
    }
    EXPECT_TRUE(QFileInfo(file).isDir());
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

// Damage deeper in the file than opening reads: a read reports it and leaves the file
// for the next run; a write sets it aside and goes into a new history.
TEST(HistoryDamage, DamageFoundByAReadIsLeftAndByAWriteSetAside)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    WriteRealHistory(file);
    // The last page of the suggestions seen, which only a read of whole runs reaches.
    const qsizetype page
        = QueryValue(file, "SELECT max(pageno) FROM dbstat WHERE name = 'seen'").toLongLong();
    ASSERT_GT(page, 2);
    QByteArray bytes = folder.read(u"tarnel.sqlite"_s);
    bytes.replace((page - 1) * PageSize, PageSize, RandomBytes(PageSize));
    folder.write(u"tarnel.sqlite"_s, bytes);

    History history = OpenHistory(file); // the damage is where opening does not look
    try {
        history.newIn(1, 2);
        ADD_FAILURE() << "no failure";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Damaged);
        EXPECT_EQ(e.message(),
            u"Der Verlauf „%1“ ist beschädigt. Er wird beim nächsten Eintragen eines Laufs beiseitegelegt und ein "
            "neuer begonnen."_s.arg(QDir::toNativeSeparators(file)));
    }
    EXPECT_EQ(AsideName(folder), QString());
    EXPECT_EQ(folder.read(u"tarnel.sqlite"_s), bytes);

    // The run goes into a new history; the notice tells of the old one.
    const qint64 id = history.record(SampleRun(u"p"_s, u"google"_s, Day(4)), ManySuggestions(10, 99990));
    EXPECT_FALSE(AsideName(folder).isEmpty());
    EXPECT_EQ(history.takeNotice(),
        u"Der Verlauf war beschädigt und wurde als %1 beiseitegelegt; ein neuer Verlauf wurde begonnen."_s.arg(
            AsideName(folder)));
    EXPECT_EQ(history.takeNotice(), QString());
    ASSERT_EQ(history.runs(u"p"_s).size(), 1u);
    EXPECT_EQ(history.runs(u"p"_s)[0].id, id);
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
}

TEST(HistoryDamage, DamageFoundByTheFirstWriteSetsAsideAndTheRunIsRecorded)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.sqlite"_s);
    WriteRealHistory(file);
    DamagePageOf(folder, "sqlite_autoindex_suggestion_1"); // opening reads no index
    History history = OpenHistory(file);
    EXPECT_EQ(AsideName(folder), QString());
    history.record(SampleRun(u"p"_s, u"google"_s, Day(4)), ManySuggestions(10));
    EXPECT_FALSE(history.takeNotice().isEmpty());
    EXPECT_FALSE(AsideName(folder).isEmpty());
    EXPECT_EQ(history.runs(u"p"_s).size(), 1u);
    EXPECT_EQ(IntegrityCheck(file), u"ok"_s);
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
