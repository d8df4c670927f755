#pragma once

#include "CliOptions.h"

#include <QString>

#include <cstdio>

namespace tarnel::cli {

// The exit statuses of a run.
inline constexpr int ExitSuccess = 0; // every request succeeded
// Some requests failed, or the run could not be recorded in the history (or what is new
// could not be told); the reason went to standard error.
inline constexpr int ExitSomeFailed = 1;
// A bad command line, unreadable input (the history too, for "history"), unwritable output.
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130; // ended by SIGINT, after writing what was found

// Where a run reads and writes, and where it finds its program folder by default.
struct RunStreams {
    std::FILE* input; // the keywords for "-"
    std::FILE* output; // the results without -o
    std::FILE* errors; // messages and the progress
    QString executableFolder;
};

// Runs the command: reads the keywords, harvests, records the run in the project's
// history (with --project), writes the results; or lists the project's runs. Returns the
// exit status.
int RunCommand(const CliOptions& options, const RunStreams& streams);

} // namespace tarnel::cli
