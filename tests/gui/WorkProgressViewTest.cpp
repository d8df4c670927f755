// The window during a long harvest against a slow server: it repaints, the progress
// dialog comes up after half a second, blocks the window's input and cancels.

#include "ViewTestSupport.h"
#include "gui/QtWorkProgress.h"
#include "support/FakeHttpServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

constexpr int AnswerDelayMs = 300;

// Every Google request is answered late with one suggestion for its keyword.
FakeHttpServer::Reply lateAnswer(const QByteArray& request)
{
    const QByteArray target = request.split(' ').value(1);
    FakeHttpServer::Reply reply = FakeHttpServer::Ok(R"(<?xml version="1.0"?><results><entry><suggestion data=")"
            + target.mid(target.indexOf("&q=") + 3) + R"( eins"/></entry></results>)",
        "text/xml; charset=ISO-8859-1");
    reply.delayMs = AnswerDelayMs;
    return reply;
}

// Counts the paint events of the main window and its widgets.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& window)
        : window_(window)
    { }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == &window_)
            ++paints;
        return false;
    }

private:
    QWidget& window_;
};

Settings slowGoogle(const FakeHttpServer& server)
{
    Settings settings;
    settings.googleSuggestHost = server.address();
    settings.timeoutOverrideMs = 10'000;
    return settings;
}

TEST(WorkProgressView, WindowRepaintsDialogBlocksInputAndCancels)
{
    FakeHttpServer server;
    server.setHandler(lateAnswer);
    WindowFixture w(slowGoogle(server));
    QtWorkProgress progress;
    progress.setWindow(&w.window());
    w.form().setWorkProgress(progress);
    w.form().Memo1.setText(u"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n"_s);
    ProcessEvents();

    auto& button2 = w.child<QPushButton>(u"Button2"_s);
    int button2Clicks = 0;
    QObject::connect(&button2, &QPushButton::clicked, [&button2Clicks] { ++button2Clicks; });
    button2.setFocus();

    PaintCounter paints(w.window());
    qApp->installEventFilter(&paints);
    // Something to repaint while the harvest runs.
    QTimer repaint;
    repaint.setInterval(50);
    QObject::connect(&repaint, &QTimer::timeout, [&w] { w.window().update(); });
    repaint.start();

    QElapsedTimer clock;
    qint64 dialogAfterMs = -1;
    int paintsBeforeDialog = -1;
    QString label;
    QString cancelText;
    // Watches for the dialog from inside the harvest; once it is there, tries to use
    // the window behind it and then cancels.
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* dialog = w.window().findChild<QProgressDialog*>(u"WorkProgressDialog"_s);
        if (dialog == nullptr || !dialog->isVisible() || dialogAfterMs >= 0)
            return;
        dialogAfterMs = clock.elapsed();
        paintsBeforeDialog = paints.paints;
        label = dialog->findChild<QLabel*>()->text();
        auto* cancel = dialog->findChild<QPushButton*>();
        cancelText = cancel->text();

        QWindow* window = w.window().windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, button2.mapTo(&w.window(), button2.rect().center()));
        QTest::keyClick(window, Qt::Key_Space);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    probe.start();

    clock.start();
    w.child<QPushButton>(u"Button1"_s).click();
    const qint64 harvestMs = clock.elapsed();
    probe.stop();
    repaint.stop();
    qApp->removeEventFilter(&paints);
    ProcessEvents();

    // The window painted while the first requests were pending, before any dialog.
    EXPECT_GT(paintsBeforeDialog, 0);
    ASSERT_GE(dialogAfterMs, 0) << "no progress dialog";
    EXPECT_GE(dialogAfterMs, QtWorkProgress::DialogDelayMs);
    EXPECT_TRUE(label.contains(u" von 8: "_s)) << label.toStdString();
    EXPECT_EQ(cancelText, u"Abbrechen"_s);
    // Neither the click nor the key reached "Speichern", before or after the harvest.
    EXPECT_EQ(button2Clicks, 0);
    EXPECT_FALSE(w.fixture.folder.exists(u"projekte/Projekte.keys"_s));

    // Cancelled well before the eight answers could have come; what came is saved.
    EXPECT_LT(server.requests().size(), 8);
    EXPECT_LT(harvestMs, 8 * AnswerDelayMs);
    EXPECT_TRUE(w.form().Form1.caption().endsWith(u" gefunden"_s));
    EXPECT_EQ(QString::fromLatin1(w.fixture.folder.read(u"projekte/vorschlaege_google_Projekte.txt"_s)),
        w.form().Memo4.text());
    EXPECT_EQ(w.window().findChild<QProgressDialog*>(), nullptr);
    EXPECT_TRUE(w.window().isEnabled());
}

TEST(WorkProgressView, AShortHarvestShowsNoDialog)
{
    FakeHttpServer server;
    server.setHandler([](const QByteArray& request) {
        FakeHttpServer::Reply reply = lateAnswer(request);
        reply.delayMs = 0;
        return reply;
    });
    WindowFixture w(slowGoogle(server));
    QtWorkProgress progress;
    progress.setWindow(&w.window());
    w.form().setWorkProgress(progress);
    w.form().Memo1.setText(u"a\r\nb\r\n"_s);
    bool dialogSeen = false;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (w.window().findChild<QProgressDialog*>() != nullptr)
            dialogSeen = true;
    });
    probe.start();

    w.child<QPushButton>(u"Button1"_s).click();

    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(w.form().Memo4.text(), u"a eins\r\nb eins\r\n"_s);
}

