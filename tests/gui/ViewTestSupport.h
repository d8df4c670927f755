#pragma once

#include "gui/MainWindow.h"
#include "support/FormFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarnel::test {

// A started TForm1 on a fresh folder, shown in the real main window.
class WindowFixture {
public:
    explicit WindowFixture(Settings settings = {});
    ~WindowFixture();

    TForm1& form() { return fixture.form(); }
    MainWindow& window() { return *window_; }

    // A widget of the window by name; the pages not yet shown are built for it.
    template <typename Widget = QWidget>
    Widget& child(const QString& name)
    {
        auto* widget = window_->findChild<Widget*>(name);
        if (widget == nullptr) {
            window_->buildAllPages();
            widget = window_->findChild<Widget*>(name);
        }
        if (widget == nullptr)
            throw std::runtime_error("no child " + name.toStdString());
        return *widget;
    }

    FormFixture fixture;

private:
    std::unique_ptr<MainWindow> window_;
};

// Lets the event loop run the deferred work (refreshes, layouts).
void ProcessEvents();

// Answers the next modal window or popup once it is open: call it right before the
// call that opens (and blocks on) it.
void AnswerNextModal(const std::function<void(QWidget&)>& answer);

// A folder under the test's working directory for files worth looking at afterwards.
QString ArtifactPath(const QString& fileName);

} // namespace tarnel::test
