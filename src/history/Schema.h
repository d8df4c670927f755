#pragma once

#include "history/Sqlite.h"

#include <span>

namespace tarnel::history {

// One step of the schema: takes a file from version i to i + 1 (i = its place in the
// list). A later version of the program adds its step at the end of the list.
using SchemaStep = void (*)(sqlite::Database&);

// The program's steps; their number is the schema version it writes.
std::span<const SchemaStep> SchemaSteps();

// The schema version of the file (PRAGMA user_version; 0 for a new file).
int SchemaVersion(sqlite::Database& db);

// What MigrateSchema found.
enum class SchemaCheck {
    Current, // the file has (now) the version of `steps`
    TooNew, // the file has a later version than `steps` know; it was not touched
};

// Brings the file to the version of `steps`, running the missing steps in one write
// transaction; a file that already has it is only read. Two processes that open a new
// file at once both end with one schema: the version is read again under the write lock.
SchemaCheck MigrateSchema(sqlite::Database& db, std::span<const SchemaStep> steps);

} // namespace tarnel::history
