#include "history/History.h"

#include "history/DamagedFile.h"
#include "history/FolderLock.h"
#include "history/HistoryMessages.h"
#include "history/Schema.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace tarnel {

using history::FolderLock;
using history::Operation;

namespace {

// Writing and setting aside change the file; reading and opening to read never do.
bool Writes(Operation operation)
{
    return operation == Operation::Record || operation == Operation::Delete;
}

// Brings the schema up to date where the file may be written; a file of an earlier
// version in a folder or on a disk that cannot be written is read as it is (a run then
// fails to be recorded, with the reason).
history::SchemaCheck Migrate(sqlite::Database& db, std::span<const history::SchemaStep> steps)
{
    try {
        return history::MigrateSchema(db, steps);
    } catch (const sqlite::Failure& failure) {
        if (history::IsDamage(failure) || !history::CannotWrite(failure))
            throw;
        return history::SchemaCheck::Current;
    }
}

} // namespace

OpenedHistory History::open(const QString& file, int busyTimeoutMs, OnDamage onDamage)
{
    History history(file, busyTimeoutMs);
    QString notice;
    try {
        history.connect();
    } catch (const sqlite::Failure& failure) {
        if (!history::IsDamage(failure))
            throw history::ErrorFor(failure, Operation::Open, file);
        if (onDamage == OnDamage::Report)
            throw history::DamagedLeftError(file);
        notice = history.startAfresh(Operation::Open);
    }
    return OpenedHistory { std::move(history), notice };
}

QString History::folder() const
{
    return QFileInfo(file_).absolutePath();
}

void History::connect()
{
    // No program opens the file while another sets it aside.
    const FolderLock lock(folder(), FolderLock::Mode::Shared, busyTimeoutMs_, keepWaiting_);
    if (lock.busy())
        throw sqlite::Failure(SQLITE_BUSY, 0, "the history's folder is locked");
    connectUnlocked();
}

