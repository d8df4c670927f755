#include "history/Schema.h"

#include <array>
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

constexpr std::array<SchemaStep, 1> Steps = { &CreateVersion1 };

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

SchemaCheck MigrateSchema(sqlite::Database& db, std::span<const SchemaStep> steps)
{
    const int known = static_cast<int>(steps.size());
    int version = SchemaVersion(db);
    if (version > known)
        return SchemaCheck::TooNew;
    if (version == known)
        return SchemaCheck::Current;

    sqlite::Transaction transaction(db);
    version = SchemaVersion(db); // another process may have migrated meanwhile
    if (version > known)
        return SchemaCheck::TooNew;
    for (int step = version; step < known; ++step)
        steps[static_cast<size_t>(step)](db);
    // A pragma takes no bound value; the number is the program's own.
    db.execute(("PRAGMA user_version = " + std::to_string(known)).c_str());
    transaction.commit();
    return SchemaCheck::Current;
}

} // namespace tarnel::history
