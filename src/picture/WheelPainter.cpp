#include "picture/WheelPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tarnel {

namespace {

// Below this height on the device a text cannot be read, and a line draws faster.
constexpr qreal MinTextPixels = 3;
// The tint behind a sector's suggestions, the spoke's and the rim's width.
constexpr int BandAlpha = 22;
constexpr qreal SpokeWidth = 1.5;
constexpr qreal RimWidth = 3;
// The lines that stand for texts too small to read.
constexpr int SketchAlpha = 150;

const QColor CentreFill(0xf4, 0xf4, 0xf4);
const QColor CentreLine(0x9e, 0x9e, 0x9e);
const QColor CentreText(0x21, 0x21, 0x21);

qreal degrees(qreal radians)
{
    return radians * 180 / std::numbers::pi;
}

// A line is at least about one device pixel wide, whatever the zoom.
QPen linePen(const QColor& colour, qreal width, qreal scale)
{
    QPen pen(colour, std::max(width, 1 / scale));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawText(QPainter& painter, const QTransform& base, const WheelText& text)
{
    painter.setWorldTransform(text.frame * base);
    painter.drawText(text.baseline, text.text);
}

// A text too small to read: a stroke along its middle, as long as the text.
QLineF sketchOf(const WheelText& text)
{
    const qreal middle = text.box.center().y();
    return text.frame.map(QLineF(text.box.left(), middle, text.box.right(), middle));
}

// The tinted ring piece behind the sector's suggestions.
QPainterPath bandOf(const WheelGroup& group)
{
    const auto circle = [](qreal radius) { return QRectF(-radius, -radius, 2 * radius, 2 * radius); };
    // The toolkit counts angles anticlockwise, this wheel clockwise.
    const qreal start = -degrees(group.membersStartAngle);
    const qreal span = -degrees(group.membersSpanAngle);
    QPainterPath band;
    band.arcMoveTo(circle(group.outerRadius), start);
    band.arcTo(circle(group.outerRadius), start, span);
    band.arcTo(circle(group.rimRadius), start + span, -span);
    band.closeSubpath();
    return band;
}

void paintGroup(QPainter& painter, const QTransform& base, const WheelLayout& layout, const WheelGroup& group,
    const QRectF& visible, bool labelText, bool memberText, qreal scale)
{
    painter.setWorldTransform(base);
    painter.setPen(Qt::NoPen);
    QColor tint = group.colour;
    tint.setAlpha(BandAlpha);
    painter.setBrush(tint);
    painter.drawPath(bandOf(group));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(linePen(group.colour, SpokeWidth, scale));
    painter.drawLine(group.innerSpoke);
    painter.drawLine(group.outerSpoke);
    painter.setPen(linePen(group.colour, RimWidth, scale));
    const qreal rim = group.rimRadius;
    painter.drawArc(QRectF(-rim, -rim, 2 * rim, 2 * rim),
        static_cast<int>(std::lround(-degrees(group.startAngle) * 16)),
        static_cast<int>(std::lround(-degrees(group.spanAngle) * 16)));

    QColor sketch = group.colour;
    sketch.setAlpha(SketchAlpha);
    std::vector<QLineF> sketches;
    if (group.label.bounds.intersects(visible)) {
        if (labelText) {
            painter.setPen(group.colour);
            painter.setFont(layout.labelFont);
            drawText(painter, base, group.label);
        } else {
            painter.setPen(linePen(group.colour, layout.labelHeight / 2, scale));
            painter.drawLine(sketchOf(group.label));
        }
    }
    if (memberText) {
        painter.setPen(group.colour.darker(125));
        painter.setFont(layout.memberFont);
        for (const WheelText& member : group.members)
            if (member.bounds.intersects(visible))
                drawText(painter, base, member);
    } else {
        for (const WheelText& member : group.members)
            if (member.bounds.intersects(visible))
                sketches.push_back(sketchOf(member));
        painter.setWorldTransform(base);
        painter.setPen(linePen(sketch, layout.memberHeight / 2, scale));
        painter.drawLines(sketches.data(), static_cast<int>(sketches.size()));
    }
}

} // namespace

void PaintWheel(QPainter& painter, const WheelLayout& layout, const QRectF& visible, WheelDetail detail)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QTransform base = painter.worldTransform();
    // Pixels on the device per unit of the picture.
    const qreal scale = std::sqrt(std::abs(base.determinant()));
    // A line reaches out by half its width beyond what it runs along, and its smoothed
    // edge by another pixel.
    const qreal reach = std::max(RimWidth, 1 / scale) / 2 + 1 / scale;
    const QRectF near = visible.adjusted(-reach, -reach, reach, reach);
    const bool allText = detail == WheelDetail::AllText;
    const bool labelText = allText || layout.labelHeight * scale >= MinTextPixels;
    const bool memberText = allText || layout.memberHeight * scale >= MinTextPixels;

    for (const WheelGroup& group : layout.groups)
        if (group.bounds.intersects(near))
            paintGroup(painter, base, layout, group, near, labelText, memberText, scale);

    painter.setWorldTransform(base);
    const qreal radius = layout.centreRadius;
    const QRectF circle(-radius, -radius, 2 * radius, 2 * radius);
    if (circle.intersects(near)) {
        painter.setPen(linePen(CentreLine, SpokeWidth, scale));
        painter.setBrush(CentreFill);
        painter.drawEllipse(circle);
        painter.setPen(CentreText);
        painter.setFont(layout.centreFont);
        for (const WheelText& line : layout.centreLines) {
            if (labelText)
                drawText(painter, base, line);
            else
                painter.fillRect(
                    line.box, QColor(CentreText.red(), CentreText.green(), CentreText.blue(), SketchAlpha));
        }
    }
    painter.restore();
}

} // namespace tarnel
