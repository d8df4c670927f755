// Writes the seed corpus of fuzz_history into the folder given: history files as this
// program makes them (through History itself), shrunk to pages of 512 bytes so that
// each stays a few KB, and broken copies of them.
//
//   cmake --build build/fuzz --target make_history_seeds
//   build/fuzz/fuzz/make_history_seeds fuzz/corpus/history
//
// Run it again when the history's file changes (a new schema version), so that the
// seeds stay files of the current version.

#include "history/History.h"
#include "history/Schema.h"
#include "history/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using tarnel::History;
using tarnel::HistoryRun;
using tarnel::HistorySuggestion;
using tarnel::sqlite::Database;
using tarnel::sqlite::Statement;

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "make_history_seeds: %s\n", qPrintable(what));
    std::exit(1);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(u"cannot read " + path);
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fail(u"cannot write " + path);
}

QDateTime Utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

HistoryRun Run(const char* project, const char* source, const QDateTime& started)
{
    HistoryRun run;
    run.project = QString::fromUtf8(project);
    run.source = QString::fromUtf8(source);
    run.hl = QStringLiteral("de");
    run.gl = QStringLiteral("DE");
    run.started = started;
    run.ended = started.addSecs(95);
    run.keywords = 2;
    run.requests = 2;
    return run;
}

// A history as the program leaves it, with the runs that `fill` records.
void MakeHistory(const QString& path, const std::function<void(History&)>& fill)
{
    {
        tarnel::OpenedHistory opened = History::open(path);
        fill(opened.history);
    }
    // Pages of 512 bytes instead of SQLite's 4096; a file in WAL mode cannot change
    // its page size, so it leaves WAL mode for the VACUUM and returns to it after.
    Database db = Database::open(path);
    db.execute("PRAGMA journal_mode = DELETE");
    db.execute("PRAGMA page_size = 512");
    db.execute("VACUUM");
    db.execute("PRAGMA journal_mode = WAL");
}

// Runs of project "p" before and after the run fuzz_history records (1 March 2026),
// sharing texts with it, and runs of another source and another project.
void RecordRuns(History& history)
{
    using S = HistorySuggestion;
    history.record(Run("p", "google", Utc(2026, 2, 1, 8, 0)),
        { S { QStringLiteral("kaffee kaufen"), QStringLiteral("kaffee"), 1, 2 },
            S { QStringLiteral("kaffee mühle"), QStringLiteral("kaffee"), 3, 1 },
            S { QStringLiteral("tee kaufen"), QStringLiteral("tee"), 1, 1 } });
    history.record(Run("p", "bing", Utc(2026, 2, 15, 9, 30)),
        { S { QStringLiteral("kaffee kaufen"), QStringLiteral("kaffee"), 2, 1 } });
    history.record(Run("p", "google", Utc(2026, 4, 1, 8, 0)),
        { S { QStringLiteral("kaffee kaufen"), QStringLiteral("kaffee"), 1, 1 },
            S { QStringLiteral("kaffee bohnen"), QStringLiteral("kaffee"), 4, 3 } });
    history.record(Run("q", "google", Utc(2026, 1, 10, 7, 0)),
        { S { QStringLiteral("espresso"), QStringLiteral("espresso"), 1, 1 } });
}

// A copy of `from` changed through SQLite.
void Altered(const QString& from, const QString& to, const std::function<void(Database&)>& change)
{
    WriteFile(to, ReadFile(from));
    Database db = Database::open(to);
    change(db);
}

// A copy of `from` with the byte at `offset` set to `value`.
void Patched(const QString& from, const QString& to, qsizetype offset, char value)
{
    QByteArray bytes = ReadFile(from);
    if (offset >= bytes.size())
        Fail(u"no byte " + QString::number(offset) + u" in " + from);
    bytes[offset] = value;
    WriteFile(to, bytes);
}

qint64 Single(Database& db, const char* sql)
{
    Statement statement(db, sql);
    if (!statement.step())
        Fail(QString::fromUtf8(sql) + u": no row");
    return statement.int64(0);
}

