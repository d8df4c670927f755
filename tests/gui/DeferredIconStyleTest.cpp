// The program's style: the style's own icons, some read only when first drawn.

#include "gui/DeferredIconStyle.h"

#include "ViewTestSupport.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace tarnel::test {
namespace {

// Creates a fresh instance of the style the application runs with, found by its name, so a
// QApplication must already exist. The factory returns null for a name it does not know. The
// caller owns the result.
std::unique_ptr<QStyle> newBaseStyle()
{
    return std::unique_ptr<QStyle>(QStyleFactory::create(QApplication::style()->name()));
}

class StandardIconTest : public ::testing::TestWithParam<QStyle::StandardPixmap> { };

// Deferred or not, an icon measures and draws as the base style's, in every mode.
TEST_P(StandardIconTest, LooksAndMeasuresAsTheBaseStylesIcon)
{
    // The reference is an instance of its own and not the one handed to DeferredIconStyle, so both
    // sides produce their icons independently.
    const std::unique_ptr<QStyle> reference = newBaseStyle();
    ASSERT_NE(reference, nullptr);
    const DeferredIconStyle style(newBaseStyle().release());
    const QIcon expected = reference->standardIcon(GetParam());
    const QIcon icon = style.standardIcon(GetParam());
    const QIcon copy = icon; // a copy answers the same

    // Asked before anything has been drawn, so a deferred icon has to give the right answer
    // without the help of an earlier drawing. The same goes for the name and the first sizes
    // below.
    EXPECT_EQ(copy.isNull(), expected.isNull());
    EXPECT_EQ(icon.name(), expected.name());
    for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected }) {
        EXPECT_EQ(icon.availableSizes(mode), expected.availableSizes(mode)) << mode;
        for (const int side : { 8, 16, 20, 32, 48 }) {
            const QSize size(side, side);
            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode)) << mode << " " << side;
            // Compared as images because QPixmap has no comparison operator; QImage compares the
            // pixels.
            EXPECT_TRUE(icon.pixmap(size, mode).toImage() == expected.pixmap(size, mode).toImage())
                << mode << " " << side;
            EXPECT_TRUE(copy.pixmap(size, 2.0, mode).toImage() == expected.pixmap(size, 2.0, mode).toImage())
                << mode << " " << side << " at twice the pixels";
        }
    }
    for (const qreal scale : { 1.0, 2.0 }) {
        // At scale 2 the 80 pixels are 40 logical units. The target rectangle ends at 3 + 30 = 33
        // and 5 + 20 = 25, so it fits at both scales and nothing is cut off.
        QImage drawn(80, 80, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(scale);
        drawn.fill(Qt::transparent);
        // Copied only after the fill and the pixel ratio are set. A new QImage has uninitialised
        // pixels, and both images must start out equal for the comparison to mean anything.
        QImage drawnExpected = drawn;
        {
            // The painters live in a block of their own, so both have finished with their images
            // before these are compared.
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
TEST(DeferredIconStyle, AnIconOutlivingItsStyleIsEmpty)
{
    // Declared outside the block so that it outlives the style. Nothing is drawn inside the block,
    // so the first drawing comes only after the style has been destroyed.
    QIcon icon;
    {
        const DeferredIconStyle style(newBaseStyle().release());
        icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    }
    EXPECT_TRUE(icon.pixmap(16, 16).isNull());
    EXPECT_TRUE(icon.availableSizes().isEmpty());
}

} // namespace
} // namespace tarnel::test
