/*
 * Picks the fonts from what is installed; the grid's font starts from the window's, so both share
 * family and size.
 */
#include "gui/WindowFont.h"

#include <QFontDatabase>

namespace tarnel {

QFont WindowFont()
{
    static constexpr int PointSize = 8;
    const QString tahoma = QStringLiteral("Tahoma");
    // Asked first, because QFont would silently substitute a missing family.
    if (QFontDatabase::hasFamily(tahoma))
        return QFont(tahoma, PointSize);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(PointSize);
    return font;
}

QFont GridFont()
{
    QFont font = WindowFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace tarnel
