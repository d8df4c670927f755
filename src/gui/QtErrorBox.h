#pragma once

#include "controls/UserInterface.h"

#include <QPointer>

class QWidget;

namespace tarnel {

// The error box: modal, error icon, one OK button; notices show the information icon.
class QtErrorBox final : public ErrorBox {
public:
    // The window the box is centred on and modal to; none while the program starts.
    void setParentWindow(QWidget* window) { parent_ = window; }
    void showError(const QString& title, const QString& text) override;
    void showNotice(const QString& title, const QString& text) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace tarnel
