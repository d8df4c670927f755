#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace tarnel::cli {

// How the result reaches its place.
enum class OutputWay {
    StandardOutput, // no -o, or FILE is this run's standard output under another name (/dev/stdout)
    Replace, // a regular file or a new one: a temporary file beside it takes its place once complete
    Straight, // a pipe or a device: written into as it is
};

// Looks at -o FILE before the first request (empty: standard output) and tells how it
// will be written. Throws AppError "Datei "%1" kann nicht erstellt werden. %2" (full
// path, German reason) when it cannot be: no such folder, no permission, a folder.
OutputWay CheckOutputFile(const QString& fileName, std::FILE* standardOutput);

// Writes the bytes into FILE the way CheckOutputFile chose, or to standardOutput.
// Throws AppError when they cannot all be written.
void WriteOutput(const QString& fileName, OutputWay way, QByteArrayView bytes, std::FILE* standardOutput);

} // namespace tarnel::cli
