#pragma once

#include <QString>

namespace tarnel {

// The program's name: the window title begins with it, and it titles the error box.
inline const QString ProgramName = QStringLiteral("Tarnel");
// The version the window title, the about box, tarnel-cli --version and the Debian
// package name (cmake/Install.cmake reads it from this line).
inline const QString ProgramVersion = QStringLiteral("0.2b");

} // namespace tarnel
