#include "picture/WheelPictureWriter.h"

#include "picture/WheelLayout.h"
#include "picture/WheelPainter.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace tarnel {

namespace {

// Screen pixels: an SVG viewer shows the picture as large as the PNG.
constexpr int SvgResolution = 96;

QSize pixelSize(const QRectF& bounds, qreal scale)
{
    return QSize(
        static_cast<int>(std::ceil(bounds.width() * scale)), static_cast<int>(std::ceil(bounds.height() * scale)));
}

} // namespace

void WheelPictureWriter::WritePng(const QuestionOverview& overview, const QString& file) const
{
    const WheelLayout layout = LayOutWheel(overview);
    const QRectF& bounds = layout.bounds;
    const qreal scale = std::min(1.0, maxPngSide_ / std::max(bounds.width(), bounds.height()));
    QImage image(pixelSize(bounds, scale).boundedTo(QSize(maxPngSide_, maxPngSide_)), QImage::Format_RGB32);
    if (image.isNull())
        throw CannotCreateFile(file, OsReasonText(ENOMEM));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(-bounds.topLeft());
        PaintWheel(painter, layout, bounds, WheelDetail::AllText);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw CannotCreateFile(file, QStringLiteral("Das Bild kann nicht als PNG gespeichert werden"));
    ReplaceFileContent(file, bytes);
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
    ReplaceFileContent(file, bytes);
}

} // namespace tarnel
