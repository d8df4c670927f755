#include "picture/PngEncoder.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tarnel::test {
namespace {

// A picture of random colours with white rows and runs, as a wheel has them.
QImage Sample(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = y % 3 == 0 || x % 5 == 0 ? qRgb(255, 255, 255) : (random.generate() | 0xff000000u);
    }
    return image;
}

// The file the toolkit reads back is the picture, pixel for pixel, however the rows
// came in.
TEST(PngEncoder, ReadsBackAsThePictureItWasGiven)
{
    const struct {
        QSize size;
        int band; // rows given at a time
    } cases[] = {
        { { 1, 1 }, 1 }, { { 3, 2 }, 2 }, { { 7, 5 }, 2 }, // the last band only partly used
        { { 257, 300 }, 64 }, { { 1000, 700 }, 700 }, // more than one IDAT chunk
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        const QImage picture = Sample(c.size, static_cast<quint32>(c.size.width() * 31 + c.band));
        PngEncoder png(c.size, QStringLiteral("bild.png"));
        for (int top = 0; top < c.size.height(); top += c.band) {
            QImage band(c.size.width(), c.band, QImage::Format_RGB32);
            band.fill(Qt::black);
            const int rows = std::min(c.band, c.size.height() - top);
            for (int y = 0; y < rows; ++y)
                std::memcpy(band.scanLine(y), picture.constScanLine(top + y), picture.bytesPerLine());
            png.addRows(band, rows);
        }
        const QByteArray file = png.finish();
        ASSERT_TRUE(file.startsWith("\x89PNG\r\n\x1a\n"));
        QImage read;
        ASSERT_TRUE(read.loadFromData(file, "PNG"));
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture);
    }
}

} // namespace
} // namespace tarnel::test
