/*
 * Shows a wheel picture inside a scroll area, with zooming, dragging and scrolling. The view is
 * described by mode_, zoom_ and centre_, the picture point in the middle of the viewport. Actions
 * change these and call apply(), which derives the widget's size and the scroll bars from them;
 * scrolling and dragging go the other way, with takeScroll() reading centre_ back from the bars.
 * In the start and fitted modes apply() works out zoom and centre anew, while Mode::Free keeps the
 * user's.
 */
#include "gui/WheelView.h"

#include "picture/WheelPainter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarnel {

namespace {

// A mouse wheel's notch.
constexpr qreal NotchDelta = 120;

} // namespace

WheelView::WheelView(QScrollArea& area)
    : area_(area)
{
    // Qt then no longer clears the background, so paintEvent() has to fill its whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    area_.setWidgetResizable(false);
    area_.setWidget(this);
    area_.viewport()->installEventFilter(this);
    for (QScrollBar* bar : { area_.horizontalScrollBar(), area_.verticalScrollBar() }) {
        // A scroll by the user leaves the start view; one that follows a new size does not.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { mode_ = Mode::Free; });
        connect(bar, &QAbstractSlider::valueChanged, this, &WheelView::takeScroll);
        connect(bar, &QAbstractSlider::rangeChanged, this, &WheelView::apply);
    }
    setOverview({});
}

void WheelView::setOverview(const QuestionOverview& overview)
{
    layout_ = LayOutWheel(overview);
    mode_ = Mode::Start;
    apply();
}

QPointF WheelView::pictureOrigin() const
{
    // A wheel smaller than the view sits in its middle.
    const QSizeF scaled = layout_.bounds.size() * zoom_;
    // A 1000 x 600 picture at zoom 0.5 in an 800 x 700 widget takes 500 x 300 and starts at (150,
    // 200).
    return QPointF(std::max(0.0, (width() - scaled.width()) / 2), std::max(0.0, (height() - scaled.height()) / 2));
}

QPointF WheelView::toPicture(const QPointF& widgetPoint) const
{
    return (widgetPoint - pictureOrigin()) / zoom_ + layout_.bounds.topLeft();
}

QPointF WheelView::toWidget(const QPointF& picturePoint) const
{
    return pictureOrigin() + (picturePoint - layout_.bounds.topLeft()) * zoom_;
}

QPointF WheelView::viewportCentre() const
{
    const QSize room = area_.viewport()->size();
    return QPointF(room.width() / 2.0, room.height() / 2.0);
}

QPointF WheelView::scrollOffset() const
{
    return QPointF(area_.horizontalScrollBar()->value(), area_.verticalScrollBar()->value());
}

qreal WheelView::fitZoom() const
{
    // A pixel to spare, so that rounding never brings up the scroll bars.
    const QSize room = area_.viewport()->size() - QSize(1, 1);
    const QSizeF size = layout_.bounds.size();
    // The tighter side decides: room of 800 x 600 for a picture of 1600 x 1000 gives min(0.5, 0.6)
    // = 0.5.
    return std::clamp(std::min(room.width() / size.width(), room.height() / size.height()), 0.001, MaxZoom);
}

qreal WheelView::minZoom() const
{
    // A wheel too large to fit at MinZoom lowers the limit, so that zooming out can still reach
    // the whole picture.
    return std::min(MinZoom, fitZoom());
}

void WheelView::zoomBy(qreal factor)
{
    zoomBy(factor, viewportCentre());
}

void WheelView::zoomBy(qreal factor, const QPointF& viewportPoint)
{
    // The picture's point under viewportPoint stays there.
    const QPointF anchor = toPicture(viewportPoint + scrollOffset());
    mode_ = Mode::Free;
    zoom_ = std::clamp(zoom_ * factor, minZoom(), MaxZoom);
    // With the viewport's centre at x = 400, the pointer at 300 and a new zoom of 2, the centre
    // lies 50 picture units right of the anchor.
    centre_ = anchor + (viewportCentre() - viewportPoint) / zoom_;
    apply();
}