// A history of version 1, as the program wrote before the schema had a second step:
// made by the program's own first step, with one run.
void MakeVersion1(const QString& path)
{
    Database db = Database::open(path);
    db.execute("PRAGMA page_size = 512");
    db.execute("PRAGMA journal_mode = WAL");
    db.execute("BEGIN");
    tarnel::history::SchemaSteps()[0](db);
    db.execute(R"sql(
INSERT INTO scope (id, project, source) VALUES (1, 'p', 'google');
INSERT INTO run (id, scope, hl, gl, mkt, expansion, parallel, started, ended, keywords, requests,
    failed_requests, cancelled, cut_short, found)
    VALUES (1, 1, 'de', 'DE', '', '', 1, 1769932800000, 1769932895000, 1, 1, 0, 0, 0, 2);
INSERT INTO suggestion (id, scope, text, first_run) VALUES (1, 1, 'kaffee bohnen', 1), (2, 1, 'kaffee kaufen', 1);
INSERT INTO keyword (id, scope, text) VALUES (1, 1, 'kaffee');
INSERT INTO seen (run, suggestion, keyword, position, hits) VALUES (1, 1, 1, 2, 1), (1, 2, 1, 1, 3);
PRAGMA user_version = 1;
)sql");
    db.execute("COMMIT");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail(QStringLiteral("usage: make_history_seeds FOLDER"));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists())
        Fail(u"no folder " + out.path());
    QTemporaryDir work;
    if (!work.isValid())
        Fail(QStringLiteral("no temporary folder"));
    const auto made = [&](const char* name) { return QDir(work.path()).filePath(QString::fromUtf8(name)); };

    try {
        MakeHistory(made("empty.sqlite"), [](History&) {});
        MakeHistory(made("runs.sqlite"), RecordRuns);
        MakeVersion1(made("version-1.sqlite"));

        // A header whose schema version cannot be.
        Altered(made("runs.sqlite"), made("user-version-minus-1.sqlite"),
            [](Database& db) { db.execute("PRAGMA user_version = -1"); });
        // The file of a later program: its header, and from version 2 on the table that
        // keeps the version once more, tell the next version.
        Altered(made("runs.sqlite"), made("later-version.sqlite"), [](Database& db) {
            const int later = static_cast<int>(Single(db, "PRAGMA user_version")) + 1;
            db.execute(("PRAGMA user_version = " + std::to_string(later)).c_str());
            if (Single(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'schema_version'") > 0)
                db.execute(("UPDATE schema_version SET version = " + std::to_string(later)).c_str());
        });

        // The page size (bytes 16 and 17 of the header) 0x0300: not a power of two.
        Patched(made("runs.sqlite"), made("damaged-header.sqlite"), 16, 0x03);
        // The first page of the table of runs with a page type that does not exist: the
        // header is intact, the table is not.
        {
            qint64 page = 0;
            {
                Database db = Database::open(made("runs.sqlite"));
                page = Single(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'run'");
            }
            Patched(made("runs.sqlite"), made("damaged-page.sqlite"), (page - 1) * 512, 0x00);
        }

        // Another program's database.
        {
            Database db = Database::open(made("other-program.sqlite"));
            db.execute("PRAGMA page_size = 512");
            db.execute("CREATE TABLE notiz (id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                       "INSERT INTO notiz (text) VALUES ('Einkaufsliste: Kaffee, Tee');");
        }
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    }
    WriteFile(made("not-a-database.txt"), "kaffee kaufen\r\nkaffee bohnen\r\n");

    for (const char* name :
        { "empty.sqlite", "runs.sqlite", "version-1.sqlite", "user-version-minus-1.sqlite", "later-version.sqlite",
            "damaged-header.sqlite", "damaged-page.sqlite", "other-program.sqlite", "not-a-database.txt" }) {
        const QByteArray bytes = ReadFile(made(name));
        WriteFile(out.filePath(QString::fromUtf8(name)), bytes);
        std::printf("%-30s %6lld bytes\n", name, static_cast<long long>(bytes.size()));
    }
    return 0;
}
