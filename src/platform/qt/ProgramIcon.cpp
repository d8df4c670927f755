#include "platform/qt/ProgramIcon.h"

namespace tarnel {

QIcon ProgramIcon()
{
    QIcon icon;
    // The files are read only when a size is drawn.
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/tarnel-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tarnel
