#include "picture/WheelPictureWriter.h"

#include "picture/PngEncoder.h"
#include "picture/WheelLayout.h"
#include "picture/WheelPainter.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace tarnel {

namespace {

// Screen pixels: an SVG viewer shows the picture as large as the PNG.
constexpr int SvgResolution = 96;
// The PNG is painted in bands of this many rows, each painted with what reaches this
// many pixels into it from above or below.
constexpr int BandRows = 256;
constexpr qreal BandOverlap = 8;

QSize pixelSize(const QRectF& bounds, qreal scale)
{
    return QSize(
        static_cast<int>(std::ceil(bounds.width() * scale)), static_cast<int>(std::ceil(bounds.height() * scale)));
}

// The SVG with "sans-serif" behind every font family it names: most viewers know no
// face of the desktop's name for its font (often the alias "Sans Serif"), and then still
// draw the texts in a face of the same kind rather than in their own default serif.
QByteArray withGenericFamily(const QByteArray& svg)
{
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]+)\""));
    return QString::fromUtf8(svg).replace(family, QStringLiteral("font-family=\"\\1, sans-serif\"")).toUtf8();
}

} // namespace

void WheelPictureWriter::WritePng(const QuestionOverview& overview, const QString& file) const
{
    const WheelLayout layout = LayOutWheel(overview);
    const QRectF& bounds = layout.bounds;
    const qreal scale = std::min(1.0, maxPngSide_ / std::max(bounds.width(), bounds.height()));
    const QSize size = pixelSize(bounds, scale).boundedTo(QSize(maxPngSide_, maxPngSide_));
    // The picture is painted and written a band of rows at a time: one image of the
    // whole would take a quarter of a gigabyte, and only filling it takes seconds.
    QImage band(size.width(), std::min(size.height(), BandRows), QImage::Format_RGB32);
    if (band.isNull())
        throw CannotCreateFile(file, OsReasonText(ENOMEM));
    PngEncoder png(size, file);
    const QTransform toPixels
        = QTransform::fromTranslate(-bounds.left(), -bounds.top()) * QTransform::fromScale(scale, scale);
    const QTransform toPicture = toPixels.inverted();
    for (int top = 0; top < size.height(); top += band.height()) {
        band.fill(Qt::white);
        {
            QPainter painter(&band);
            painter.setTransform(toPixels * QTransform::fromTranslate(0, -top));
            // A text's ink may stand out a little beyond the box it was measured in.
            const QRectF rows(0, top - BandOverlap, size.width(), band.height() + 2 * BandOverlap);
            PaintWheel(painter, layout, toPicture.mapRect(rows), WheelDetail::AllText);
        }
        png.addRows(band, std::min(band.height(), size.height() - top));
    }
    ReplaceFileContent(file, png.finish());
}

void WheelPictureWriter::WriteSvg(const QuestionOverview& overview, const QString& file) const
{
    const WheelLayout layout = LayOutWheel(overview);
    const QRectF& bounds = layout.bounds;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setTitle(QStringLiteral("Übersicht"));
    generator.setResolution(SvgResolution);
    const QSize size = pixelSize(bounds, 1);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter;
    if (!painter.begin(&generator))
        throw CannotCreateFile(file, QStringLiteral("Die Vektorgrafik kann nicht erzeugt werden"));
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.translate(-bounds.topLeft());
    PaintWheel(painter, layout, bounds, WheelDetail::AllText);
    painter.end();
    ReplaceFileContent(file, withGenericFamily(bytes));
}

} // namespace tarnel
