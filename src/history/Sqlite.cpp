#include "history/Sqlite.h"

#include "text/LoneSurrogates.h"

#include <algorithm>
#include <sqlite3.h>

namespace tarnel::sqlite {

namespace {

// SQLite's busy handler: another try after a short sleep, as long as the wait lasts.
int WaitWhileBusy(void* data, int tries)
{
    auto& wait = *static_cast<Database::BusyWait*>(data);
    if (tries == 0)
        wait.waited.start();
    const qint64 left = wait.timeoutMs - wait.waited.elapsed();
    if (left <= 0 || !wait.keepWaiting())
        return 0;
    sqlite3_sleep(static_cast<int>(std::min<qint64>(left, 10)));
    return 1;
}

} // namespace

Database Database::open(const QString& file)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    Database db(handle); // closes the handle SQLite returns even when opening failed
    if (rc != SQLITE_OK) {
        if (!handle)
            throw Failure(rc, 0, sqlite3_errstr(rc));
        db.fail(rc);
    }
    return db;
}

Database::~Database()
{
    close();
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        busyWait_ = std::move(other.busyWait_);
        emptyWalOnClose_ = other.emptyWalOnClose_;
        other.handle_ = nullptr;
    }
    return *this;
}

void Database::close() noexcept
{
    if (handle_ && emptyWalOnClose_) {
        // Written back and emptied if no reader is in the way, without waiting for one;
        // then closed without SQLite's own write-back, which takes the file exclusively.
        sqlite3_busy_timeout(handle_, 0);
        sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // Every Statement lives within one call of the history, so none is left here.
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    emptyWalOnClose_ = false;
}

void Database::closeLeavingWal() noexcept
{
    emptyWalOnClose_ = false;
    if (handle_)
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    close();
}

void Database::checkpointPassive() noexcept
{
    if (handle_)
        sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool Database::readOnly() const
{
    return sqlite3_db_readonly(handle_, "main") == 1;
}

void Database::setBusyTimeout(int milliseconds, std::function<bool()> keepWaiting)
{
    if (!keepWaiting) {
        busyWait_.reset();
        sqlite3_busy_timeout(handle_, milliseconds);
        return;
    }
    busyWait_ = std::make_unique<BusyWait>(BusyWait { milliseconds, std::move(keepWaiting), {} });
    sqlite3_busy_handler(handle_, WaitWhileBusy, busyWait_.get());
}

void Database::execute(const char* sql)
{
    const int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(handle_);
}

void Database::fail(int code) const
{
    throw Failure(code, sqlite3_system_errno(handle_), sqlite3_errmsg(handle_));
}

Statement::Statement(Database& db, const char* sql)
    : db_(db)
{
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &handle_, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(handle_);
}

Statement& Statement::bind(int place, qint64 value)
{
    const int rc = sqlite3_bind_int64(handle_, place, value);
    if (rc != SQLITE_OK)
        db_.fail(rc);
    return *this;
}

QByteArray StoredUtf8(const QString& text)
{
    return ReplaceLoneSurrogates(text).toUtf8();
}

Statement& Statement::bind(int place, const QString& value)
{
    return bindUtf8(place, StoredUtf8(value));
}

Statement& Statement::bindUtf8(int place, const QByteArray& utf8)
{
    // Copied by SQLite: the value may be a temporary that is gone before step().
    const int rc = sqlite3_bind_text(handle_, place, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        db_.fail(rc);
    return *this;
}

Statement& Statement::bindNull(int place)
{
    const int rc = sqlite3_bind_null(handle_, place);
    if (rc != SQLITE_OK)
        db_.fail(rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(handle_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset so that the statement can run again; the failure is taken first, as the
    // reset may change the connection's message.
    const Failure failure(rc, sqlite3_system_errno(db_.handle()), sqlite3_errmsg(db_.handle()));
    sqlite3_reset(handle_);
    throw failure;
}

void Statement::run()
{
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(handle_);
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(handle_, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    return QString::fromUtf8(utf8, sqlite3_column_bytes(handle_, column));
}

Transaction::Transaction(Database& db, Kind kind)
    : db_(db)
{
    db.execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction()
{
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.execute("COMMIT");
    open_ = false;
}

} // namespace tarnel::sqlite
