#include "PictureTestSupport.h"
#include "picture/WheelPainter.h"
#include "support/SuggestionPhrases.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

QImage blank(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage paintedAt(const WheelLayout& layout, const QTransform& transform, const QSize& size, const QRectF& visible,
    WheelDetail detail = WheelDetail::BySize)
{
    QImage image = blank(size);
    QPainter painter(&image);
    painter.setTransform(transform);
    PaintWheel(painter, layout, visible, detail);
    return image;
}

// Nothing is drawn outside the layout's bounding rectangle, at zoom 1 with every text
// and zoomed out with lines for the texts.
TEST(WheelPaint, NothingOutsideTheBounds)
{
    QuestionOverview longOne;
    longOne.centre = QStringLiteral("kaffee");
    longOne.groups = { { QStringLiteral("wie"), { QStringLiteral("wie ") + QString(300, u'W') } },
        { OtherGroupName, { QStringLiteral("kaffee") } } };
    const struct {
        const char* name;
        QuestionOverview overview;
    } cases[] = {
        { "empty", QuestionOverview {} },
        { "small", SmallOverview() },
        { "60 phrases", SuggestionPhrasesOverview(60) },
        { "a very long suggestion", longOne },
    };
    constexpr int Margin = 40;
    for (const auto& c : cases) {
        const WheelLayout layout = LayOutWheel(c.overview);
        for (const qreal zoom : { 1.0, 0.15 }) {
            for (const WheelDetail detail : { WheelDetail::BySize, WheelDetail::AllText }) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom)
                    + (detail == WheelDetail::AllText ? " with all text" : ""));
                const QSizeF inside = layout.bounds.size() * zoom;
                const QSize size = inside.toSize() + QSize(2 * Margin + 2, 2 * Margin + 2);
                const QImage image = paintedAt(layout, ViewTransform(layout.bounds.topLeft(), { Margin, Margin }, zoom),
                    size, layout.bounds, detail);
                const QRect allowed = QRectF(QPointF(Margin, Margin), inside).toAlignedRect();
                int drawn = 0;
                int outside = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) != 0)
                            (allowed.contains(x, y) ? drawn : outside) += 1;
                EXPECT_GT(drawn, 0);
                EXPECT_EQ(outside, 0);
            }
        }
    }
}

// Leaving out what lies outside the visible rectangle changes no pixel inside it: a
// window of the view looks the same as the same window of the whole wheel.
TEST(WheelPaint, OnlyTheVisiblePartIsDrawnAndItIsDrawnWhole)
{
    const WheelLayout layout = LayOutWheel(SuggestionPhrasesOverview(300));
    const QSize window(320, 240);
    const QPointF middle(window.width() / 2.0, window.height() / 2.0);
    const WheelGroup& first = layout.groups.first();
    const WheelGroup& last = layout.groups.last();
    const struct {
        const char* name;
        QPointF point;
        qreal zoom;
    } views[] = {
        { "the middle at zoom 1", { 0, 0 }, 1 },
        { "the first group's suggestions at zoom 1", first.members[first.members.size() / 2].bounds.center(), 1 },
        { "the last group's suggestions at zoom 1", last.members.first().bounds.center(), 1 },
        { "a label at zoom 2", last.label.bounds.center(), 2 },
        { "the rim zoomed out, lines for texts", first.members.first().bounds.topLeft(), 0.12 },
        { "the whole wheel", layout.bounds.center(), 0.1 },
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        const QTransform transform = ViewTransform(view.point, middle, view.zoom);
        const QRectF visible = transform.inverted().mapRect(QRectF(QPointF(0, 0), window));
        const QImage whole = paintedAt(layout, transform, window, layout.bounds);
        const QImage part = paintedAt(layout, transform, window, visible);
        EXPECT_EQ(part, whole);
        EXPECT_NE(whole, blank(window));
    }
}

// Zoomed out, the suggestions become lines and the picture still shows each group's
// colour; a picture file draws every text whatever its size.
TEST(WheelPaint, TinyTextBecomesLinesUnlessEveryTextIsWanted)
{
    const WheelLayout layout = LayOutWheel(SuggestionPhrasesOverview(300));
    const qreal zoom = 0.1;
    const QSize size = (layout.bounds.size() * zoom).toSize() + QSize(2, 2);
    const QTransform transform = ViewTransform(layout.bounds.topLeft(), { 1, 1 }, zoom);
    const QImage sketched = paintedAt(layout, transform, size, layout.bounds, WheelDetail::BySize);
    const QImage written = paintedAt(layout, transform, size, layout.bounds, WheelDetail::AllText);
    EXPECT_NE(sketched, written);
    // Where a suggestion's line runs, the sketch is in the group's colour.
    const WheelText& member = layout.groups.first().members.first();
    const QPointF along = transform.map(member.frame.map(member.box.center()));
    const QRgb pixel = sketched.pixel(along.toPoint());
    const QColor colour = layout.groups.first().colour;
    EXPECT_GT(qAlpha(pixel), 0);
    EXPECT_NEAR(qBlue(pixel) * 255.0 / qAlpha(pixel), colour.blue(), 40);
    EXPECT_NEAR(qRed(pixel) * 255.0 / qAlpha(pixel), colour.red(), 40);
}

} // namespace
} // namespace tarnel::test
