#pragma once

#include "overview/QuestionOverview.h"

#include <QString>

namespace tarnel {

// Draws the overview's wheel into a picture file. The window program and the driver
// give the window one; without one the picture exports say that they cannot be made.
class OverviewPictureWriter {
public:
    virtual ~OverviewPictureWriter() = default;
    // Write the wheel as PNG or as SVG to `file`, replacing it; an AppError with the
    // German reason when the file cannot be written.
    virtual void WritePng(const QuestionOverview& overview, const QString& file) const = 0;
    virtual void WriteSvg(const QuestionOverview& overview, const QString& file) const = 0;
};

} // namespace tarnel
