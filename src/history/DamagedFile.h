#pragma once

#include <QDateTime>
#include <QString>

namespace tarnel::history {

// Renames a damaged database file to "<file>.defekt-YYYYMMDD-HHMMSS" (local time of
// `now`; "-2", "-3", ... added when that name is taken) and its -wal, -shm and -journal
// files to the same name with their ending, so that the copy set aside still opens
// with its last writes. Returns the new name of the file itself, without its folder.
// Throws AppError with the reason when the file cannot be renamed.
QString MoveAside(const QString& file, const QDateTime& now);

} // namespace tarnel::history
