#include "app/AppDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnel {

QString WithTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return folder;
}

QString ResolveAppDir(const QString& executableFolder)
{
    const QFileInfo folder(executableFolder);
    if (folder.isDir() && folder.isWritable())
        return WithTrailingSeparator(folder.absoluteFilePath());
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(userFolder);
    return WithTrailingSeparator(userFolder);
}

} // namespace tarnel
