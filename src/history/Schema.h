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

// The history's mark in the file's header ("TRNL"): a file of another program is never
// taken for a history.
inline constexpr int ApplicationId = 0x54524E4C;

// What a file is, by its header and, from version 2 on, the version it keeps once more.
enum class FileKind {
    New, // made a moment ago: no schema, no mark
    Ours, // a history of this program or an earlier one
    TooNew, // a history of a later version, intact as far as its header tells
    Damaged, // anything else: another program's file, an impossible version, ...
};
FileKind Classify(sqlite::Database& db, int known);

// Checks that the file is a new one, a sound history of a known version, or one of a
// later version (left to the caller); a file that is none of these, or whose schema
// lacks a column the program uses, throws a Failure with SQLITE_CORRUPT, as damage.
void CheckSchema(sqlite::Database& db);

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
