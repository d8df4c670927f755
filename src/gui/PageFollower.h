#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tarnel {

class ControlModel;
class DeferredRefresh;

// Keeps a page that shows something made from the lists up to date: its refresh runs
// once control returns to the event loop when the page comes into view (or is built in
// view), and while it is in view whenever a followed model changes. Out of view a list
// may change thousands of times (a harvest); the page catches up when it is shown.
class PageFollower final : public QObject {
    Q_OBJECT
public:
    PageFollower(QWidget& page, std::function<void()> refresh);

    // Refreshes the page when the model changes while the page is in view.
    void follow(const ControlModel& model);
    // Refreshes the page soon when it is in view (a watched file changed, say).
    void schedule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& page_;
    DeferredRefresh* refresh_;
};

} // namespace tarnel
