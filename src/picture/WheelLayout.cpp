#include "picture/WheelLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnel {

namespace {

constexpr qreal Pi = std::numbers::pi;
// The suggestions' size in pixels; labels and the centre text are bold and larger.
constexpr int MemberPixelSize = 12;
constexpr qreal LabelScale = 1.3;
constexpr qreal CentreScale = 1.7;
// Neighbouring labels stay this many label lines apart at their inner end.
constexpr qreal LabelSpacing = 1.3;
// Empty suggestion places between two sectors, and the widest that gap gets when a
// wheel has room to spare.
constexpr qreal GapSlots = 1.5;
constexpr qreal MaxGapAngle = 0.12;
// Where a small wheel has room to spare, neighbouring suggestions stand this many lines
// apart rather than spread over their whole sector.
constexpr qreal LooseLines = 1.6;
// The widest line a wheel shows, in suggestion lines; longer suggestions are cut.
constexpr qreal MaxWidthInLines = 40;
// The centre text is wrapped into at most this many lines of this width.
constexpr int MaxCentreLines = 3;
constexpr qreal CentreWidthInLines = 9;
// The toolkit's horizontal advance leaves out a glyph's overhang at either end.
constexpr qreal InkAllowance = 2;

// Dark enough to read as text on white, far enough apart to tell neighbours apart.
const QColor Palette[] = {
    QColor(0x1f, 0x5f, 0xa8), // blue
    QColor(0xc0, 0x39, 0x2b), // red
    QColor(0x2e, 0x7d, 0x32), // green
    QColor(0x7b, 0x1f, 0xa2), // purple
    QColor(0xd3, 0x54, 0x00), // orange
    QColor(0x00, 0x83, 0x8f), // teal
    QColor(0x8d, 0x55, 0x24), // brown
    QColor(0xc2, 0x18, 0x5b), // magenta
    QColor(0x55, 0x6b, 0x1f), // olive
    QColor(0x39, 0x49, 0xab), // indigo
    QColor(0xa6, 0x76, 0x1d), // ochre
};
constexpr qsizetype PaletteSize = std::size(Palette);
const QColor OtherColour(0x75, 0x75, 0x75);

// A text along the ray at `angle`, starting `radius` from the middle and reading
// outwards; on the left half it is turned round and ends there instead, so that it
// still reads left to right.
WheelText radialText(const QString& text, const QFontMetricsF& metrics, qreal angle, qreal radius)
{
    WheelText result;
    result.text = text;
    const qreal width = metrics.horizontalAdvance(text);
    const bool leftHalf = std::cos(angle) < -1e-9;
    result.frame = QTransform().rotateRadians(leftHalf ? angle + Pi : angle);
    // The text's middle height lies on the ray.
    const qreal x = leftHalf ? -radius - width : radius;
    const qreal y = (metrics.ascent() - metrics.descent()) / 2;
    result.baseline = QPointF(x, y);
    result.box = QRectF(x, y - metrics.ascent(), width, metrics.ascent() + metrics.descent());
    result.bounds = result.frame.mapRect(result.box.adjusted(-InkAllowance, 0, InkAllowance, 0));
    return result;
}

// The text as one line of at most `maxWidth`, longer texts cut with "…". A tab or line
// break shows as a blank; any other control character, and what no picture format can
// hold as text (U+FFFE, U+FFFF, half of a surrogate pair), as a replacement mark.
QString fitted(const QString& given, const QFontMetricsF& metrics, qreal maxWidth)
{
    QString text;
    text.reserve(given.size());
    // toUcs4() has already made each half of a broken pair a replacement mark.
    for (char32_t c : given.toUcs4()) {
        if (c == U'\t' || c == U'\n' || c == U'\r')
            c = U' ';
        else if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF)
            c = QChar::ReplacementCharacter;
        text.append(QChar::fromUcs4(c));
    }
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, maxWidth);
}

