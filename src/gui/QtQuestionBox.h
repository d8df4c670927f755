#pragma once

#include "controls/UserInterface.h"

#include <QPointer>

class QWidget;

namespace tarnel {

// The question box: modal, question icon, "Ja" and "Nein" (and "Abbrechen").
class QtQuestionBox final : public QuestionBox {
public:
    // The window the box is centred on and modal to.
    void setParentWindow(QWidget* window) { parent_ = window; }
    Answer ask(const QString& title, const QString& text, bool withCancel) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace tarnel
