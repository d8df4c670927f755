/*
 * Drives the real main window with synthetic keys and clicks and then compares three things: the
 * form's models (`w.form()`), the widgets found by object name (`w.child`) and the files in the
 * fixture's folder. No state passes between tests, since each builds its own WindowFixture. Input
 * or a model change is followed by ProcessEvents before the result is read from the widgets. Tests
 * that rely on shortcuts or typing call `activate` first; those that only click or read the window
 * do without it.
 */
#include "ViewTestSupport.h"
#include "gui/TextBoxView.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The main window as the active window, so that shortcuts reach it.
void activate(WindowFixture& w)
{
    QApplication::setActiveWindow(&w.window());
    ProcessEvents();
}

// The project box keeps exactly what was typed with real keys, also when a listed
// name starts with it or differs only in case, and "Speichern" writes that name.
TEST(WindowKeyboard, ProjectBoxSavesExactlyTheTypedName)
{
    struct Case {
        QString typed;
        bool pressReturn;
    };
    // "be" is the start of the listed "beta", which completion could fill up; "BETA" matches it
    // except for case. Return is a separate case because an editable combo box handles that key
    // itself and may pick the matching entry.
    const Case cases[] = { { u"be"_s, false }, { u"be"_s, true }, { u"BETA"_s, false }, { u"BETA"_s, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.pressReturn ? " with Return" : ""));
        // A new fixture for each case, as the check of the items at the end expects just two
        // names.
        WindowFixture w;
        activate(w);
        // Saving "alt" under "beta" puts that name in the list; the text then changes to "neu", so
        // the contents show which file the later click wrote.
        w.form().Memo1.setText(u"alt"_s);
        w.form().Projekte.setEditText(u"beta"_s);
        w.form().Run(&TForm1::Button2Click);
        w.form().Memo1.setText(u"neu"_s);
        ProcessEvents();

        auto& combo = w.child<QComboBox>(u"Projekte"_s);
        combo.setFocus();
        // Selects the old name, so that the typing replaces "beta" instead of adding to it.
        QTest::keyClick(combo.lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(combo.lineEdit(), c.typed);
        if (c.pressReturn)
            QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QTest::mouseClick(&w.child<QPushButton>(u"Button2"_s), Qt::LeftButton);
        ProcessEvents();

        EXPECT_EQ(combo.currentText(), c.typed);
        EXPECT_EQ(w.fixture.folder.read(u"projekte/"_s + c.typed + u".keys"_s), "neu");
        // The older file still holds "alt": the save did not land under the completed name.
        EXPECT_EQ(w.fixture.folder.read(u"projekte/beta.keys"_s), "alt");
        EXPECT_EQ(w.form().Projekte.items(), (QStringList { u"beta"_s, c.typed }));
    }
}

