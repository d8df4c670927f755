#pragma once

#include "overview/OverviewPicture.h"

namespace tarnel {

// Draws the overview's wheel into PNG and SVG files with the toolkit's painter. Needs a
// QGuiApplication (the offscreen platform will do) for its fonts.
class WheelPictureWriter final : public OverviewPictureWriter {
public:
    // A PNG is the picture at zoom 1 on white, made smaller where a side would exceed
    // this many pixels.
    static constexpr int MaxPngSide = 8000;

    explicit WheelPictureWriter(int maxPngSide = MaxPngSide)
        : maxPngSide_(maxPngSide)
    { }

    void WritePng(const QuestionOverview& overview, const QString& file) const override;
    // Every text of the wheel is a text element of the SVG, titled "Übersicht".
    void WriteSvg(const QuestionOverview& overview, const QString& file) const override;

private:
    int maxPngSide_;
};

} // namespace tarnel
