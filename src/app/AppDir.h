#pragma once

#include <QString>

namespace tarnel {

// The folder the program keeps its data in, with exactly one trailing '/': the folder
// of the executable while it can be written (the program is portable and keeps its
// data beside itself), otherwise the per-user data folder, created when missing.
QString ResolveAppDir(const QString& executableFolder);

// The same folder as given, with exactly one trailing '/'.
QString WithTrailingSeparator(QString folder);

} // namespace tarnel
