/*
 * Supplies what the window tests share: one QApplication, a shown main window on a started form,
 * and a way to work modal windows. A modal window holds up the code that opens it, so
 * AnswerNextModal leaves a timer behind that acts from within that window's event loop. Tests
 * therefore queue the answer first and open the window afterwards.
 */
#include "ViewTestSupport.h"

#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnel::test {

namespace {

// One application object for the whole test run.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static, because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "tests_gui";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// GoogleTest takes ownership and deletes the environment itself.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

WindowFixture::WindowFixture(Settings settings)
    : fixture(std::move(settings))
{
    fixture.start();
    window_ = std::make_unique<MainWindow>(fixture.form());
    window_->show();
    ProcessEvents();
}

WindowFixture::~WindowFixture()
{
    // The window goes first, while the form it refers to is still alive.
    window_.reset();
    ProcessEvents();
}

void ProcessEvents()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

void AnswerNextModal(const std::function<void(QWidget&)>& answer)
{
    // Polls, since the modal window only exists once its own event loop runs.
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, tries] {
        // Popups first: an open menu is not reported as a modal widget.
        QWidget* modal = QApplication::activePopupWidget();
        if (modal == nullptr)
            modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            // About five seconds at 10 ms a try.
            if (++*tries > 500) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no modal window opened";
            }
            return;
        }
        // Stopped before the answer, which may run an event loop of its own; the timer would
        // otherwise fire again in it.
        timer->stop();
        timer->deleteLater();
        answer(*modal);
    });
    timer->start();
}

QString ArtifactPath(const QString& fileName)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder + u'/' + fileName;
}

} // namespace tarnel::test
