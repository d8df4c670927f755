#include "history/History.h"

#include "history/DamagedFile.h"
#include "history/HistoryMessages.h"
#include "history/Schema.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace tarnel {

using history::Operation;

OpenedHistory History::open(const QString& file, int busyTimeoutMs)
{
    History history(file, busyTimeoutMs);
    QString notice;
    try {
        history.connect();
    } catch (const sqlite::Failure& failure) {
        if (!history::IsDamage(failure))
            throw history::ErrorFor(failure, Operation::Open, file);
        notice = history.startAfresh(Operation::Open);
    }
    return OpenedHistory { std::move(history), notice };
}

void History::connect()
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
        db_.setBusyTimeout(busyTimeoutMs_, keepWaiting_);
        // Read before anything is set: a file of a later version stays as it is.
        // Reading the header is also where a file that is no database shows.
        const auto steps = history::SchemaSteps();
        const int known = static_cast<int>(steps.size());
        if (const int version = history::SchemaVersion(db_); version > known)
            throw history::TooNewError(file_, version, known);
        // Readers and one writer at once, and a killed writer leaves no half run: WAL.
        // NORMAL loses no consistency in WAL mode, only the last commits at a power cut.
        if (!db_.readOnly())
            db_.execute("PRAGMA journal_mode = WAL");
        db_.execute("PRAGMA synchronous = NORMAL");
        // A year of nightly runs has an index of texts of some 10 MB; SQLite's 2 MB of
        // pages would read most of it from the file again for every run.
        db_.execute("PRAGMA cache_size = -32768");
        if (history::MigrateSchema(db_, steps) == history::SchemaCheck::TooNew)
            throw history::TooNewError(file_, history::SchemaVersion(db_), known);
        // Reads the schema and the first table page: a file whose header is intact but
        // whose pages are not fails here rather than at the first use. No check of
        // every page (PRAGMA quick_check): on a year of nightly runs (90 MB) it takes
        // 0.4 to 0.7 s, at every start of the window and every run of tarnel-cli.
        // SQLite reports a damaged page with SQLITE_CORRUPT when a call reads it, and
        // guarded() sets the file aside then, as opening does.
        sqlite::Statement probe(db_, "SELECT id FROM scope LIMIT 1");
        probe.step();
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
    QString aside;
    try {
        aside = history::MoveAside(file_, QDateTime::currentDateTime());
    } catch (const AppError& error) {
        throw history::NotMovedAsideError(error.message(), operation);
    }
    try {
        connect();
    } catch (const sqlite::Failure& failure) {
        throw history::ErrorFor(failure, operation, file_);
    }
    return history::MovedAsideNotice(aside);
}

void History::guarded(Operation operation, const std::function<void()>& work)
{
    try {
        if (!db_.isOpen())
            connect(); // a new start after damage failed before; try again
        work();
    } catch (const sqlite::Failure& failure) {
        if (history::IsDamage(failure))
            throw history::DamagedError(startAfresh(operation), operation);
        throw history::ErrorFor(failure, operation, file_);
    }
}

} // namespace tarnel
