/*
 * Measures a text's width in the grid's font, or in the window font when there is no grid.
 */
#include "platform/qt/GridTextMeasurer.h"

#include "platform/qt/WindowFont.h"

#include <QFontMetrics>
#include <QWidget>

namespace tarnel {

int GridTextMeasurer::textWidth(const QString& text) const
{
    const QFontMetrics metrics(grid_ ? grid_->font() : WindowFont());
    return metrics.horizontalAdvance(text);
}

} // namespace tarnel
