#pragma once

#include <QString>

#include <sys/types.h>

namespace tarnel::test {

// Another program writing to a history file (tarnel-cli from cron beside the window): a
// child process that holds a write transaction (BEGIN IMMEDIATE) from construction
// until finish() or, given holdMs, that long. The file must hold the history's schema.
class OtherWriter {
public:
    explicit OtherWriter(const QString& file, int holdMs = -1);
    ~OtherWriter() { finish(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // Lets the other writer commit and end; its exit code (0: committed).
    int finish();

private:
    pid_t pid_ = 0; // the child, until it ended
    int release_ = -1; // closing it lets the child commit
    int exitCode_ = -1;
};

} // namespace tarnel::test
