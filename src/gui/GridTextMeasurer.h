#pragma once

#include "controls/UserInterface.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>

#include <optional>

class QWidget;

namespace tarnel {

// Measures a text in the font the result grid draws its cells in. The grid is built
// after the logic has started, with its page, so until it exists the font that the grid
// is given (GridFont) stands in.
class GridTextMeasurer final : public TextMeasurer {
public:
    void measureIn(const QWidget* grid) { grid_ = grid; }
    int textWidth(const QString& text) const override;

private:
    QPointer<const QWidget> grid_;
    // The font that stands in for the grid's until the grid exists.
    mutable std::optional<QFont> standIn_;
    // Metrics are built once per font, not per cell.
    mutable QFont measuredFont_;
    mutable std::optional<QFontMetrics> metrics_;
};

} // namespace tarnel
