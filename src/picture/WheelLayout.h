#pragma once

#include "overview/QuestionOverview.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace tarnel {

// The overview's wheel in the picture's own coordinates: the middle of the wheel at
// (0, 0), one unit a pixel at zoom 1. Made once per overview and font; painting it at
// any zoom only reads it.

// One text of the wheel, written along a ray from the middle.
struct WheelText {
    QString text;
    // Turns and moves the text's own frame into the picture: in that frame the text
    // reads left to right along the x axis.
    QTransform frame;
    // The start of the baseline in the text's frame.
    QPointF baseline;
    // The text's box in its frame: from the baseline's start to the end of its advance,
    // ascent above and descent below.
    QRectF box;
    // The box as the picture sees it: what the text may cover.
    QRectF bounds;
};

// One spoke of the wheel: its group's label near the middle, its sector of the rim with
// the suggestions outside.
struct WheelGroup {
    QColor colour;
    // The sector, in radians clockwise from the positive x axis (the picture's y axis
    // points down); the first group starts at the top.
    qreal startAngle = 0;
    qreal spanAngle = 0;
    // "WORD (COUNT)" along the middle of the sector.
    WheelText label;
    // The spoke from the centre circle to the label, and from the label to the rim.
    QLineF innerSpoke;
    QLineF outerSpoke;
    // The rim: an arc over the sector, from which the suggestions start.
    qreal rimRadius = 0;
    // The part of the sector the suggestions take, its middle with the sector's: all of
    // it when the wheel is full, less where a small group has room to spare.
    qreal membersStartAngle = 0;
    qreal membersSpanAngle = 0;
    // How far out the group's longest suggestion reaches.
    qreal outerRadius = 0;
    QList<WheelText> members;
    // Everything the group draws.
    QRectF bounds;
};

struct WheelLayout {
    // The fonts the texts were measured in and are drawn in.
    QFont memberFont;
    QFont labelFont;
    QFont centreFont;
    // The height of a suggestion's line and of a label's, for the level of detail.
    qreal memberHeight = 0;
    qreal labelHeight = 0;

    // The circle in the middle and the centre text inside it, wrapped into lines.
    qreal centreRadius = 0;
    QList<WheelText> centreLines;

    QList<WheelGroup> groups;
    // Nothing is drawn outside this rectangle, margin included.
    QRectF bounds;
};

// The font the wheel is drawn in: the desktop's sans-serif face at a fixed pixel size,
// so that the window, the PNG and the SVG measure alike whatever their resolution.
QFont WheelFont();

// The colour of the group at `index` (of `count` groups): a fixed palette of colours
// that read well on white, never the same for two neighbours; "Sonstige" is grey.
QColor WheelGroupColour(const QString& word, qsizetype index, qsizetype count);

// The label of a group's spoke, and of the group in lists: "wie (12)".
QString WheelLabel(const OverviewGroup& group);

// The wheel of the overview in the font (its family and pixel size; the labels and the
// centre take a bold, larger version of it).
//
// Each group gets a share of the circle proportional to its count, but at least the
// angle that keeps its label clear of its neighbours'. The rim lies far enough out that
// neighbouring suggestions are about a line apart, so the radius grows with the number
// of suggestions. Texts on the left half are turned by half a turn, so that none reads
// upside down. A suggestion longer than the widest line a wheel shows is cut with "…".
WheelLayout LayOutWheel(const QuestionOverview& overview, const QFont& font = WheelFont());

} // namespace tarnel