void History::connectUnlocked()
{
    // Programs opening a new history at the same moment: SQLite answers one of them
    // SQLITE_BUSY at once, without its busy wait, while another sets up the WAL. The
    // whole opening is tried again, within the same wait as any other busy step.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            connectOnce();
            return;
        } catch (const sqlite::Failure& failure) {
            if (failure.primaryCode() != SQLITE_BUSY || waited.elapsed() >= busyTimeoutMs_
                || (keepWaiting_ && !keepWaiting_()))
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void History::connectOnce()
{
    const bool hadWal = QFileInfo::exists(file_ + u"-wal");
    try {
        db_ = sqlite::Database::open(file_);
        opened_ = history::IdOf(file_);
        db_.setBusyTimeout(busyTimeoutMs_, keepWaiting_);
        // Read before anything is set: a file of a later version, or one that is no
        // history of ours, stays as it is. Reading the header is also where a file
        // that is no database shows.
        history::CheckSchema(db_);
        const auto steps = history::SchemaSteps();
        const int known = static_cast<int>(steps.size());
        const int found = history::SchemaVersion(db_);
        if (found > known)
            throw history::TooNewError(file_, found, known);
        // Readers and one writer at once, and a killed writer leaves no half run: WAL.
        // NORMAL loses no consistency in WAL mode, only the last commits at a power cut.
        if (!db_.readOnly())
            db_.execute("PRAGMA journal_mode = WAL");
        db_.execute("PRAGMA synchronous = NORMAL");
        // A -wal that could not be emptied on closing shrinks again after a large run.
        db_.execute("PRAGMA journal_size_limit = 4194304");
        // A year of nightly runs has an index of texts of some 10 MB; SQLite's 2 MB of
        // pages would read most of it from the file again for every run.
        db_.execute("PRAGMA cache_size = -32768");
        if (!db_.readOnly() && Migrate(db_, steps) == history::SchemaCheck::TooNew)
            throw history::TooNewError(file_, history::SchemaVersion(db_), known);
        // A schema made or brought up to date just now (here or by another program) is
        // checked once more; a file of an earlier version that cannot be written is
        // read as it was checked.
        if (history::SchemaVersion(db_) != found)
            history::CheckSchema(db_);
        // Closing must not take the file exclusively, as SQLite's own write-back of the
        // -wal does: it would turn away a reader beside the window (sqlite3) at every close.
        db_.emptyWalOnClose();
    } catch (...) {
        // A file that is damaged, or of a later version, keeps a -wal that was there as
        // it is; one that opening made is empty and goes.
        if (hadWal)
            db_.closeLeavingWal();
        else
            db_.close();
        throw;
    }
}

void History::setKeepWaiting(std::function<bool()> keepWaiting)
{
    keepWaiting_ = std::move(keepWaiting);
    if (db_.isOpen())
        db_.setBusyTimeout(busyTimeoutMs_, keepWaiting_);
}

QString History::startAfresh(Operation operation)
{
    db_.closeLeavingWal(); // the -wal goes aside with the file
    // One program at a time sets aside: the others wait, then find the new file.
    const FolderLock lock(folder(), FolderLock::Mode::Exclusive, busyTimeoutMs_, keepWaiting_);
    if (lock.busy())
        throw history::ErrorFor(sqlite::Failure(SQLITE_BUSY, 0, "the history's folder is locked"), operation, file_);
    QString notice;
    // Only the file found damaged goes: another program may have set it aside and
    // begun a sound one meanwhile, which stays.
    if (history::IdOf(file_) == opened_ && opened_ != history::FileId {}) {
        QString aside;
        try {
            aside = history::MoveAside(file_, QDateTime::currentDateTime());
        } catch (const AppError& error) {
            throw history::NotMovedAsideError(error.message(), operation);
        }
        notice = history::MovedAsideNotice(aside);
    }
    try {
        connectUnlocked();
    } catch (const sqlite::Failure& failure) {
        throw history::ErrorFor(failure, operation, file_);
    }
    return notice;
}

void History::guarded(Operation operation, const std::function<void()>& work)
{
    // A write holds the folder shared, so that no other program sets the file aside
    // between the check below and the commit: the run goes into the file that stays.
    std::optional<FolderLock> lock;
    if (Writes(operation)) {
        lock.emplace(folder(), FolderLock::Mode::Shared, busyTimeoutMs_, keepWaiting_);
        if (lock->busy())
            throw history::ErrorFor(sqlite::Failure(SQLITE_BUSY, 0, "the history's folder is locked"), operation, file_);
    }
    // Set aside by another program since this one opened it: the new file is the history.
    const auto replaced = [this] { return db_.isOpen() && history::IdOf(file_) != opened_; };
    for (int attempt = 0;; ++attempt) {
        try {
            if (!db_.isOpen() || replaced()) {
                db_.close();
                if (lock)
                    connectUnlocked(); // the shared lock is held already
                else
                    connect();
            }
            work();
            // What a write put in the -wal goes into the file now, without the lock
            // that would turn readers away: a copy of tarnel.sqlite alone holds it.
            if (Writes(operation))
                db_.checkpointPassive();
            return;
        } catch (const sqlite::Failure& failure) {
            if (attempt == 0 && replaced())
                continue; // its file went from under it: once more on the new one
            if (!history::IsDamage(failure))
                throw history::ErrorFor(failure, operation, file_);
            // Reading never renames: the next run sets the file aside.
            if (!Writes(operation))
                throw history::DamagedLeftError(file_);
            if (attempt > 0)
                throw history::ErrorFor(failure, operation, file_);
            // The run goes into a new history; the user learns of the old one.
            lock.reset(); // setting aside waits for every other holder
            const QString told = startAfresh(operation);
            if (!told.isEmpty())
                notice_ = told;
            lock.emplace(folder(), FolderLock::Mode::Shared, busyTimeoutMs_, keepWaiting_);
        }
    }
}

QString History::takeNotice()
{
    return std::exchange(notice_, QString());
}

} // namespace tarnel
