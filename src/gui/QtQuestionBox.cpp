#include "gui/QtQuestionBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarnel {

Answer QtQuestionBox::ask(const QString& title, const QString& text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent_.data());
    box.setTextFormat(Qt::PlainText);
    // German captions whether or not the toolkit's translation is installed.
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton* cancel = withCancel ? box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole) : nullptr;
    // Nothing is replaced by a slip of the Enter key; Escape and the close button answer
    // "Abbrechen" where offered, else "Nein".
    box.setDefaultButton(no);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : no);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return cancel ? Answer::Cancel : Answer::No;
}

} // namespace tarnel
