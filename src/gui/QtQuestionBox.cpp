/*
 * Asks one question in a modal message box and translates the click back into an Answer. Each
 * button is remembered with the answer it stands for, and that list turns the box's clicked button
 * into the return value.
 */
#include "gui/QtQuestionBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarnel {

namespace {

// The role steers where the platform's style places the button. It does not decide the answer
// returned, so Original and Expanded can share one.
QMessageBox::ButtonRole RoleOf(Answer answer)
{
    switch (answer) {
    case Answer::Yes: return QMessageBox::YesRole;
    case Answer::No: return QMessageBox::NoRole;
    case Answer::Cancel: return QMessageBox::RejectRole;
    case Answer::Original:
    case Answer::Expanded: return QMessageBox::AcceptRole;
    }
    return QMessageBox::AcceptRole;
}

} // namespace

Answer QtQuestionBox::ask(const QString& title, const Question& question)
{
    QMessageBox box(QMessageBox::Question, title, question.text, QMessageBox::NoButton, parent_.data());
    box.setTextFormat(Qt::PlainText);
    // German captions whether or not the toolkit's translation is installed.
    std::vector<std::pair<QAbstractButton*, Answer>> buttons;
    for (const Question::Button& button : question.buttons) {
        QPushButton* added = box.addButton(button.caption, RoleOf(button.answer));
        buttons.emplace_back(added, button.answer);
        if (button.answer == question.defaultAnswer)
            box.setDefaultButton(added);
        if (button.answer == question.escapeAnswer)
            box.setEscapeButton(added);
    }
    box.exec();
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button)
            return answer;
    }
    // No listed button was clicked, which counts as the escape answer.
    return question.escapeAnswer;
}

} // namespace tarnel
