#pragma once

#include "controls/UserInterface.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>

#include <optional>

class QWidget;

namespace tarnel {

// Measures a text in the font the result grid draws its cells in. The window is built
// after the logic has started, so until the grid exists the window's font stands in.
class GridTextMeasurer final : public TextMeasurer {
public:
    void measureIn(const QWidget* grid) { grid_ = grid; }
    int textWidth(const QString& text) const override;

private:
    QPointer<const QWidget> grid_;
    // Metrics are built once per font, not per cell.
    mutable QFont measuredFont_;
    mutable std::optional<QFontMetrics> metrics_;
};

} // namespace tarnel
