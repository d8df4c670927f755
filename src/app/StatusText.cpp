/*
 * Builds the status bar's German texts by plain string work, without looking at the disk.
 */
#include "app/StatusText.h"

namespace tarnel {

QString ShownPath(const QString& file, const QString& appDir)
{
    // With the folder "/opt/t/", "/opt/t/a.keys" shows as "a.keys"; without its final slash the
    // result would begin with one.
    return !appDir.isEmpty() && file.startsWith(appDir) ? file.mid(appDir.size()) : file;
}

QString StatusText(const QString& done, const QString& file, const QString& appDir, qsizetype lines)
{
    const QString count = lines == 1 ? QStringLiteral("1 Zeile") : QString::number(lines) + QStringLiteral(" Zeilen");
    return done + QStringLiteral(": ") + ShownPath(file, appDir) + QStringLiteral(" (") + count + u')';
}

} // namespace tarnel
