#include "gui/QtErrorBox.h"

#include <QMessageBox>

namespace tarnel {

namespace {

void ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // The message is shown as it is, never interpreted as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void QtErrorBox::showError(const QString& title, const QString& text)
{
    ShowBox(QMessageBox::Critical, parent_.data(), title, text);
}

void QtErrorBox::showNotice(const QString& title, const QString& text)
{
    ShowBox(QMessageBox::Information, parent_.data(), title, text);
}

} // namespace tarnel
