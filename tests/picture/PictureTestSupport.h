#pragma once

#include "overview/QuestionOverview.h"
#include "picture/WheelLayout.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTransform>

namespace tarnel::test {

// A small overview with a group on either half of the wheel, a group of one, "Sonstige"
// and suggestions with the characters markup must escape.
QuestionOverview SmallOverview();

// The texts of an SVG document's text elements, in document order; fails the test when
// the document is not well-formed.
QStringList SvgTexts(const QByteArray& svg);

// Puts the picture's `point` at the device's `device` pixel, at `zoom`.
QTransform ViewTransform(const QPointF& point, const QPointF& device, qreal zoom);

// A folder under the test's working directory for files worth looking at afterwards.
QString ArtifactPath(const QString& fileName);

} // namespace tarnel::test
