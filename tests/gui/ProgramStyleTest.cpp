// The program's style: the style's own icons, some read only when first drawn; sort
// marks that point up for ascending order.

#include "gui/ProgramStyle.h"

#include "ViewTestSupport.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionHeader>

#include <gtest/gtest.h>

#include <memory>

namespace tarnel::test {
namespace {

std::unique_ptr<QStyle> newBaseStyle()
{
    return std::unique_ptr<QStyle>(QStyleFactory::create(QApplication::style()->name()));
}

class StandardIconTest : public ::testing::TestWithParam<QStyle::StandardPixmap> { };

// Deferred or not, an icon measures and draws as the base style's, in every mode.
TEST_P(StandardIconTest, LooksAndMeasuresAsTheBaseStylesIcon)
{
    const std::unique_ptr<QStyle> reference = newBaseStyle();
    ASSERT_NE(reference, nullptr);
    const ProgramStyle style(newBaseStyle().release());
    const QIcon expected = reference->standardIcon(GetParam());
    const QIcon icon = style.standardIcon(GetParam());
    const QIcon copy = icon; // a copy answers the same

    EXPECT_EQ(copy.isNull(), expected.isNull());
    EXPECT_EQ(icon.name(), expected.name());
    for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected }) {
        EXPECT_EQ(icon.availableSizes(mode), expected.availableSizes(mode)) << mode;
        for (const int side : { 8, 16, 20, 32, 48 }) {
            const QSize size(side, side);
            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode)) << mode << " " << side;
            EXPECT_TRUE(icon.pixmap(size, mode).toImage() == expected.pixmap(size, mode).toImage())
                << mode << " " << side;
            EXPECT_TRUE(copy.pixmap(size, 2.0, mode).toImage() == expected.pixmap(size, 2.0, mode).toImage())
                << mode << " " << side << " at twice the pixels";
        }
    }
    for (const qreal scale : { 1.0, 2.0 }) {
        QImage drawn(80, 80, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::transparent);
        QImage drawnExpected = drawn;
        {
            QPainter painter(&drawn);
            icon.paint(&painter, QRect(3, 5, 30, 20));
            QPainter expectedPainter(&drawnExpected);
            expected.paint(&expectedPainter, QRect(3, 5, 30, 20));
        }
        EXPECT_TRUE(drawn == drawnExpected) << "drawn at " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(Icons, StandardIconTest,
    ::testing::Values(QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton, QStyle::SP_ArrowRight));

// An icon kept after its style is gone draws nothing rather than reading freed memory.
TEST(ProgramStyle, AnIconOutlivingItsStyleIsEmpty)
{
    QIcon icon;
    {
        const ProgramStyle style(newBaseStyle().release());
        icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    }
    EXPECT_TRUE(icon.pixmap(16, 16).isNull());
    EXPECT_TRUE(icon.availableSizes().isEmpty());
}

// Which way the arrow in the image points: up when its top row of drawn pixels is the
// narrowest, down when its bottom row is; none when nothing was drawn.
enum class Points { Nowhere, Up, Down };

Points ArrowIn(const QImage& image)
{
    std::vector<int> widths;
    for (int y = 0; y < image.height(); ++y) {
        int width = 0;
        for (int x = 0; x < image.width(); ++x)
            width += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        if (width > 0)
            widths.push_back(width);
    }
    if (widths.size() < 2 || widths.front() == widths.back())
        return Points::Nowhere;
    return widths.front() < widths.back() ? Points::Up : Points::Down;
}

class SortMarkTest : public ::testing::TestWithParam<QString> { };

// The header view asks for SortDown in ascending order; every style the platform offers
// then shows an arrow pointing up, as Explorer and Excel do.
TEST_P(SortMarkTest, AscendingPointsUpAndDescendingDown)
{
    const ProgramStyle style(QStyleFactory::create(GetParam()));
    for (const auto& [mark, expected] : { std::pair { QStyleOptionHeader::SortDown, Points::Up },
             std::pair { QStyleOptionHeader::SortUp, Points::Down } }) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QStyleOptionHeader option;
        option.rect = QRect(4, 4, 16, 16);
        option.sortIndicator = mark;
        option.palette = style.standardPalette();
        {
            QPainter painter(&image);
            style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &painter);
        }
        EXPECT_EQ(ArrowIn(image), expected) << static_cast<int>(mark);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, SortMarkTest, ::testing::ValuesIn(QStyleFactory::keys()));

} // namespace
} // namespace tarnel::test
