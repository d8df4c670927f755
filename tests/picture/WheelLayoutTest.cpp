#include "PictureTestSupport.h"
#include "support/SuggestionPhrases.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarnel::test {
namespace {

constexpr qreal Pi = std::numbers::pi;

QPolygonF outline(const WheelText& text)
{
    return text.frame.map(QPolygonF(text.box));
}

// The direction a text reads in, in the picture.
QPointF readingDirection(const WheelText& text)
{
    return text.frame.map(QPointF(1, 0)) - text.frame.map(QPointF(0, 0));
}

qreal distance(const QPointF& point)
{
    return std::hypot(point.x(), point.y());
}

QuestionOverview groupsOfCounts(const QList<int>& counts)
{
    QuestionOverview overview;
    overview.centre = QStringLiteral("kaffee");
    for (qsizetype g = 0; g < counts.size(); ++g) {
        OverviewGroup group { QStringLiteral("wort%1").arg(g), {} };
        for (int m = 0; m < counts[g]; ++m)
            group.members.append(QStringLiteral("wort%1 kaffee vorschlag nummer %2").arg(g).arg(m));
        overview.groups.append(group);
    }
    return overview;
}

struct Wheel {
    const char* name;
    QuestionOverview overview;
};

std::vector<Wheel> wheels()
{
    QList<int> manySmall(30, 1);
    manySmall.append(200);
    return {
        { "small", SmallOverview() },
        { "300 phrases", SuggestionPhrasesOverview(300) },
        { "2000 phrases", SuggestionPhrasesOverview(2000) },
        { "one group", groupsOfCounts({ 5 }) },
        { "thirty groups of one beside a large one", groupsOfCounts(manySmall) },
        { "one suggestion", groupsOfCounts({ 1 }) },
    };
}

// Texts that follow each other around the wheel keep clear of each other, the labels
// stay between the centre circle and the rim, and the suggestions outside the rim.
TEST(WheelLayout, NeighbouringTextsDoNotOverlap)
{
    for (const Wheel& wheel : wheels()) {
        SCOPED_TRACE(wheel.name);
        const WheelLayout layout = LayOutWheel(wheel.overview);
        ASSERT_EQ(layout.groups.size(), wheel.overview.groups.size());
        QList<QPolygonF> members;
        QList<QPolygonF> labels;
        for (const WheelGroup& group : layout.groups) {
            labels.append(outline(group.label));
            for (const QPointF& corner : labels.last()) {
                EXPECT_GT(distance(corner), layout.centreRadius);
                EXPECT_LT(distance(corner), group.rimRadius);
            }
            for (const WheelText& member : group.members) {
                members.append(outline(member));
                for (const QPointF& corner : members.last())
                    EXPECT_GE(distance(corner), group.rimRadius);
            }
        }
        for (const QList<QPolygonF>* ring : { &members, &labels }) {
            for (qsizetype i = 0; i + 1 < ring->size(); ++i)
                EXPECT_FALSE(ring->at(i).intersects(ring->at(i + 1))) << i;
            if (ring->size() > 2) {
                EXPECT_FALSE(ring->constLast().intersects(ring->constFirst()));
            }
        }
    }
}

// Every text reads left to right or downwards, never upside down, and lies along
// the ray from the middle through it.
TEST(WheelLayout, TextsReadOutwardAndNeverUpsideDown)
{
    const WheelLayout layout = LayOutWheel(SuggestionPhrasesOverview(300));
    int left = 0;
    for (const WheelGroup& group : layout.groups) {
        QList<WheelText> texts = group.members;
        texts.append(group.label);
        for (const WheelText& text : texts) {
            SCOPED_TRACE(text.text.toStdString());
            const QPointF direction = readingDirection(text);
            EXPECT_GE(direction.x(), -1e-9);
            const QPointF middle = text.frame.map(text.box.center());
            const qreal cross = direction.x() * middle.y() - direction.y() * middle.x();
            EXPECT_NEAR(cross / distance(middle), 0, 1e-6);
            left += middle.x() < 0 ? 1 : 0;
        }
    }
    EXPECT_GT(left, 50); // the left half was there to be checked
}

// The shares of the circle follow the counts; the smallest group still gets room for
// its label; the sectors follow each other clockwise from the top without overlapping.
TEST(WheelLayout, SectorsFollowTheCounts)
{
    const WheelLayout layout = LayOutWheel(groupsOfCounts({ 400, 100, 1, 50 }));
    const QList<WheelGroup>& groups = layout.groups;
    ASSERT_EQ(groups.size(), 4);
    EXPECT_NEAR(groups[0].spanAngle / groups[1].spanAngle, 4.0, 0.01);
    EXPECT_NEAR(groups[1].spanAngle / groups[3].spanAngle, 2.0, 0.01);
    // The group of one: more than its count's share, enough for its label's height.
    EXPECT_GT(groups[2].spanAngle, 5 * groups[0].spanAngle / 400);
    const QFontMetricsF label(layout.labelFont);
    EXPECT_GE(groups[2].spanAngle * distance(groups[2].innerSpoke.p2()), label.height());

    // Clockwise from the top, the gaps alike, the whole circle taken, also where many
    // small groups or a single suggestion leave room to spare.
    for (const QList<int>& counts : { QList<int> { 400, 100, 1, 50 }, QList<int>(60, 1), QList<int> { 1 } }) {
        SCOPED_TRACE(counts.size());
        const QList<WheelGroup> sectors = LayOutWheel(groupsOfCounts(counts)).groups;
        const qreal gap = 2 * (sectors[0].startAngle + Pi / 2);
        EXPECT_GT(gap, 0);
        EXPECT_LT(gap, 0.2);
        for (qsizetype g = 0; g + 1 < sectors.size(); ++g)
            EXPECT_NEAR(sectors[g].startAngle + sectors[g].spanAngle + gap, sectors[g + 1].startAngle, 1e-9);
        EXPECT_NEAR(sectors.last().startAngle + sectors.last().spanAngle + gap, sectors[0].startAngle + 2 * Pi, 1e-6);
    }
}

// The rim lies out so far that neighbouring suggestions are about a line apart.
TEST(WheelLayout, RimGrowsWithTheNumberOfSuggestions)
{
    qreal previous = 0;
    for (int count : { 300, 1000, 2000 }) {
        SCOPED_TRACE(count);
        const WheelLayout layout = LayOutWheel(SuggestionPhrasesOverview(count));
        const WheelGroup& largest = *std::max_element(layout.groups.begin(), layout.groups.end(),
            [](const WheelGroup& a, const WheelGroup& b) { return a.members.size() < b.members.size(); });
        const qreal arc = largest.rimRadius * largest.spanAngle / static_cast<qreal>(largest.members.size());
        EXPECT_GE(arc, layout.memberHeight);
        EXPECT_LE(arc, 1.3 * layout.memberHeight);
        EXPECT_GT(largest.rimRadius, previous * 1.5);
        previous = largest.rimRadius;
    }
}

// Neighbours never share a colour, also the last and the first; "Sonstige" alone is grey.
TEST(WheelLayout, NeighboursDifferInColour)
{
    for (int count = 1; count <= 25; ++count) {
        SCOPED_TRACE(count);
        QuestionOverview overview = groupsOfCounts(QList<int>(count, 2));
        overview.groups.last().word = OtherGroupName;
        const WheelLayout layout = LayOutWheel(overview);
        const QColor grey = layout.groups.last().colour;
        EXPECT_EQ(grey.red(), grey.green());
        EXPECT_EQ(grey.green(), grey.blue());
        for (qsizetype g = 0; g + 1 < layout.groups.size(); ++g) {
            EXPECT_NE(layout.groups[g].colour, grey) << g;
            EXPECT_NE(layout.groups[g].colour, layout.groups[g + 1].colour) << g;
        }
        QuestionOverview noOther = groupsOfCounts(QList<int>(count, 2));
        const WheelLayout full = LayOutWheel(noOther);
        if (count > 1) {
            EXPECT_NE(full.groups.last().colour, full.groups.first().colour);
        }
    }
}

// A suggestion too long for a line is cut with "…"; a tab shows as a blank, another
// control character, which no picture format holds as text, as a replacement mark; the
// centre text wraps.
TEST(WheelLayout, LongTextsAreCutAndControlCharactersReplaced)
{
    QuestionOverview overview;
    overview.centre = QStringLiteral("kaffee mit hafermilch ohne zucker");
    const QString longSuggestion = QStringLiteral("kaffee ") + QString(400, u'x');
    overview.groups = { { QStringLiteral("wie"), { longSuggestion, QStringLiteral("wie\tkaffee\x01") } } };
    const WheelLayout layout = LayOutWheel(overview);
    const QList<WheelText>& members = layout.groups[0].members;
    EXPECT_TRUE(members[0].text.endsWith(u'…'));
    EXPECT_TRUE(longSuggestion.startsWith(members[0].text.chopped(1)));
    EXPECT_LE(members[0].box.width(), 40 * layout.memberHeight);
    EXPECT_EQ(members[1].text, QStringLiteral("wie kaffee\uFFFD"));

    ASSERT_GE(layout.centreLines.size(), 2);
    QStringList words;
    for (const WheelText& line : layout.centreLines) {
        words.append(line.text);
        for (const QPointF& corner : { line.bounds.topLeft(), line.bounds.bottomRight() })
            EXPECT_LT(distance(corner), layout.centreRadius);
    }
    EXPECT_EQ(words.join(u' '), overview.centre);
}

// What a text shows for each character that cannot stand in a line of text or in XML:
// the same in every text of the wheel, so the window, the PNG and the SVG agree.
TEST(WheelLayout, CharactersWithoutAGlyphShowAsBlankOrReplacementMark)
{
    const QString mark(QChar::ReplacementCharacter);
    const struct {
        const char* name;
        QString given;
        QString shown;
    } cases[] = {
        { "tab", QStringLiteral("a\tb"), QStringLiteral("a b") },
        { "line feed", QStringLiteral("a\nb"), QStringLiteral("a b") },
        { "carriage return and line feed", QStringLiteral("a\r\nb"), QStringLiteral("a  b") },
        { "NUL", QStringLiteral("a") + QChar(0) + u'b', QStringLiteral("a") + mark + u'b' },
        { "control characters", QString(QChar(0x01)) + u'a' + QChar(0x1F) + QChar(0x7F), mark + u'a' + mark + mark },
        { "noncharacters U+FFFE and U+FFFF", QStringLiteral("a\uFFFE\uFFFF"), QStringLiteral("a") + mark + mark },
        { "lone high surrogate", QStringLiteral("a") + QChar(0xD83D) + u'b', QStringLiteral("a") + mark + u'b' },
        { "lone low surrogate at the end", QStringLiteral("a") + QChar(0xDE00), QStringLiteral("a") + mark },
        { "surrogates in the wrong order", QString(QChar(0xDE00)) + QChar(0xD83D), mark + mark },
        { "valid pair", QStringLiteral("a😀b"), QStringLiteral("a😀b") },
        { "what XML holds", QStringLiteral("ä € \u0085 \uFFFD"), QStringLiteral("ä € \u0085 \uFFFD") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuestionOverview overview;
        overview.centre = c.given;
        overview.groups = { { c.given, { c.given } } };
        const WheelLayout layout = LayOutWheel(overview);
        EXPECT_EQ(layout.groups[0].members[0].text, c.shown);
        EXPECT_EQ(layout.groups[0].label.text, c.shown + QStringLiteral(" (1)"));
        ASSERT_EQ(layout.centreLines.size(), 1);
        EXPECT_EQ(layout.centreLines[0].text, c.shown);
    }
}

} // namespace
} // namespace tarnel::test
