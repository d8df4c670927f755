#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace tarnel::sqlite {

// What SQLite reported for a failed call: its extended result code, the operating
// system's errno behind it (0 when none) and its English message. The history turns
// it into the user's message (HistoryError); nothing outside src/history/ sees it.
class Failure : public std::runtime_error {
public:
    Failure(int code, int systemErrno, const std::string& message)
        : std::runtime_error(message)
        , code_(code)
        , systemErrno_(systemErrno)
    { }

    int code() const noexcept { return code_; } // extended result code (SQLITE_IOERR_WRITE, ...)
    int primaryCode() const noexcept { return code_ & 0xff; } // SQLITE_IOERR, SQLITE_BUSY, ...
    int systemErrno() const noexcept { return systemErrno_; }

private:
    int code_;
    int systemErrno_;
};

// Owns one connection to a database file; move-only, closed in the destructor.
class Database {
public:
    // Opens (and creates when missing) the file for reading and writing; SQLite falls
    // back to reading only when the file cannot be written (see readOnly()).
    static Database open(const QString& file);

    Database() = default;
    Database(Database&& other) noexcept
        : handle_(other.handle_)
        , busyWait_(std::move(other.busyWait_))
        , emptyWalOnClose_(other.emptyWalOnClose_)
    {
        other.handle_ = nullptr;
    }
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    void close() noexcept;
    // Closes without writing the -wal back into the file and without removing it, as
    // the last connection otherwise does: for a file that is damaged or not ours.
    void closeLeavingWal() noexcept;
    // From now on closing writes the -wal back and empties it only where that keeps no
    // reader out, and never removes it: a reader that opens the file meanwhile (the
    // sqlite3 command line, without a busy timeout) is not turned away, and the next
    // program finds an empty -wal to take up at once.
    void emptyWalOnClose() noexcept { emptyWalOnClose_ = handle_ != nullptr; }
    // Writes what the -wal holds into the file as far as no reader still needs it,
    // without waiting for anyone and without keeping readers out; a checkpoint that
    // cannot finish is left for the next one.
    void checkpointPassive() noexcept;
    bool isOpen() const { return handle_ != nullptr; }
    sqlite3* handle() const { return handle_; }
    bool readOnly() const;

    // How long a statement waits for another connection's lock before SQLITE_BUSY.
    // While it waits, `keepWaiting` (when given) is called about every 10 ms; false
    // ends the wait at once with SQLITE_BUSY. A window keeps itself alive with it.
    void setBusyTimeout(int milliseconds, std::function<bool()> keepWaiting = {});
    // Runs SQL without values and without rows to read: pragmas, schema, BEGIN/COMMIT.
    void execute(const char* sql);
    // The rowid of the last INSERT.
    qint64 lastInsertId() const;
    // Throws the Failure for `code` with this connection's message and errno.
    [[noreturn]] void fail(int code) const;

    // The wait of setBusyTimeout with keepWaiting, for SQLite's busy handler.
    struct BusyWait {
        int timeoutMs; // the whole wait
        std::function<bool()> keepWaiting; // asked between the tries; false gives up
        QElapsedTimer waited; // since the first try of the statement that waits
    };

private:
    explicit Database(sqlite3* handle)
        : handle_(handle)
    { }
    sqlite3* handle_ = nullptr;
    std::unique_ptr<BusyWait> busyWait_; // what SQLite's busy handler uses, when set
    bool emptyWalOnClose_ = false; // see emptyWalOnClose
};

// The UTF-8 a text is kept in: a lone surrogate as U+FFFD (ReplaceLoneSurrogates), as
// every file of the program holds it, so that no text becomes "?".
QByteArray StoredUtf8(const QString& text);

// One prepared statement; values are bound by place (1 = first "?"), never spliced into
// the SQL. Finalised in the destructor.
class Statement {
public:
    Statement(Database& db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int place, qint64 value);
    Statement& bind(int place, int value) { return bind(place, static_cast<qint64>(value)); }
    Statement& bind(int place, bool value) { return bind(place, static_cast<qint64>(value ? 1 : 0)); }
    Statement& bind(int place, const QString& value); // as StoredUtf8
    // A text already in UTF-8, as SQLite keeps it.
    Statement& bindUtf8(int place, const QByteArray& utf8);
    Statement& bindNull(int place);

    // Runs to the next row: true while there is one, false when done.
    bool step();
    // Runs a statement that returns no rows, e.g. an INSERT.
    void run();
    // Makes the statement ready to run again; its bound values stay until bound anew.
    void reset();

    qint64 int64(int column) const;
    int integer(int column) const { return static_cast<int>(int64(column)); }
    bool isNull(int column) const;
    QString text(int column) const;

private:
    Database& db_;
    sqlite3_stmt* handle_ = nullptr;
};

// A transaction, rolled back when left without commit(), for example by an exception.
// A write transaction (BEGIN IMMEDIATE) takes the write lock at once, waiting for the
// other writer up to the busy timeout; a read transaction sees one state of the file
// throughout, whatever the other writer commits meanwhile.
class Transaction {
public:
    enum class Kind { Write, Read };
    explicit Transaction(Database& db, Kind kind = Kind::Write);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace tarnel::sqlite
