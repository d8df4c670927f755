#include "platform/FileSystem.h"

#include "platform/AppError.h"
#include "platform/HugePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarnel {

namespace {

AppError cannotOpen(const QString& fileName, const QString& reason)
{
    return AppError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(FullPath(fileName), reason));
}

AppError writeFailed()
{
    return AppError(QStringLiteral("Stream-Schreibfehler"));
}

const QString NotARegularFile = QStringLiteral("Keine reguläre Datei");

// Closes the descriptor when the scope ends, keeping errno for the message.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    { }
    ~Descriptor()
    {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now; false (with errno) when the system reports a late write failure.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// A path the system cannot take: a NUL would silently cut it short.
bool unusableName(const QString& fileName)
{
    return fileName.isEmpty() || fileName.contains(QChar(u'\0'));
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The file a save writes: a symbolic link is followed, so that the link stays.
QString resolveLinks(const QString& fileName)
{
    QString target = fileName;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

// The folder refuses a new file of ours, while the target itself may be written.
bool deniedByFolder(int error)
{
    return error == EACCES || error == EPERM;
}

// The fallback for a file the user may write in a folder the user may not: the file is
// emptied and written where it is. Here the old bytes cannot survive a write that fails
// part-way; the file then holds what was written.
void writeInPlace(const QString& fileName, const QByteArray& targetName, QByteArrayView bytes)
{
    Descriptor fd(::open(targetName.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw CannotCreateFile(fileName, OsReasonText(errno));
    if (!writeAll(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0 || !fd.close())
        throw writeFailed();
}

} // namespace

QString OsReasonText(int errorCode)
{
    // The reasons a user meets with files, in the language of the rest of the message,
    // whatever language the system speaks.
    switch (errorCode) {
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner wurde nicht gefunden");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist schreibgeschützt");
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EMFILE:
        return QStringLiteral("Das Programm hat zu viele Dateien geöffnet");
    case ENFILE:
        return QStringLiteral("Im System sind zu viele Dateien geöffnet");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen hintereinander");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Die Datei wird gerade verwendet");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("Der Dateiname ist ungültig");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits");
    case EAGAIN:
        return QStringLiteral("Die Datei ist vorübergehend nicht verfügbar");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht vorhanden");
    case EXDEV:
        return QStringLiteral("Das Ziel liegt auf einem anderen Dateisystem");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr gültig");
    default:
        break;
    }
    char buffer[256];
    // The GNU strerror_r, which returns its text rather than filling the buffer.
    return QString::fromLocal8Bit(strerror_r(errorCode, buffer, sizeof buffer));
}

QString FullPath(const QString& fileName)
{
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName))
        return fileName;
    return QDir::currentPath() + u'/' + fileName;
}

QByteArray ReadFileBytes(const QString& fileName)
{
    if (unusableName(fileName))
        throw cannotOpen(fileName, OsReasonText(fileName.isEmpty() ? ENOENT : EINVAL));
    // Non-blocking, so that a named pipe given as a file cannot hang the program.
    Descriptor fd(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        throw cannotOpen(fileName, OsReasonText(errno));
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0)
        throw cannotOpen(fileName, OsReasonText(errno));
    if (S_ISDIR(st.st_mode))
        throw cannotOpen(fileName, OsReasonText(EISDIR));
    if (!S_ISREG(st.st_mode))
        throw cannotOpen(fileName, NotARegularFile);

    QByteArray bytes;
    try {
        // The size is a hint only: the file may change while it is read.
        qsizetype capacity = static_cast<qsizetype>(st.st_size) + 1;
        bytes.resize(capacity);
        PreferHugePages(bytes.data(), capacity);
        qsizetype size = 0;
        for (;;) {
            if (size == capacity) {
                capacity *= 2;
                bytes.resize(capacity);
            }
            const ssize_t got = ::read(fd.get(), bytes.data() + size, static_cast<size_t>(capacity - size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw cannotOpen(fileName, OsReasonText(errno));
            if (got == 0)
                break;
            size += got;
        }
        bytes.truncate(size);
    } catch (const std::bad_alloc&) {
        throw cannotOpen(fileName, OsReasonText(ENOMEM));
    }
    return bytes;
}

void ReplaceFileContent(const QString& fileName, QByteArrayView bytes)
{
    if (unusableName(fileName))
        throw CannotCreateFile(fileName, OsReasonText(fileName.isEmpty() ? ENOENT : EINVAL));
    if (fileName.endsWith(u'/'))
        throw CannotCreateFile(fileName, OsReasonText(EISDIR));

    const QString target = resolveLinks(fileName);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat st { };
    const bool exists = ::stat(targetName.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        throw CannotCreateFile(fileName, OsReasonText(errno));
    if (exists) {
        if (S_ISDIR(st.st_mode))
            throw CannotCreateFile(fileName, OsReasonText(EISDIR));
        if (!S_ISREG(st.st_mode))
            throw CannotCreateFile(fileName, NotARegularFile);
        // The rename below would replace a write-protected file; the file itself
        // decides, as it would for writing in place.
        if (::access(targetName.constData(), W_OK) != 0)
            throw CannotCreateFile(fileName, OsReasonText(errno));
    }

    // A short name of its own, so that a long target name still leaves room for it.
    const QString folder = QFileInfo(target).absolutePath();
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(
            folder + QStringLiteral("/.tarnel-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (exists && deniedByFolder(errno))
            return writeInPlace(fileName, targetName, bytes);
        throw CannotCreateFile(fileName, OsReasonText(errno));
    }
    Descriptor temp(fd);
    const auto discard = [&] {
        const int saved = errno;
        ::unlink(tempName.constData());
        errno = saved;
    };
    if (exists)
        ::fchmod(temp.get(), st.st_mode & 07777);

    if (!writeAll(temp.get(), bytes.data(), bytes.size()) || ::fsync(temp.get()) != 0 || !temp.close()) {
        discard();
        throw writeFailed();
    }
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int reason = errno;
        discard();
        // A folder with the sticky bit lets anyone add a file but not replace another
        // user's file, even one that user may write.
        if (deniedByFolder(reason))
            return writeInPlace(fileName, targetName, bytes);
        throw CannotCreateFile(fileName, OsReasonText(reason));
    }
}

bool IsExistingFile(const QString& fileName)
{
    struct stat st { };
    return !unusableName(fileName) && ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void KeepRunningPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void RemoveFile(const QString& fileName)
{
    if (::unlink(QFile::encodeName(fileName).constData()) == 0 || errno == ENOENT)
        return;
    const QString reason = OsReasonText(errno);
    throw AppError(QStringLiteral("Datei \"%1\" kann nicht gelöscht werden. %2").arg(FullPath(fileName), reason));
}

AppError CannotCreateFile(const QString& fileName, const QString& reason)
{
    // One arg() call: a "%1" in the file name stays as it is.
    return AppError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(FullPath(fileName), reason));
}

} // namespace tarnel
