#pragma once

#include <QString>

#include <functional>

namespace tarnel::history {

// A lock of the history's folder (flock on the folder itself, so no file of its own):
// shared while a program opens the history or writes a run, exclusive while one sets a
// damaged file aside and begins a new one. So no program opens, or writes into, a file
// that is being set aside, and no two set aside one after the other. The system drops
// the lock when the program ends, however it ends. Held until destroyed.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };

    // Waits for the lock up to `timeoutMs`, asking `keepWaiting` (when given) about
    // every 5 ms; busy() tells that the wait ran out or was given up. A folder that
    // cannot be locked (no right to read it, no flock on its file system) is not: the
    // caller goes on as a program alone would.
    FolderLock(const QString& folder, Mode mode, int timeoutMs, const std::function<bool()>& keepWaiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another program held the lock for the whole wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

// What names the file on its disk (device and inode): a file set aside and a new one
// begun at its place differ. Zero when there is no file.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};
FileId IdOf(const QString& file);

} // namespace tarnel::history
