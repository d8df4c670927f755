/*
 * Merges a burst of model changes into one callback run: the first change sets a flag and queues
 * the call, further ones return early.
 */
#include "gui/DeferredRefresh.h"

#include "controls/ControlModel.h"

namespace tarnel {

DeferredRefresh::DeferredRefresh(std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh))
{
}

void DeferredRefresh::watch(const ControlModel& model)
{
    connect(&model, &ControlModel::changed, this, &DeferredRefresh::schedule);
}

void DeferredRefresh::schedule()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refreshNow may have cleared the flag already.
            if (pending_)
                refreshNow();
        },
        Qt::QueuedConnection);
}

void DeferredRefresh::refreshNow()
{
    // Cleared first, so a change made during the callback queues another run.
    pending_ = false;
    refresh_();
}

} // namespace tarnel
