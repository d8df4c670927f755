/*
 * Opens the folder and polls a non-blocking flock on its descriptor until the lock is granted,
 * cannot be had or the wait ends; closing the descriptor ends the lock.
 */
#include "history/FolderLock.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarnel::history {

FolderLock::FolderLock(const QString& folder, Mode mode, int timeoutMs, const std::function<bool()>& keepWaiting)
{
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // With LOCK_NB each try returns at once, so the loop can keep to the timeout and ask
    // keepWaiting.
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd_, operation) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return; // a file system without flock: as a program alone
        // Checked after a try, so a timeout of 0 still makes one attempt.
        if (waited.elapsed() >= timeoutMs || (keepWaiting && !keepWaiting())) {
            busy_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing drops the lock
}

FileId IdOf(const QString& file)
{
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return {};
    return { static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino) };
}

} // namespace tarnel::history
