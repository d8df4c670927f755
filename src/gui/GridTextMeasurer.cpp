#include "gui/GridTextMeasurer.h"

#include "gui/WindowFont.h"

#include <QFontMetrics>
#include <QWidget>

namespace tarnel {

int GridTextMeasurer::textWidth(const QString& text) const
{
    if (!grid_ && !standIn_)
        standIn_ = GridFont();
    const QFont& font = grid_ ? grid_->font() : *standIn_;
    if (!metrics_ || font != measuredFont_) {
        measuredFont_ = font;
        metrics_.emplace(font);
    }
    return metrics_->horizontalAdvance(text);
}

} // namespace tarnel
