#pragma once

#include "picture/WheelLayout.h"

#include <QRectF>

class QPainter;

namespace tarnel {

// How much of the wheel's text a paint draws.
enum class WheelDetail {
    // Text too small to read (below about 3 pixels on the device) becomes a short line
    // of its length: a zoomed-out window shows the wheel's shape quickly.
    BySize,
    // Every text as text, however small: the picture files.
    AllText,
};

// Draws the wheel with the painter's transformation (picture coordinates to the
// device), but only what meets `visible`, a rectangle in picture coordinates. Leaves
// the background as it is and the painter as it found it.
void PaintWheel(
    QPainter& painter, const WheelLayout& layout, const QRectF& visible, WheelDetail detail = WheelDetail::BySize);

} // namespace tarnel
