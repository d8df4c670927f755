// Alt and a letter press the push buttons; the suggestion list's context menu copies.

#include "ViewTestSupport.h"
#include "lists/TextBoxList.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Requests go to a port where nothing listens, so a harvest ends at once.
Settings nowhere()
{
    Settings settings;
    settings.googleSuggestHost = HostAddress { u"127.0.0.1"_s, 9 };
    settings.bingSuggestHost = settings.googleSuggestHost;
    return settings;
}

void activate(WindowFixture& w)
{
    QApplication::setActiveWindow(&w.window());
    ProcessEvents();
}

TEST(Mnemonics, AltAndTheLetterPressTheButtonOfThePageInView)
{
    const std::pair<const char*, Qt::Key> keys[] = {
        { "Button3", Qt::Key_L },
        { "Button1", Qt::Key_V },
        { "Button2", Qt::Key_S },
        { "Button5", Qt::Key_F },
        { "Button6", Qt::Key_T },
        { "Button4", Qt::Key_C },
    };
    WindowFixture w(nowhere());
    activate(w);
    w.form().Memo1.setText(QString()); // nothing to ask the services for
    auto& pages = w.child<QTabWidget>(u"PageControl1"_s);
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        pages.setCurrentIndex(0);
        ProcessEvents();
        QSignalSpy pressed(&w.child<QPushButton>(QString::fromUtf8(name)), &QAbstractButton::clicked);
        // The button shows itself pressed for a moment, then clicks.
        QTest::keyClick(&w.window(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&pressed] { return pressed.count() == 1; }, 2000));
        ProcessEvents();
    }
    // The handlers ran: "Löschen" emptied the work list, "Speichern" wrote the keywords.
    EXPECT_EQ(w.form().Memo2.text(), QString());
    EXPECT_TRUE(w.fixture.folder.exists(u"projekte/Projekte.keys"_s));

    // Not a button of a page out of view, nor a disabled one.
    pages.setCurrentIndex(1);
    ProcessEvents();
    QSignalSpy hidden(&w.child<QPushButton>(u"Button1"_s), &QAbstractButton::clicked);
    QTest::keyClick(&w.window(), Qt::Key_V, Qt::AltModifier);
    pages.setCurrentIndex(0);
    w.form().Check(w.form().Bing);
    ProcessEvents();
    QSignalSpy disabled(&w.child<QPushButton>(u"Button5"_s), &QAbstractButton::clicked);
    QTest::keyClick(&w.window(), Qt::Key_F, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_EQ(disabled.count(), 0);
    EXPECT_EQ(w.form().Button1.caption(), u"Vorschläge"_s); // the model keeps its caption
}

// Every push button has a letter, and no Alt letter is wanted twice on a page, the
// menu bar's letters included.
TEST(Mnemonics, NoLetterServesTwoOnAPage)
{
    WindowFixture w;
    w.window().buildAllPages(); // the pages not yet shown too
    QStringList menuBar;
    for (QAction* menu : w.window().menuBar()->actions())
        menuBar << QKeySequence::mnemonic(menu->text()).toString();
    for (QWidget* page : w.window().findChildren<QWidget*>(Qt::FindChildrenRecursively)) {
        auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
        if (tabs == nullptr || tabs->indexOf(page) < 0)
            continue;
        SCOPED_TRACE(page->objectName().toStdString());
        QStringList taken = menuBar;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            const QString letter = QKeySequence::mnemonic(button->text()).toString();
            EXPECT_FALSE(letter.isEmpty()) << button->objectName().toStdString();
            EXPECT_FALSE(taken.contains(letter)) << button->objectName().toStdString() << " " << letter.toStdString();
            taken << letter;
        }
    }
}

// Opens Memo4's context menu with a right click, notes its items ("(aus)" after a
// disabled one) and chooses the one named `choice` with the mouse.
QStringList chooseFromMenu(QPlainTextEdit& memo4, const QString& choice)
{
    QStringList items;
    AnswerNextModal([&items, &choice](QWidget& popup) {
        auto* menu = qobject_cast<QMenu*>(&popup);
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            items << action->text() + (action->isEnabled() ? QString() : u" (aus)"_s);
            if (action->text() == choice)
                chosen = action;
        }
        ASSERT_NE(chosen, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    });
    const QPoint at(10, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, memo4.viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo4.viewport(), &click);
    ProcessEvents();
    return items;
}

TEST(SuggestionListMenu, SelectsAllAndCopies)
{
    WindowFixture w;
    activate(w);
    Lines(w.form().Memo4).SetText(u"kaffee preis\r\nkaffee mit milch\r\n"_s);
    w.child<QTabWidget>(u"PageControl1"_s).setCurrentIndex(1);
    ProcessEvents();
    auto& memo4 = w.child<QPlainTextEdit>(u"Memo4"_s);
    QApplication::clipboard()->setText(u"vorher"_s);

    // Without a selection there is nothing to copy.
    EXPECT_EQ(chooseFromMenu(memo4, u"Alles auswählen"_s),
        (QStringList { u"Übertrag"_s, QString(), u"Kopieren (aus)"_s, u"Alles auswählen"_s }));
    EXPECT_EQ(memo4.textCursor().selectedText(), u"kaffee preis\u2029kaffee mit milch\u2029"_s);

    EXPECT_EQ(chooseFromMenu(memo4, u"Kopieren"_s),
        (QStringList { u"Übertrag"_s, QString(), u"Kopieren"_s, u"Alles auswählen"_s }));
    EXPECT_EQ(QApplication::clipboard()->text(), u"kaffee preis\nkaffee mit milch\n"_s);
    EXPECT_EQ(w.form().Memo4.text(), u"kaffee preis\r\nkaffee mit milch\r\n"_s); // the list stays
}

} // namespace
} // namespace tarnel::test
