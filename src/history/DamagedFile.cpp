#include "history/DamagedFile.h"

#include "platform/AppError.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstdio>

namespace tarnel::history {
namespace {

// The files SQLite keeps beside the database, by their ending.
constexpr std::array<const char16_t*, 3> Companions = { u"-wal", u"-shm", u"-journal" };

bool Taken(const QString& name)
{
    if (QFileInfo::exists(name))
        return true;
    for (const char16_t* ending : Companions) {
        if (QFileInfo::exists(name + QStringView(ending)))
            return true;
    }
    return false;
}

// Renames; false when `from` is not there.
bool Rename(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int error = errno;
    if (error == ENOENT)
        return false;
    const QString folder = QDir::toNativeSeparators(QFileInfo(from).absolutePath());
    if (error == EACCES || error == EPERM || error == EROFS)
        throw AppError(QStringLiteral("der Ordner „%1“ ist schreibgeschützt").arg(folder));
    throw AppError(
        QStringLiteral("„%1“ lässt sich nicht umbenennen (Fehler %2)").arg(QDir::toNativeSeparators(from)).arg(error));
}

} // namespace

QString MoveAside(const QString& file, const QDateTime& now)
{
    const QString base
        = file + QStringLiteral(".defekt-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; Taken(aside); ++n)
        aside = base + u'-' + QString::number(n);
    // The companions must go too: a -wal left behind would be read into the new file.
    Rename(file, aside);
    for (const char16_t* ending : Companions)
        Rename(file + QStringView(ending), aside + QStringView(ending));
    return QFileInfo(aside).fileName();
}

} // namespace tarnel::history
