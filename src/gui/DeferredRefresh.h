#pragma once

#include <QObject>

#include <functional>

namespace tarnel {

class ControlModel;

// Redraws a control once when control returns to the event loop, however often its
// models changed meanwhile: a handler may change a list thousands of times, and the
// window does not repaint while it runs anyway.
class DeferredRefresh final : public QObject {
    Q_OBJECT
public:
    DeferredRefresh(std::function<void()> refresh, QObject* parent);

    void watch(const ControlModel& model);
    void schedule();
    // Runs a pending refresh now (or the first one, before the window is shown).
    void refreshNow();

private:
    std::function<void()> refresh_;
    bool pending_ = false;
};

} // namespace tarnel
