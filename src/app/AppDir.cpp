#include "app/AppDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TARNEL_INSTALLED_MARKER
#error "TARNEL_INSTALLED_MARKER names the installed copy's marker file (set by the build)"
#endif

namespace tarnel {

QString WithTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return folder;
}

QString InstalledMarker()
{
    return QStringLiteral(TARNEL_INSTALLED_MARKER);
}

QString UserDataFolder()
{
    // Not AppDataLocation: that is named after the running executable, so the program
    // and the driver would keep their data in different folders.
    return WithTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarnel"));
}

QString ResolveAppDir(const QString& executableFolder)
{
    const QFileInfo folder(executableFolder);
    const bool installed = QFileInfo::exists(executableFolder + u'/' + InstalledMarker());
    if (!installed && folder.isDir() && folder.isWritable())
        return WithTrailingSeparator(folder.absoluteFilePath());
    const QString userFolder = UserDataFolder();
    QDir().mkpath(userFolder);
    return userFolder;
}

} // namespace tarnel
