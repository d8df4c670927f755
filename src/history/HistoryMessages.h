#pragma once

#include "history/HistoryError.h"
#include "history/Sqlite.h"

#include <QString>

namespace tarnel::history {

// What the user was doing when the history failed; it decides how a message ends.
enum class Operation { Open, Record, Read, Delete };

// SQLITE_CORRUPT and SQLITE_NOTADB: the file is damaged.
bool IsDamage(const sqlite::Failure& failure);

// A full disk, no right to write, an input/output error: the file cannot be written.
bool CannotWrite(const sqlite::Failure& failure);

// The user's message for a failure that is not damage.
HistoryError ErrorFor(const sqlite::Failure& failure, Operation operation, const QString& file);

// "Der Verlauf war beschädigt und wurde als … beiseitegelegt; ein neuer Verlauf wurde
// begonnen.", for the name the damaged file now has.
QString MovedAsideNotice(const QString& asideName);
// The damage found after opening, when the file was moved aside meanwhile: the notice
// and what became of the user's work.
HistoryError DamagedError(const QString& notice, Operation operation);
// The damaged file could not be moved aside.
HistoryError NotMovedAsideError(const QString& reason, Operation operation);
// A reader found the file damaged and left it: the next run sets it aside.
HistoryError DamagedLeftError(const QString& file);
// The file has schema version `version`; this program knows up to `known`.
HistoryError TooNewError(const QString& file, int version, int known);

} // namespace tarnel::history