void WheelView::fit()
{
    mode_ = Mode::Fitted;
    apply();
}

void WheelView::showPlace(const QPointF& picturePoint)
{
    mode_ = Mode::Free;
    // Enlarges a small view to natural size but never shrinks it: 0.4 becomes 1, 2 stays 2.
    zoom_ = std::max(zoom_, 1.0);
    centre_ = picturePoint;
    apply();
}

void WheelView::apply()
{
    // Resizing and moving the bars below send signals that lead back here and to takeScroll(); the
    // flag stops both, so centre_ keeps the wanted point even where a bar cannot reach it.
    if (applying_)
        return;
    applying_ = true;
    if (mode_ != Mode::Free) {
        const qreal fit = fitZoom();
        // The start shows a small wheel at its own size rather than enlarged.
        zoom_ = mode_ == Mode::Fitted ? fit : std::min(fit, 1.0);
        centre_ = layout_.bounds.center();
    }
    const QSize room = area_.viewport()->size();
    const QSizeF scaled = layout_.bounds.size() * zoom_;
    // At least as large as the viewport, which gives a small wheel room to be centred. The resize
    // must precede toWidget(), which depends on the widget's size.
    resize(std::max(static_cast<int>(std::ceil(scaled.width())), room.width()),
        std::max(static_cast<int>(std::ceil(scaled.height())), room.height()));
    const QPointF scroll = toWidget(centre_) - viewportCentre();
    area_.horizontalScrollBar()->setValue(static_cast<int>(std::lround(scroll.x())));
    area_.verticalScrollBar()->setValue(static_cast<int>(std::lround(scroll.y())));
    applying_ = false;
    update();
}

void WheelView::takeScroll()
{
    if (applying_ || mode_ != Mode::Free)
        return;
    centre_ = toPicture(scrollOffset() + viewportCentre());
}

bool WheelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_.viewport() && event->type() == QEvent::Resize)
        apply();
    return QWidget::eventFilter(watched, event);
}

void WheelView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    const QPointF origin = pictureOrigin();
    // Together the three steps do what toWidget() does: subtract the bounds' corner, scale, then
    // add the origin.
    painter.translate(origin);
    painter.scale(zoom_, zoom_);
    painter.translate(-layout_.bounds.topLeft());
    // QRect's bottomRight() lies one pixel inside the edge: for x from 0 with width 100 it is 99,
    // hence the added point.
    const QRectF visible(toPicture(event->rect().topLeft()), toPicture(event->rect().bottomRight() + QPoint(1, 1)));
    PaintWheel(painter, layout_, visible);
}

void WheelView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // The scroll area scrolls.
        event->ignore();
        return;
    }
    // Finer devices send parts of a notch: 60 makes 0.5, and two such events multiply up to one
    // full ZoomStep.
    const qreal notches = event->angleDelta().y() / NotchDelta;
    if (notches != 0)
        zoomBy(std::pow(ZoomStep, notches), mapTo(area_.viewport(), event->position()));
    event->accept();
}

void WheelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The wheel is dragged with the mouse, as in a map.
    dragging_ = true;
    // Global, because the widget itself moves under the pointer as it scrolls. Each move is
    // reckoned from this start, so rounding does not add up.
    dragStart_ = event->globalPosition();
    dragScroll_ = scrollOffset();
    setCursor(Qt::ClosedHandCursor);
}

void WheelView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    // Must be set before the bars move, or takeScroll() would ignore the drag and the next apply()
    // would jump back.
    mode_ = Mode::Free;
    const QPointF scroll = dragScroll_ - (event->globalPosition() - dragStart_);
    area_.horizontalScrollBar()->setValue(static_cast<int>(std::lround(scroll.x())));
    area_.verticalScrollBar()->setValue(static_cast<int>(std::lround(scroll.y())));
}

void WheelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }
}

} // namespace tarnel
