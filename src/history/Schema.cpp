#include "history/Schema.h"

#include <QStringList>

#include <array>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace tarnel::history {
namespace {

// Version 1. Texts are kept once per project and source ("scope") and the rows of a
// run are small integers, so that a year of nightly runs of 10,000 suggestions stays
// well below 200 MB. No foreign keys: every write goes through History in one
// transaction, and deleting texts would need an index on seen(suggestion) to check them.
void CreateVersion1(sqlite::Database& db)
{
    db.execute(R"sql(
-- The runs of one project with one source are compared with each other.
CREATE TABLE scope (
    id INTEGER PRIMARY KEY,
    project TEXT NOT NULL,
    source TEXT NOT NULL,
    UNIQUE (project, source)
);

-- One row per harvest run. Times are Unix milliseconds in UTC.
CREATE TABLE run (
    id INTEGER PRIMARY KEY,
    scope INTEGER NOT NULL,
    hl TEXT NOT NULL,
    gl TEXT NOT NULL,
    mkt TEXT NOT NULL,
    expansion TEXT NOT NULL,
    parallel INTEGER NOT NULL,
    started INTEGER NOT NULL,
    ended INTEGER,
    keywords INTEGER NOT NULL,
    requests INTEGER NOT NULL,
    failed_requests INTEGER NOT NULL,
    cancelled INTEGER NOT NULL,
    cut_short INTEGER NOT NULL,
    found INTEGER NOT NULL
);
CREATE INDEX run_by_scope ON run (scope, started);

-- Each distinct suggestion text of a scope, with the earliest run (by start) that had it.
CREATE TABLE suggestion (
    id INTEGER PRIMARY KEY,
    scope INTEGER NOT NULL,
    text TEXT NOT NULL,
    first_run INTEGER NOT NULL,
    UNIQUE (scope, text)
);
CREATE INDEX suggestion_by_first_run ON suggestion (first_run);

-- Each distinct keyword line of a scope.
CREATE TABLE keyword (
    id INTEGER PRIMARY KEY,
    scope INTEGER NOT NULL,
    text TEXT NOT NULL,
    UNIQUE (scope, text)
);

-- The suggestions of a run: which keyword brought it, its best place (1 = first) and
-- in how many answers it stood.
CREATE TABLE seen (
    run INTEGER NOT NULL,
    suggestion INTEGER NOT NULL,
    keyword INTEGER NOT NULL,
    position INTEGER NOT NULL,
    hits INTEGER NOT NULL,
    PRIMARY KEY (run, suggestion)
) WITHOUT ROWID;
)sql");
}

// Version 2. Views for the user's own queries (sqlite3, a spreadsheet's database
// import), in words rather than ids; and the schema version kept once more in a table,
// so that a damaged header byte is told from a file of a later version.
void CreateVersion2(sqlite::Database& db)
{
    db.execute(R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (2);

-- One row per harvest run; times in the local time of whoever asks, as ISO text.
CREATE VIEW runs AS
SELECT r.id AS run, s.project, s.source,
    strftime('%Y-%m-%dT%H:%M:%S', r.started / 1000, 'unixepoch', 'localtime') AS started,
    strftime('%Y-%m-%dT%H:%M:%S', r.ended / 1000, 'unixepoch', 'localtime') AS ended,
    r.keywords, r.found,
    (SELECT count(*) FROM suggestion t WHERE t.first_run = r.id) AS new,
    r.failed_requests AS failed, r.cancelled
FROM run r JOIN scope s ON s.id = r.scope;

-- One row per suggestion of a run: which keyword brought it, its best place (1 = first)
-- and in how many answers it stood.
CREATE VIEW observations AS
SELECT o.run, s.project, s.source, t.text AS suggestion, k.text AS keyword, o.position, o.hits
FROM seen o JOIN run r ON r.id = o.run JOIN scope s ON s.id = r.scope
    JOIN suggestion t ON t.id = o.suggestion JOIN keyword k ON k.id = o.keyword;
)sql");
}

constexpr std::array<SchemaStep, 2> Steps = { &CreateVersion1, &CreateVersion2 };

// The version a file of version 2 or later keeps in its table; nothing before.
std::optional<int> StoredVersion(sqlite::Database& db)
{
    sqlite::Statement stored(db, "SELECT version FROM schema_version");
    if (!stored.step())
        return std::nullopt;
    const int version = stored.integer(0);
    return stored.step() ? std::nullopt : std::optional<int>(version);
}

// The entries of the schema (type, name, table and SQL of each table, index and view),
// in one order.
QStringList SchemaEntries(sqlite::Database& db)
{
    sqlite::Statement select(db,
        "SELECT type || char(31) || name || char(31) || tbl_name || char(31) || ifnull(sql, '') FROM sqlite_schema "
        "ORDER BY type, name");
    QStringList entries;
    while (select.step())
        entries.append(select.text(0));
    return entries;
}

// The schema's entries as the program's steps up to `version` make them: a file's must
// be the same to the byte. A damaged schema text can otherwise still be read, with a
// column lost or "id INTEGER PRIMARY KEY" turned into a column that is always NULL, and
// runs would go where no list finds them.
QStringList MakeEntriesOfVersion(int version)
{
    sqlite::Database made = sqlite::Database::open(QStringLiteral(":memory:"));
    for (int step = 0; step < version; ++step)
        SchemaSteps()[static_cast<size_t>(step)](made);
    return SchemaEntries(made);
}

// Made once per program for every known version: the history is opened for each use.
const QStringList& EntriesOfVersion(int version)
{
    static const std::array<QStringList, Steps.size() + 1> made = [] {
        std::array<QStringList, Steps.size() + 1> entries;
        for (int v = 1; v < static_cast<int>(entries.size()); ++v)
            entries[static_cast<size_t>(v)] = MakeEntriesOfVersion(v);
        return entries;
    }();
    return made.at(static_cast<size_t>(version));
}

// The schema as the version makes it, and the first row of each table read: a file whose
// header is intact but whose first pages are not shows here, at opening, and not at
// some later use.
void CheckTables(sqlite::Database& db, int version)
{
    if (SchemaEntries(db) != EntriesOfVersion(version))
        throw sqlite::Failure(SQLITE_CORRUPT, 0, "the schema differs from the program's");
    for (const char* table : { "scope", "run", "suggestion", "keyword", "seen" }) {
        // The names are the program's own.
        sqlite::Statement first(db, (std::string("SELECT * FROM ") + table + " LIMIT 1").c_str());
        first.step();
    }
}

[[noreturn]] void Damaged(const char* what)
{
    throw sqlite::Failure(SQLITE_CORRUPT, 0, what);
}

// Whether a failure while reading the file's own description means the file is not a
// sound history (rather than a file that is busy, unreadable or on a full disk).
bool ShowsDamage(const sqlite::Failure& failure)
{
    switch (failure.primaryCode()) {
    case SQLITE_ERROR: // "no such column", "unsupported file format", ...
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_SCHEMA:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

} // namespace

std::span<const SchemaStep> SchemaSteps()
{
    return Steps;
}

int SchemaVersion(sqlite::Database& db)
{
    sqlite::Statement version(db, "PRAGMA user_version");
    return version.step() ? version.integer(0) : 0;
}

int ApplicationIdOf(sqlite::Database& db)
{
    sqlite::Statement id(db, "PRAGMA application_id");
    return id.step() ? id.integer(0) : 0;
}

FileKind Classify(sqlite::Database& db, int known)
{
    const int id = ApplicationIdOf(db);
    const int version = SchemaVersion(db);
    if (id != ApplicationId && id != 0)
        return FileKind::Damaged; // another program's file, or a damaged mark
    if (version == 0) {
        // A file made a moment ago holds nothing yet; one with tables but no version
        // lost its header.
        sqlite::Statement tables(db, "SELECT count(*) FROM sqlite_schema");
        return id == 0 && tables.step() && tables.int64(0) == 0 ? FileKind::New : FileKind::Damaged;
    }
    if (version < 0)
        return FileKind::Damaged;
    // Files of version 1 were not marked yet; the next write marks them.
    if (version == 1)
        return FileKind::Ours;
    if (id != ApplicationId)
        return FileKind::Damaged; // every later version marks its files
    // The version is kept twice from version 2 on: a header byte that disagrees with
    // the table is damage, not a later program.
    const std::optional<int> stored = StoredVersion(db);
    if (!stored || *stored != version)
        return FileKind::Damaged;
    return version > known ? FileKind::TooNew : FileKind::Ours;
}

void CheckSchema(sqlite::Database& db)
{
    try {
        // One snapshot: a program that sets up a new file meanwhile must not show its
        // mark from before and its version from after.
        const sqlite::Transaction snapshot(db, sqlite::Transaction::Kind::Read);
        const int known = static_cast<int>(SchemaSteps().size());
        switch (Classify(db, known)) {
        case FileKind::New:
            return;
        case FileKind::TooNew:
            return; // left as it is; the caller tells the user
        case FileKind::Damaged:
            Damaged("not a history of this program, or a damaged header");
        case FileKind::Ours:
            CheckTables(db, SchemaVersion(db));
            return;
        }
    } catch (const sqlite::Failure& failure) {
        if (ShowsDamage(failure))
            Damaged(failure.what());
        throw;
    }
}

SchemaCheck MigrateSchema(sqlite::Database& db, std::span<const SchemaStep> steps)
{
    const int known = static_cast<int>(steps.size());
    int version = SchemaVersion(db);
    if (version > known)
        return SchemaCheck::TooNew;
    if (version == known && ApplicationIdOf(db) == ApplicationId)
        return SchemaCheck::Current;

    sqlite::Transaction transaction(db);
    version = SchemaVersion(db); // another process may have migrated meanwhile
    if (version > known)
        return SchemaCheck::TooNew;
    if (version < 0)
        Damaged("negative schema version");
    try {
        for (int step = version; step < known; ++step)
            steps[static_cast<size_t>(step)](db);
    } catch (const sqlite::Failure& failure) {
        // A step that finds its tables there already: the version byte was damaged.
        if (ShowsDamage(failure))
            Damaged(failure.what());
        throw;
    }
    // A pragma takes no bound value; the numbers are the program's own.
    db.execute(("PRAGMA user_version = " + std::to_string(known)).c_str());
    db.execute(("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
    transaction.commit();
    return SchemaCheck::Current;
}

} // namespace tarnel::history
