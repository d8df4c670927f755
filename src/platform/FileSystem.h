#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/AppError.h"

namespace tarnel {

// Why a file operation failed, for the end of a German message: German for every
// reason a user plausibly meets, the system's own text for the rare rest.
QString OsReasonText(int errorCode);

// The file name as the user should see it in a message: made absolute, otherwise as
// given.
QString FullPath(const QString& fileName);

// Reads a regular file whole. Throws AppError
// "Datei %1 kann nicht geöffnet werden. %2" (full path, reason).
QByteArray ReadFileBytes(const QString& fileName);

// The error of a file that cannot be created: "Datei "%1" kann nicht erstellt werden. %2"
// with the full path and the German reason.
AppError CannotCreateFile(const QString& fileName, const QString& reason);

// Replaces the file's content by the bytes, or creates it. The bytes go to a new file
// in the same folder, which takes the target's place only once every byte is on disk,
// so a failed save leaves an earlier file exactly as it was and no temporary file
// behind. An existing file keeps its permissions. Throws AppError
// "Datei "%1" kann nicht erstellt werden. %2" (full path, reason) when the file cannot
// be created or replaced, "Stream-Schreibfehler" when the bytes cannot all be written.
// A folder that takes no new file but holds a target the user may write gets the bytes
// written into the target in place, as the only way to save there.
void ReplaceFileContent(const QString& fileName, QByteArrayView bytes);

// Removes the file; one that is already gone is no error. Throws AppError
// "Datei "%1" kann nicht gelöscht werden. %2" (full path, reason).
void RemoveFile(const QString& fileName);

// Whether the name leads to a regular file (through symbolic links): where the program
// acts only "when the file exists", a folder or a device of that name counts as missing.
bool IsExistingFile(const QString& fileName);

// A file-size limit then makes a write fail (a save ends with "Stream-Schreibfehler")
// instead of ending the process.
void KeepRunningPastFileSizeLimit();

} // namespace tarnel