// The smallest rectangle that holds the arc of `radius` from `start` over `span`.
QRectF arcBounds(qreal radius, qreal start, qreal span)
{
    const auto at = [radius](qreal angle) { return QPointF(radius * std::cos(angle), radius * std::sin(angle)); };
    QRectF bounds(at(start), at(start + span));
    bounds = bounds.normalized();
    // Where the arc passes an axis, it reaches out to the circle.
    for (int quarter = static_cast<int>(std::ceil(start / (Pi / 2))); quarter * (Pi / 2) <= start + span; ++quarter)
        bounds = bounds.united(QRectF(at(quarter * (Pi / 2)), QSizeF(0, 0)));
    return bounds;
}

// The centre text wrapped at word boundaries into lines of at most `maxWidth`.
QStringList wrapped(const QString& text, const QFontMetricsF& metrics, qreal maxWidth)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= maxWidth) {
            line = longer;
            continue;
        }
        lines.append(line);
        line = word;
    }
    if (!line.isEmpty())
        lines.append(line);
    if (lines.size() > MaxCentreLines) {
        lines[MaxCentreLines - 1] += QStringLiteral(" …");
        lines.resize(MaxCentreLines);
    }
    for (QString& each : lines)
        each = fitted(each, metrics, maxWidth);
    return lines;
}

// The centre lines, centred on the middle; returns the circle's radius that holds them.
qreal layOutCentre(WheelLayout& layout, const QString& centre, const QFontMetricsF& metrics, qreal minRadius)
{
    const QStringList lines = wrapped(centre, metrics, CentreWidthInLines * metrics.height());
    const qreal spacing = metrics.lineSpacing();
    const qreal top = -(spacing * static_cast<qreal>(lines.size()) - metrics.leading()) / 2;
    qreal radius = minRadius;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        WheelText text;
        text.text = lines[i];
        const qreal width = metrics.horizontalAdvance(text.text);
        const qreal lineTop = top + spacing * static_cast<qreal>(i);
        text.baseline = QPointF(-width / 2, lineTop + metrics.ascent());
        text.box = QRectF(-width / 2, lineTop, width, metrics.ascent() + metrics.descent());
        text.bounds = text.box.adjusted(-InkAllowance, 0, InkAllowance, 0);
        for (const QPointF corner : { text.bounds.topLeft(), text.bounds.bottomRight() })
            radius = std::max(radius, std::hypot(corner.x(), corner.y()) + metrics.height() / 2);
        layout.centreLines.append(text);
    }
    return radius;
}

// The angle each suggestion gets: the sectors, at least `minSpan` each, and the gaps
// between them fill the circle.
qreal angleOfASuggestion(const QList<OverviewGroup>& groups, qreal minSpan)
{
    const auto used = [&](qreal unit) {
        qreal sum = 0;
        for (const OverviewGroup& group : groups)
            sum += std::max(static_cast<qreal>(group.members.size()) * unit, minSpan)
                + std::min(GapSlots * unit, MaxGapAngle);
        return sum;
    };
    qsizetype slots = 0;
    for (const OverviewGroup& group : groups)
        slots += group.members.size();
    qreal low = 0;
    qreal high = 2 * Pi / static_cast<qreal>(std::max<qsizetype>(slots, 1));
    // used() grows with the unit and reaches the full circle at `high` at the latest,
    // where the suggestions alone would fill it.
    for (int step = 0; step < 60; ++step) {
        const qreal middle = (low + high) / 2;
        (used(middle) > 2 * Pi ? high : low) = middle;
    }
    return low;
}

} // namespace

QFont WheelFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(MemberPixelSize);
    return font;
}

QColor WheelGroupColour(const QString& word, qsizetype index, qsizetype count)
{
    if (word == OtherGroupName)
        return OtherColour;
    qsizetype slot = index % PaletteSize;
    // The last group of a full wheel meets the first: not in the first one's colour.
    if (index > 0 && index == count - 1 && slot == 0)
        slot = 1;
    return Palette[slot];
}

QString WheelLabel(const OverviewGroup& group)
{
    return group.word + QStringLiteral(" (") + QString::number(group.members.size()) + u')';
}

