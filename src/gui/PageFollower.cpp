#include "gui/PageFollower.h"

#include "controls/ControlModel.h"
#include "gui/DeferredRefresh.h"

#include <QEvent>
#include <QWidget>

namespace tarnel {

PageFollower::PageFollower(QWidget& page, std::function<void()> refresh)
    : QObject(&page)
    , page_(page)
    , refresh_(new DeferredRefresh(std::move(refresh), this))
{
    page_.installEventFilter(this);
    // A page built as it comes into view gets no Show event of its own any more.
    schedule();
}

void PageFollower::follow(const ControlModel& model)
{
    connect(&model, &ControlModel::changed, this, &PageFollower::schedule);
}

void PageFollower::schedule()
{
    if (page_.isVisible())
        refresh_->schedule();
}

bool PageFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &page_ && event->type() == QEvent::Show)
        refresh_->schedule();
    return QObject::eventFilter(watched, event);
}

} // namespace tarnel
