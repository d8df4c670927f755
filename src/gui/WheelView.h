#pragma once

#include "overview/QuestionOverview.h"
#include "picture/WheelLayout.h"

#include <QPointF>
#include <QWidget>

class QScrollArea;

namespace tarnel {

// The overview's wheel in a scroll area, at a zoom of its own. The wheel is laid out
// once per overview; a paint draws only what the scroll area shows.
//
// Until the user zooms or scrolls, the view shows the wheel's start: the whole wheel,
// fitted anew to the room it gets, though a small one no larger than its own size.
// "Einpassen" keeps the whole wheel in view however the room changes, enlarged too.
class WheelView final : public QWidget {
    Q_OBJECT
public:
    // One step of "+" or "−", and the zoom's limits (the smallest may be less, when the
    // whole wheel needs less to fit).
    static constexpr qreal ZoomStep = 1.25;
    static constexpr qreal MinZoom = 0.1;
    static constexpr qreal MaxZoom = 8;

    // Becomes the scroll area's widget.
    explicit WheelView(QScrollArea& area);

    // Lays out the wheel of the overview and shows its start.
    void setOverview(const QuestionOverview& overview);
    const WheelLayout& wheel() const { return layout_; }

    qreal zoom() const { return zoom_; }
    // Zooms about the middle of the view, or about a point of the scroll area's viewport.
    void zoomBy(qreal factor);
    void zoomBy(qreal factor, const QPointF& viewportPoint);
    // The whole wheel in view, and kept so while the room changes.
    void fit();
    // Brings a place of the picture to the middle of the view, at a zoom its text can be
    // read at.
    void showPlace(const QPointF& picturePoint);

    // Between the widget's coordinates and the picture's.
    QPointF toPicture(const QPointF& widgetPoint) const;
    QPointF toWidget(const QPointF& picturePoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Start, Fitted, Free };

    qreal fitZoom() const;
    qreal minZoom() const;
    // Sizes the widget for the zoom and scrolls so that centre_ is in the middle.
    void apply();
    void takeScroll();
    QPointF viewportCentre() const;
    QPointF scrollOffset() const;
    QPointF pictureOrigin() const;

    QScrollArea& area_;
    WheelLayout layout_;
    Mode mode_ = Mode::Start;
    qreal zoom_ = 1;
    // The picture's point in the middle of the view.
    QPointF centre_;
    bool applying_ = false;
    // Where a drag with the mouse started, in global coordinates, and the scroll then.
    QPointF dragStart_;
    QPointF dragScroll_;
    bool dragging_ = false;
};

} // namespace tarnel
