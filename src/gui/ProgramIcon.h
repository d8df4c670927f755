#pragma once

#include <QIcon>

namespace tarnel {

// The program's icon in every size the desktop asks for, from the PNG renderings built
// into the program (no SVG reader needed at start).
QIcon ProgramIcon();

} // namespace tarnel
