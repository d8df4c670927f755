#pragma once

#include "CliOptions.h"

#include <QString>

#include <cstdio>

namespace tarnel::cli {

// The exit statuses of a run.
inline constexpr int ExitSuccess = 0; // every request succeeded
inline constexpr int ExitSomeFailed = 1; // some requests failed; a summary went to standard error
inline constexpr int ExitUsage = 2; // a bad command line, unreadable input, unwritable output
inline constexpr int ExitInterrupted = 130; // ended by SIGINT, after writing what was found

// Where a run reads and writes, and where it finds its program folder by default.
struct RunStreams {
    std::FILE* input; // the keywords for "-"
    std::FILE* output; // the results without -o
    std::FILE* errors; // messages and the progress
    QString executableFolder;
};

// Runs the command: reads the keywords, harvests, writes the results. Returns the exit
// status.
int RunCommand(const CliOptions& options, const RunStreams& streams);

} // namespace tarnel::cli
