#pragma once

#include <QFont>

namespace tarnel {

// The main window's font: Tahoma 8 pt where it is installed, otherwise the desktop's
// sans-serif font at 8 pt.
QFont WindowFont();

} // namespace tarnel
