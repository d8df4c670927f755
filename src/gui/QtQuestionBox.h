#pragma once

#include "controls/UserInterface.h"

#include <QPointer>

class QWidget;

namespace tarnel {

// The question box: modal, question icon, the question's buttons with its default one
// for Enter and its escape one for Escape and the close button.
class QtQuestionBox final : public QuestionBox {
public:
    // The window the box is centred on and modal to.
    void setParentWindow(QWidget* window) { parent_ = window; }
    Answer ask(const QString& title, const Question& question) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace tarnel
