#pragma once

#include <QString>

namespace tarnel {

// A file as the status bar names it: relative to the program folder when inside it,
// otherwise by its full path.
QString ShownPath(const QString& file, const QString& appDir);

// The status bar's report of a file action, e.g. "Gespeichert: projekte/kunde.keys
// (12 Zeilen)".
QString StatusText(const QString& done, const QString& file, const QString& appDir, qsizetype lines);

} // namespace tarnel