WheelLayout LayOutWheel(const QuestionOverview& overview, const QFont& font)
{
    WheelLayout layout;
    layout.memberFont = font;
    layout.labelFont = font;
    layout.labelFont.setBold(true);
    layout.labelFont.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * LabelScale)));
    layout.centreFont = layout.labelFont;
    layout.centreFont.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * CentreScale)));
    const QFontMetricsF member(layout.memberFont);
    const QFontMetricsF label(layout.labelFont);
    const QFontMetricsF centre(layout.centreFont);
    layout.memberHeight = member.height();
    layout.labelHeight = label.height();
    const qreal line = member.height();
    const qreal maxWidth = MaxWidthInLines * line;

    layout.centreRadius = layOutCentre(layout, overview.centre, centre, 2 * line);
    layout.bounds
        = QRectF(-layout.centreRadius, -layout.centreRadius, 2 * layout.centreRadius, 2 * layout.centreRadius);

    const QList<OverviewGroup>& groups = overview.groups;
    const auto groupCount = static_cast<qreal>(groups.size());
    if (!groups.isEmpty()) {
        // The labels start out from the circle, far enough that even with every group at
        // its smallest share they would take no more than half the circle.
        const qreal labelStep = LabelSpacing * label.height();
        const qreal labelRadius = std::max(layout.centreRadius + line, groupCount * labelStep / Pi);
        const qreal minSpan = labelStep / labelRadius;
        const qreal unit = angleOfASuggestion(groups, minSpan);
        const qreal gap = std::min(GapSlots * unit, MaxGapAngle);

        QStringList labels;
        qreal widestLabel = 0;
        for (const OverviewGroup& group : groups) {
            labels.append(fitted(WheelLabel(group), label, maxWidth));
            widestLabel = std::max(widestLabel, label.horizontalAdvance(labels.last()));
        }
        // Outside the longest label, and far enough out that neighbouring suggestions
        // are a line apart.
        const qreal rimRadius = std::max(labelRadius + widestLabel + 2 * line, line / unit);
        const qreal memberRadius = rimRadius + line / 2;

        qreal cursor = -Pi / 2;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const OverviewGroup& source = groups[g];
            WheelGroup group;
            group.colour = WheelGroupColour(source.word, g, groups.size());
            const auto count = static_cast<qreal>(source.members.size());
            group.startAngle = cursor + gap / 2;
            group.spanAngle = std::max(count * unit, minSpan);
            cursor += group.spanAngle + gap;
            const qreal middle = group.startAngle + group.spanAngle / 2;
            const QPointF ray(std::cos(middle), std::sin(middle));

            group.label = radialText(labels[g], label, middle, labelRadius);
            const qreal labelEnd = labelRadius + label.horizontalAdvance(labels[g]);
            group.innerSpoke = QLineF(ray * layout.centreRadius, ray * (labelRadius - line / 2));
            group.outerSpoke = QLineF(ray * (labelEnd + line / 2), ray * rimRadius);
            group.rimRadius = rimRadius;
            group.outerRadius = memberRadius;
            group.bounds = group.label.bounds.united(arcBounds(rimRadius, group.startAngle, group.spanAngle))
                               .united(QRectF(group.innerSpoke.p1(), group.innerSpoke.p2()).normalized());

            // The suggestions fill the sector, but stand no more than a loose line apart.
            const qreal step = std::min(group.spanAngle / count, LooseLines * line / memberRadius);
            group.membersSpanAngle = step * count;
            group.membersStartAngle = middle - group.membersSpanAngle / 2;
            for (qsizetype i = 0; i < source.members.size(); ++i) {
                const qreal angle = group.membersStartAngle + (static_cast<qreal>(i) + 0.5) * step;
                group.members.append(
                    radialText(fitted(source.members[i], member, maxWidth), member, angle, memberRadius));
                group.outerRadius = std::max(group.outerRadius, memberRadius + group.members.last().box.width());
                group.bounds = group.bounds.united(group.members.last().bounds);
            }
            // The tint behind the suggestions reaches out as far as the longest one.
            group.bounds
                = group.bounds.united(arcBounds(group.outerRadius, group.membersStartAngle, group.membersSpanAngle));
            layout.bounds = layout.bounds.united(group.bounds);
            layout.groups.append(std::move(group));
        }
    }
    for (const WheelText& text : layout.centreLines)
        layout.bounds = layout.bounds.united(text.bounds);
    // A margin, also for the lines' antialiased edges.
    layout.bounds = layout.bounds.adjusted(-line, -line, line, line);
    return layout;
}

} // namespace tarnel