// The dialog's text after the run has been going for longer than the dialog's delay.
QString DialogLabel(QWidget& window)
{
    auto* dialog = window.findChild<QProgressDialog*>(u"WorkProgressDialog"_s);
    return dialog == nullptr ? u"(kein Dialog)"_s : dialog->findChild<QLabel*>()->text();
}

TEST(WorkProgressView, FailuresStandBesideTheFoundCountOnceThereAreAny)
{
    WindowFixture w;
    QtWorkProgress progress;
    progress.setWindow(&w.window());
    const auto longRun = [&](int total) {
        progress.begin(total);
        progress.step(0, u"kaffee"_s, 0);
        QTest::qWait(QtWorkProgress::DialogDelayMs + 100);
        progress.keepAlive();
    };

    longRun(3);
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 1 von 3: kaffee – 0 gefunden"_s);
    progress.failed(1);
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 1 von 3: kaffee – 0 gefunden, 1 fehlgeschlagen"_s);
    progress.step(1, u"tee"_s, 4);
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 2 von 3: tee – 4 gefunden, 1 fehlgeschlagen"_s);
    if (auto* dialog = w.window().findChild<QProgressDialog*>(u"WorkProgressDialog"_s)) {
        EXPECT_TRUE(dialog->grab().save(ArtifactPath(u"progress-with-failures.png"_s)));
    }
    progress.end();

    // The next run starts without the last one's failures.
    longRun(2);
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 1 von 2: kaffee – 0 gefunden"_s);
    progress.end();
}

TEST(WorkProgressView, ACountdownStandsUnderTheStepUntilRemoved)
{
    WindowFixture w;
    QtWorkProgress progress;
    progress.setWindow(&w.window());
    progress.begin(2);
    progress.step(0, u"kaffee"_s, 3);
    QTest::qWait(QtWorkProgress::DialogDelayMs + 100);
    progress.keepAlive();

    progress.note(u"Gedrosselt: nächster Versuch in 25 s"_s);
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 1 von 2: kaffee – 3 gefunden\nGedrosselt: nächster Versuch in 25 s"_s);
    progress.note(QString());
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 1 von 2: kaffee – 3 gefunden"_s);
    progress.note(u"Gedrosselt: nächster Versuch in 5 s"_s);
    progress.end();

    // The next run starts without the last one's countdown.
    progress.begin(1);
    progress.step(0, u"tee"_s, 0);
    QTest::qWait(QtWorkProgress::DialogDelayMs + 100);
    progress.keepAlive();
    EXPECT_EQ(DialogLabel(w.window()), u"Keyword 1 von 1: tee – 0 gefunden"_s);
    progress.end();
}

// Whatever the step's text, the dialog keeps its width and "Abbrechen" its place; a
// keyword too long for the line is shortened in its middle, the counts stay whole.
TEST(WorkProgressView, TheDialogKeepsItsWidth)
{
    WindowFixture w;
    QtWorkProgress progress;
    progress.setWindow(&w.window());
    progress.begin(3000);
    progress.step(0, u"kaffee"_s, 0);
    QTest::qWait(QtWorkProgress::DialogDelayMs + 100);
    progress.keepAlive();
    auto* dialog = w.window().findChild<QProgressDialog*>(u"WorkProgressDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto* cancel = dialog->findChild<QPushButton*>();
    auto* label = dialog->findChild<QLabel*>();
    const int width = dialog->width();
    const int cancelLeft = cancel->x();

    const QString longKeyword = u"sehr lange suchphrase "_s.repeated(12) + u"ende"_s;
    struct Step {
        int index;
        QString keyword;
        int found, failed;
        QString note, shownEnd;
    };
    const Step steps[] = {
        { 1, longKeyword, 12345, 0, QString(), u"ende – 12345 gefunden"_s },
        { 2998, u"tee"_s, 99999, 2998, u"Gedrosselt: nächster Versuch in 25 s"_s,
            u"tee – 99999 gefunden, 2998 fehlgeschlagen\nGedrosselt: nächster Versuch in 25 s"_s },
        { 2999, longKeyword, 99999, 2999, QString(), u"ende – 99999 gefunden, 2999 fehlgeschlagen"_s },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        progress.step(s.index, s.keyword, s.found);
        progress.failed(s.failed);
        progress.note(s.note);
        ProcessEvents();
        const QString shown = label->text();
        EXPECT_TRUE(shown.startsWith(u"Keyword %1 von 3000: "_s.arg(s.index + 1))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(s.shownEnd)) << shown.toStdString();
        EXPECT_EQ(shown.contains(u'…'), s.keyword == longKeyword) << shown.toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown.section(u'\n', 0, 0)), label->contentsRect().width());
        EXPECT_EQ(dialog->width(), width);
        EXPECT_EQ(cancel->x(), cancelLeft);
    }
    progress.end();
}

} // namespace
} // namespace tarnel::test
