#pragma once

#include "history/Sqlite.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarnel::history {

// The scope (project and source) whose runs are compared; none when it has no run.
std::optional<qint64> FindScope(sqlite::Database& db, const QString& project, const QString& source);
// The same, made when missing (inside a write transaction).
qint64 ScopeFor(sqlite::Database& db, const QString& project, const QString& source);

// The history's times: Unix milliseconds in UTC.
inline qint64 StoredTime(const QDateTime& time)
{
    return time.toMSecsSinceEpoch();
}
inline QDateTime TimeFromStore(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

} // namespace tarnel::history
