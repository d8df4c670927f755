/*
 * Forks a child that holds a SQLite write transaction, with two pipes as signals. The child sends
 * one byte through ready once its insert is done, and the constructor returns only after that
 * byte. Closing release_ in finish() ends the child's wait and lets it commit.
 */
#include "support/OtherWriter.h"

#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarnel::test {

OtherWriter::OtherWriter(const QString& file, int holdMs)
{
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // If the child kept this write end open, its read() on release[0] would never see the end
        // of the pipe.
        close(release[1]);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT OR IGNORE INTO scope (project, source) VALUES ('andere', 'bing')",
                   nullptr, nullptr, nullptr)
                != SQLITE_OK)
            _exit(1);
        if (write(ready[1], "1", 1) != 1)
            _exit(2);
        char c;
        if (holdMs >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        else
            (void)!read(release[0], &c, 1); // returns when the parent closes its end
        _exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 3);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c;
    // End of file instead of a byte means the child exited before it held the transaction.
    const bool holding = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!holding)
        throw std::runtime_error("the other writer did not start");
}

int OtherWriter::finish()
{
    if (release_ >= 0) {
        close(release_);
        release_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        // A signal is reported as in a shell: SIGKILL (9) gives 137.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return exitCode_;
}

} // namespace tarnel::test
