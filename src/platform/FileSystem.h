#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarnel {

// The operating system's reason text for an errno value, in the user's language where
// the system has it.
QString OsReasonText(int errorCode);

// The file name as the user should see it in a message: made absolute, otherwise as
// given.
QString FullPath(const QString& fileName);

// Reads a regular file whole. Throws AppError
// "Datei %1 kann nicht geöffnet werden. %2" (full path, reason).
QByteArray ReadFileBytes(const QString& fileName);

// Replaces the file's content by the bytes, or creates it. The bytes go to a new file
// in the same folder, which takes the target's place only once every byte is on disk,
// so a failed save leaves an earlier file exactly as it was and no temporary file
// behind. An existing file keeps its permissions. Throws AppError
// "Datei "%1" kann nicht erstellt werden. %2" (full path, reason) when the file cannot
// be created or replaced, "Stream-Schreibfehler" when the bytes cannot all be written.
void ReplaceFileContent(const QString& fileName, QByteArrayView bytes);

} // namespace tarnel
