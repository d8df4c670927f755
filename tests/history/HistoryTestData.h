#pragma once

#include "history/History.h"
#include "support/TestFolder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarnel::test {

// The start of day `day` of December 2026, at `hour` UTC.
QDateTime Day(int day, int hour = 22);

// A run of the project with the source, started at `started`, the other fields set to
// values that differ from their defaults.
HistoryRun SampleRun(const QString& project, const QString& source, const QDateTime& started);

// Suggestions with the texts in list order: positions 1, 2, ..., one hit each, the
// keyword "kaffee".
std::vector<HistorySuggestion> Suggestions(const QStringList& texts);

// `count` distinct suggestions of about `length` characters, numbered from `first`.
std::vector<HistorySuggestion> ManySuggestions(int count, int first = 0, int length = 40);

// Opens the history, failing the test on a notice.
History OpenHistory(const QString& file);

// Everything the history tells about the project's runs, one line per fact: the runs
// with their fields, each run's suggestions and their first-seen dates. For
// comparing a history before and after something that must not change it.
QStringList Describe(History& history, const QString& project);

// Straight from the file with SQLite, past the program's own code: the result of
// "PRAGMA integrity_check", a pragma's or a query's first value, the rows of a table.
QString IntegrityCheck(const QString& file);
QString QueryValue(const QString& file, const char* sql);
qint64 RowCount(const QString& file, const char* table);

} // namespace tarnel::test
