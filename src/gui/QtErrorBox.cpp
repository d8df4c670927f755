#include "gui/QtErrorBox.h"

#include <QMessageBox>

namespace tarnel {

void QtErrorBox::showError(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_.data());
    // The message is shown as it is, never interpreted as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace tarnel
