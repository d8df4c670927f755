#pragma once

#include <QFont>

namespace tarnel {

// The main window's font: Tahoma 8 pt where it is installed, otherwise the desktop's
// sans-serif font at 8 pt.
QFont WindowFont();

// The result grid's font: the window's font, drawn without optional shaping (kerning,
// ligatures) where the script does not need it. Cell widths are measured in it for
// thousands of cells at a time, and unshaped Latin text measures several times faster.
QFont GridFont();

} // namespace tarnel
