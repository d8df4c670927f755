/*
 * Settles where a run's output goes, then sends it there. CheckOutputFile examines the path with
 * stat and access, creating and opening nothing, so a bad path can be reported before work begins.
 * The OutputWay it returns is meant to go back into WriteOutput with the same name and stream.
 * That check is a snapshot: the path can change in between, so WriteOutput still reports failures
 * of its own.
 */
#include "OutputFile.h"

#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::cli {

namespace {

AppError cannotWrite(const QString& fileName, int error)
{
    return CannotCreateFile(fileName, OsReasonText(error));
}

// Whether the file is the one standard output writes to: then the stream is used, so
// that a shell's ">>" still appends and a pipe gets the bytes in order.
bool isStandardOutput(const struct stat& file, std::FILE* standardOutput)
{
    struct stat out { };
    return ::fstat(fileno(standardOutput), &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

// Writes all bytes and flushes; false (with errno) when the stream took not all.
bool writeAll(std::FILE* stream, QByteArrayView bytes)
{
    const auto size = static_cast<size_t>(bytes.size());
    // An empty view may carry a null pointer, so size 0 counts as written without calling fwrite.
    const bool whole = size == 0 || std::fwrite(bytes.data(), 1, size, stream) == size;
    // fwrite may have filled no more than the buffer, so a full disk can first show in the flush.
    return std::fflush(stream) == 0 && whole;
}

} // namespace

OutputWay CheckOutputFile(const QString& fileName, std::FILE* standardOutput)
{
    if (fileName.isEmpty())
        return OutputWay::StandardOutput;
    const QByteArray name = QFile::encodeName(fileName);
    struct stat file { };
    if (::stat(name.constData(), &file) != 0) {
        // ENOENT can mean that the file or a folder above it is missing, so the folder is looked
        // at next; other errors are reported as they are.
        if (errno != ENOENT)
            throw cannotWrite(fileName, errno);
        // A new file: its folder must take it.
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        struct stat dir { };
        if (::stat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            throw CannotCreateFile(fileName, QStringLiteral("Den Ordner gibt es nicht."));
        if (::access(folder.constData(), W_OK | X_OK) != 0)
            throw cannotWrite(fileName, errno);
        return OutputWay::Replace;
    }
    // Has to come before the choice by file type: output redirected into a regular file would
    // otherwise get Replace.
    if (isStandardOutput(file, standardOutput))
        return OutputWay::StandardOutput;
    if (S_ISDIR(file.st_mode))
        throw cannotWrite(fileName, EISDIR);
    if (::access(name.constData(), W_OK) != 0)
        throw cannotWrite(fileName, errno);
    return S_ISREG(file.st_mode) ? OutputWay::Replace : OutputWay::Straight;
}

void WriteOutput(const QString& fileName, OutputWay way, QByteArrayView bytes, std::FILE* standardOutput)
{
    switch (way) {
    case OutputWay::StandardOutput:
        if (!writeAll(standardOutput, bytes))
            throw AppError(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."));
        return;
    case OutputWay::Replace:
        ReplaceFileContent(fileName, bytes);
        return;
    case OutputWay::Straight:
        break;
    }
    std::FILE* stream = std::fopen(QFile::encodeName(fileName).constData(), "wb");
    if (stream == nullptr)
        throw cannotWrite(fileName, errno);
    const bool written = writeAll(stream, bytes);
    // fclose can change errno, so the reason of a failed write is saved first; when only the close
    // fails, the errno it leaves is used.
    const int reason = errno;
    if (std::fclose(stream) != 0 || !written)
        throw cannotWrite(fileName, written ? errno : reason);
}

} // namespace tarnel::cli