// Ctrl+Z in a list first takes back what was typed, then the list a click replaced.
TEST(WindowKeyboard, CtrlZUndoesTypingThenTheClick)
{
    WindowFixture w;
    activate(w);
    auto& memo1 = w.child<QPlainTextEdit>(u"Memo1"_s);
    const QString started = w.form().Memo1.text();
    // With an empty list at the start, the last undo could pass without having restored anything.
    ASSERT_FALSE(started.isEmpty());

    QTest::mouseClick(&w.child<QPushButton>(u"Button4"_s), Qt::LeftButton); // "Löschen"
    ProcessEvents();
    ASSERT_EQ(memo1.toPlainText(), QString());
    memo1.setFocus();
    QTest::keyClicks(&memo1, u"tee"_s);
    ASSERT_EQ(w.form().Memo1.text(), u"tee"_s);

    // The three letters count as one undo step, so a single Ctrl+Z goes from "tee" to the empty
    // list the click left.
    QTest::keyClick(&memo1, Qt::Key_Z, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_EQ(w.form().Memo1.text(), QString());
    QTest::keyClick(&memo1, Qt::Key_Z, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_EQ(w.form().Memo1.text(), started);
    // The model and the editor hold the text in different forms, so the model's goes through
    // ToEditorText before the comparison.
    EXPECT_EQ(memo1.toPlainText(), ToEditorText(started));

    // "Löschen" emptied the work list too; its own Ctrl+Z brings it back.
    auto& memo2 = w.child<QPlainTextEdit>(u"Memo2"_s);
    // Each editor has its own undo history; the two steps taken back in Memo1 left this one
    // untouched.
    memo2.setFocus();
    QTest::keyClick(&memo2, Qt::Key_Z, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_EQ(w.form().Memo2.text(), u"Quellcodes, TEMP"_s);
    EXPECT_EQ(memo2.toPlainText(), u"Quellcodes, TEMP"_s);
}

TEST(WindowKeyboard, ShortcutsQuitSaveAsAndOpenTheMenuBar)
{
    WindowFixture w;
    activate(w);
    w.child<QPlainTextEdit>(u"Memo4"_s).setFocus();

    const QString file = w.fixture.folder.file(u"liste.txt"_s);
    // The answer must be ready before the key is pressed, because the dialog is asked for while
    // the key is handled.
    w.fixture.saveDialog.answerOk(file);
    QTest::keyClick(&w.window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ProcessEvents();
    EXPECT_TRUE(QFile::exists(file));
    // The status names the file without its folder, and an empty list counts as 0 lines.
    EXPECT_EQ(w.child<QLabel>(u"StatusBar1"_s).text(), u"Gespeichert: liste.txt (0 Zeilen)"_s);

    QString opened;
    // Set up before F10, since the menu takes over input once open. The handler notes the menu's
    // name and closes it, so that the test can go on.
    AnswerNextModal([&opened](QWidget& popup) {
        opened = popup.objectName();
        popup.close();
    });
    QTest::keyClick(&w.window(), Qt::Key_F10);
    QTest::qWait(100);
    ProcessEvents();
    EXPECT_EQ(opened, u"Programm1"_s);

    // Quitting comes last; the fixture notes it in `terminated` and the test keeps running.
    QTest::keyClick(&w.window(), Qt::Key_Q, Qt::ControlModifier);
    ProcessEvents();
    EXPECT_TRUE(w.fixture.terminated);
}

// The key sequences belong to the actions alone: the models' captions stay free of them, down to
// the trailing space of "Speichern unter ... ".
TEST(WindowKeyboard, ShortcutsShowInTheMenusAndTheModelsKeepTheirCaptions)
{
    WindowFixture w;
    EXPECT_EQ(w.child<QAction>(u"Beenden1"_s).shortcut(), QKeySequence(u"Ctrl+Q"_s));
    EXPECT_EQ(w.child<QAction>(u"Speichernunter1"_s).shortcut(), QKeySequence(u"Ctrl+Shift+S"_s));
    EXPECT_EQ(w.form().Speichernunter1.caption(), u"Speichern unter ... "_s);
    EXPECT_EQ(w.form().Programm1.caption(), u"Programm"_s);
}

TEST(WindowKeyboard, StatusBarSitsUnderThePagesAndReportsSpeichern)
{
    WindowFixture w;
    auto& pages = w.child(u"PageControl1"_s);
    QStatusBar* bar = w.window().statusBar();
    EXPECT_EQ(pages.size(), QSize(680, 438));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: pages 438 high from row
    // 22 end at row 459, and the bar starts at 460.
    EXPECT_EQ(bar->geometry().top(), pages.geometry().bottom() + 1);
    EXPECT_EQ(w.window().height(), w.window().menuBar()->height() + 438 + bar->height());

    w.form().Projekte.setEditText(u"kunde"_s);
    // Two lines with one break between them and none at the end count as 2 in the status.
    w.form().Memo1.setText(u"kaffee\r\ntee"_s);
    ProcessEvents();
    QTest::mouseClick(&w.child<QPushButton>(u"Button2"_s), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(w.child<QLabel>(u"StatusBar1"_s).text(), u"Gespeichert: projekte/kunde.keys (2 Zeilen)"_s);
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(u"main-window-status.png"_s)));

    // A path longer than the window is wide does not widen the window.
    const QSize size = w.window().size();
    w.form().StatusBar1.setText(u"Gespeichert: "_s + QString(400, u'x'));
    ProcessEvents();
    EXPECT_EQ(w.window().size(), size);
}

TEST(WindowKeyboard, IconTooltipsAndFrameTitle)
{
    WindowFixture w;
    const QList<QSize> sizes = w.window().windowIcon().availableSizes();
    for (const int size : { 16, 32, 48, 256 })
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    EXPECT_FALSE(w.window().windowIcon().pixmap(32, 32).isNull());

    for (const char* name : { "Button1", "Button2", "Button3", "Button4", "Button5", "Button6" })
        EXPECT_FALSE(w.child(QString::fromUtf8(name)).toolTip().isEmpty()) << name;
    EXPECT_TRUE(w.child(u"Button5"_s).toolTip().contains(u"Bing"_s));

    // The frame's title ends above the first source button, with room between them.
    auto& frame = w.child<QGroupBox>(u"RadioGroup1"_s);
    // The title's rectangle is not offered by QGroupBox, so the style is asked for it. It works
    // from the text, alignment and subcontrols given here; leaving one out could yield a different
    // rectangle from the one drawn.
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = frame.alignment();
    const QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &frame);
    // The style answers in the frame's own coordinates, while the button's geometry is relative to
    // its parent, so the point is mapped first. A label ending at row 30 needs the button at row
    // 33 or lower.
    const int labelBottom = frame.mapToParent(label.bottomLeft()).y();
    EXPECT_LT(labelBottom + 2, w.child(u"Google"_s).geometry().top());
}

TEST(WindowKeyboard, AboutBoxShowsVersionLicenceAndLibraries)
{
    WindowFixture w;
    QString text;
    // Prepared before the trigger, which does not return while the modal box is open. The text is
    // copied out here because the box is closed by the time it is checked.
    AnswerNextModal([&text](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        EXPECT_TRUE(box->grab().save(ArtifactPath(u"about-box.png"_s)));
        box->accept();
    });
    w.child<QAction>(u"berTarnel1"_s).trigger();
    EXPECT_TRUE(text.contains(u"Lizenz: MIT"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Version 0.2b"_s));
    // qVersion() gives the version of the Qt library loaded at run time, so the expected text
    // follows an upgrade.
    EXPECT_TRUE(text.contains(u"Qt "_s + QString::fromLatin1(qVersion())));
}

} // namespace
} // namespace tarnel::test
