#include "gui/QtWorkProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

namespace tarnel {

QtWorkProgress::~QtWorkProgress()
{
    delete dialog_.data();
}

void QtWorkProgress::setWindow(QWidget* window)
{
    window_ = window;
}

void QtWorkProgress::begin(int total)
{
    running_ = true;
    cancelled_ = false;
    closeWanted_ = false;
    total_ = total;
    index_ = 0;
    found_ = 0;
    failed_ = 0;
    keyword_.clear();
    note_.clear();
    started_.start();
    if (window_)
        window_->installEventFilter(this);
}

bool QtWorkProgress::step(int index, const QString& keyword, int found)
{
    index_ = index;
    keyword_ = keyword;
    found_ = found;
    // A modal dialog's setValue runs the event loop itself, so not after a cancel.
    if (dialog_ && !cancelled_) {
        showLabel();
        dialog_->setValue(index);
    }
    return keepWindowAlive();
}

void QtWorkProgress::failed(int failures)
{
    failed_ = failures;
    if (dialog_ && !cancelled_)
        showLabel();
}

void QtWorkProgress::note(const QString& text)
{
    if (note_ == text)
        return;
    note_ = text;
    if (dialog_ && !cancelled_)
        showLabel();
}

bool QtWorkProgress::keepAlive()
{
    return keepWindowAlive();
}

void QtWorkProgress::end()
{
    running_ = false;
    delete dialog_.data();
    if (window_) {
        window_->removeEventFilter(this);
        // The close the user asked for during the harvest comes now, as it would have
        // after a handler that kept the loop waiting.
        if (closeWanted_)
            QMetaObject::invokeMethod(window_.data(), &QWidget::close, Qt::QueuedConnection);
    }
    closeWanted_ = false;
}

bool QtWorkProgress::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the window in the middle of a harvest would leave it running unseen.
    if (running_ && watched == window_ && event->type() == QEvent::Close) {
        closeWanted_ = true;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool QtWorkProgress::keepWindowAlive()
{
    // Outside a harvest (a single feed refresh) the work keeps the loop waiting.
    if (!running_)
        return true;
    // After a cancel the harvest only finishes (the answers already asked for may still
    // come); the window keeps painting but stays closed to input.
    if (cancelled_) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return false;
    }
    if (!dialog_ && window_ && started_.elapsed() > DialogDelayMs)
        showDialog();
    // Until the dialog blocks the window, clicks and keys wait for the harvest's end.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !cancelled_;
}

void QtWorkProgress::showDialog()
{
    auto* dialog = new QProgressDialog(labelText(keyword_), QStringLiteral("Abbrechen"), 0, total_, window_);
    dialog->setObjectName(QStringLiteral("WorkProgressDialog"));
    dialog->setWindowTitle(window_->windowTitle());
    dialog->setWindowModality(Qt::WindowModal);
    // It closes only when the harvest ends, not when the bar is full or cancelled.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setValue(index_);
    connect(dialog, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    dialog->setFixedWidth(std::max(DialogWidth, dialog->minimumSizeHint().width()));
    dialog_ = dialog;
    dialog->show();
    // Shown, the label has the width the text must fit.
    showLabel();
}

void QtWorkProgress::showLabel()
{
    QString text = labelText(keyword_);
    const auto* label = dialog_->findChild<QLabel*>();
    if (label != nullptr) {
        const QFontMetrics metrics(label->font());
        const int overflow = metrics.horizontalAdvance(text.section(u'\n', 0, 0)) - label->contentsRect().width();
        if (overflow > 0) {
            const int room = std::max(0, metrics.horizontalAdvance(keyword_) - overflow);
            text = labelText(metrics.elidedText(keyword_, Qt::ElideMiddle, room));
        }
    }
    dialog_->setLabelText(text);
}

QString QtWorkProgress::labelText(const QString& keyword) const
{
    // One arg() call: a "%1" inside the keyword must stay as it is.
    const QString text
        = QStringLiteral("Keyword %1 von %2: %3 – %4 gefunden")
              .arg(QString::number(index_ + 1), QString::number(total_), keyword, QString::number(found_));
    const QString line = failed_ == 0 ? text : text + QStringLiteral(", %1 fehlgeschlagen").arg(failed_);
    return note_.isEmpty() ? line : line + u'\n' + note_;
}

} // namespace tarnel
