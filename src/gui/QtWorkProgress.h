#pragma once

#include "controls/WorkProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace tarnel {

// Keeps the main window alive while a harvest runs on the one thread. Each step and
// each wait on the network lets the event loop run: at first only the window's own
// work (repaints, deferred refreshes), while clicks and keys wait until the harvest
// ends; after DialogDelayMs a window-modal progress dialog with "Abbrechen" comes up,
// which blocks the window's input, and everything else is handled. A cancel makes the
// next step and the running wait return false.
class QtWorkProgress final : public QObject, public WorkProgress {
    Q_OBJECT
public:
    // Short harvests finish before this and look as they always did.
    static constexpr int DialogDelayMs = 500;
    // The dialog's width, kept while its text changes so that "Abbrechen" stays where it
    // is; a keyword too long for it is shortened in its middle.
    static constexpr int DialogWidth = 520;

    QtWorkProgress() = default;
    ~QtWorkProgress() override;

    // The window to keep alive and to put the dialog over.
    void setWindow(QWidget* window);

    void begin(int total) override;
    bool step(int index, const QString& keyword, int found) override;
    void failed(int failures) override;
    bool keepAlive() override;
    void note(const QString& text) override;
    void end() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keepWindowAlive();
    void showDialog();
    // Shows labelText() in the dialog, its keyword shortened to the label's width.
    void showLabel();
    QString labelText(const QString& keyword) const;

    QPointer<QWidget> window_;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer started_;
    bool running_ = false;
    bool cancelled_ = false;
    bool closeWanted_ = false;
    int total_ = 0;
    int index_ = 0;
    int found_ = 0;
    // The requests of this run that failed so far, shown beside found_ once above 0.
    int failed_ = 0;
    QString keyword_;
    // A line under the step while the run waits on purpose (a countdown); empty: none.
    QString note_;
};

} // namespace tarnel
