/*
 * Checks the link between the main window's Qt widgets and the form models behind them, in both
 * directions. A test changes one side and reads the other: the models through w.form(), the
 * widgets by object name through w.child(). Changes to the models are collected and reach the
 * widgets while events are processed, so ProcessEvents() stands between such a change and the
 * check on screen. The busy cursor is the exception and has to follow at once. User input is
 * imitated with key events, clicks and triggered actions, after which the tests read the models,
 * the enabled states or what the fixture recorded.
 */
#include "ViewTestSupport.h"

#include "lists/TextBoxList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

// Delivers the key press straight to the widget, so the window need not be active. sendEvent
// returns after the event is handled, which is why it can live on the stack. An editor inserts
// `text`, not the key code, so printable keys have to pass it.
void type(QWidget& widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
}

TEST(MainWindowBinding, ManyModelChangesShowOnceWhenControlReturns)
{
    WindowFixture w;
    auto& memo2 = w.child<QPlainTextEdit>(QStringLiteral("Memo2"));
    int redraws = 0;
    // Counts how often the editor's content changes, as a measure of how often the model is copied
    // into it.
    QObject::connect(&memo2, &QPlainTextEdit::textChanged, [&redraws] { ++redraws; });

    // One Clear and 2000 Adds make 2001 changes to the model before control returns to the event
    // loop. Copying the text after each of them would push the counter far beyond the limit of 2.
    TextBoxList work = Lines(w.form().Memo2);
    work.Clear();
    for (int i = 0; i < 2000; ++i)
        work.Add(QStringLiteral("Zeile %1").arg(i));
    ProcessEvents();

    EXPECT_LE(redraws, 2);
    ASSERT_EQ(memo2.blockCount(), 2001); // 2000 lines, each ended by a break
    // Blocks count from 0, so block 1999 holds the last line and block 2000 is the empty one after
    // the final break.
    EXPECT_EQ(memo2.document()->findBlockByNumber(1999).text(), QStringLiteral("Zeile 1999"));
    EXPECT_EQ(w.form().Memo2.lineCount(), 2000); // the widget did not write itself back
}

TEST(MainWindowBinding, ScrollBarSettingDecidesWrapping)
{
    WindowFixture w;
    auto& memo2 = w.child<QPlainTextEdit>(QStringLiteral("Memo2"));
    auto& memo1 = w.child<QPlainTextEdit>(QStringLiteral("Memo1"));
    EXPECT_EQ(memo1.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo1.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo2.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo2.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // With a horizontal bar, long lines must run on to be scrolled to, so wrapping has to go off
    // in the same step as the bar comes on.
    w.form().Memo2.setScrollBars(TextBoxModel::ScrollBars::Both);
    ProcessEvents();
    EXPECT_EQ(memo2.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo2.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(MainWindowBinding, TypedTextReachesTheModelWithCrLfAndStaysPut)
{
    WindowFixture w;
    auto& memo1 = w.child<QPlainTextEdit>(QStringLiteral("Memo1"));
    // The text has no closing break, so the first Return typed below ends this line.
    // QPlainTextEdit::toPlainText() turns a non-breaking space into a plain one, so a binding that
    // relied on it alone would fail here.
    Lines(w.form().Memo1).SetText(QStringLiteral("alt\u00a0x"));
    ProcessEvents();
    memo1.moveCursor(QTextCursor::End);

    type(memo1, Qt::Key_Return, QStringLiteral("\r"));
    type(memo1, Qt::Key_N, QStringLiteral("n"));
    type(memo1, Qt::Key_Return, QStringLiteral("\r"));
    ProcessEvents();

    // The non-breaking space survives the round trip through the editor.
    EXPECT_EQ(w.form().Memo1.text(), QStringLiteral("alt\u00a0x\r\nn\r\n"));
    // The edit is not echoed back into the editor, which would move the cursor.
    EXPECT_EQ(memo1.textCursor().position(), memo1.document()->characterCount() - 1);
}

TEST(MainWindowBinding, ComboBoxTextAndItems)
{
    WindowFixture w;
    auto& combo = w.child<QComboBox>(QStringLiteral("Projekte"));
    // Deliberately not in alphabetical order: the list has to keep the order of the model.
    w.form().Projekte.setItems({QStringLiteral("b"), QStringLiteral("a")});
    ProcessEvents();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("b"));
    // Filling the list must not select an entry; the edit text stays although it is not among the
    // items.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Projekte"));

    combo.setCurrentIndex(1); // picked from the list
    // Read without processing events first: a pick reaches the model at once.
    EXPECT_EQ(w.form().Projekte.editText(), QStringLiteral("a"));
    // An editable QComboBox by default adds the typed text to its list on Return, so this key
    // press shows that the window's box does not.
    combo.lineEdit()->setText(QStringLiteral("neu"));
    type(*combo.lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
    ProcessEvents();
    EXPECT_EQ(w.form().Projekte.editText(), QStringLiteral("neu"));
    EXPECT_EQ(w.form().Projekte.items().size(), 2); // Return adds nothing to the list

    // The drop-down list, built when first opened, picks with the mouse.
    combo.showPopup();
    ProcessEvents();
    QAbstractItemView& list = *combo.view();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.model()->rowCount(), 2);
    // visualRect() is given in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget around it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
    ProcessEvents();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(combo.currentText(), QStringLiteral("b"));
    EXPECT_EQ(w.form().Projekte.editText(), QStringLiteral("b"));
}

TEST(MainWindowBinding, SourceButtonsRunTheirHandlersOnlyOnAChange)
{
    WindowFixture w;
    auto& bing = w.child<QRadioButton>(QStringLiteral("Bing"));
    auto& gutefrage = w.child<QRadioButton>(QStringLiteral("gutefrage"));
    auto& fragen = w.child<QPushButton>(QStringLiteral("Button5"));

    bing.click();
    ProcessEvents();
    EXPECT_TRUE(w.form().Bing.checked());
    EXPECT_FALSE(fragen.isEnabled());

    gutefrage.click();
    ProcessEvents();
    EXPECT_TRUE(fragen.isEnabled());
    EXPECT_TRUE(w.form().Memo2.text().isEmpty());

    // A marker: the real switch to gutefrage left Memo2 empty, so this line shows whether the
    // second click changes anything.
    Lines(w.form().Memo2).Add(QStringLiteral("bleibt"));
    gutefrage.click(); // already checked: no handler
    ProcessEvents();
    EXPECT_EQ(w.form().Memo2.text(), QStringLiteral("bleibt\r\n"));
    EXPECT_TRUE(gutefrage.isChecked());
    EXPECT_FALSE(w.child<QRadioButton>(QStringLiteral("Google")).isChecked());

    // A change made by the logic moves the check mark on screen.
    w.form().Check(w.form().Google);
    ProcessEvents();
    EXPECT_TRUE(w.child<QRadioButton>(QStringLiteral("Google")).isChecked());
    EXPECT_FALSE(gutefrage.isChecked());
}

TEST(MainWindowBinding, ContextMenuOfTheSuggestionListHoldsTransferAndCopying)
{
    WindowFixture w;
    Lines(w.form().Memo4).SetText(QStringLiteral("eins\r\nzwei\r\n"));
    // Brings "Ergebnisse" to the front, whose first inner page holds Memo4, so that the menu is
    // opened on a visible editor.
    w.child<QTabWidget>(QStringLiteral("PageControl1")).setCurrentIndex(1);
    ProcessEvents();
    auto& memo4 = w.child<QPlainTextEdit>(QStringLiteral("Memo4"));

    QStringList offered;
    // Registered before the event is sent, because the open menu holds up the sendEvent call below
    // until it is closed.
    AnswerNextModal([&offered](QWidget& popup) {
        auto* menu = qobject_cast<QMenu*>(&popup);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            offered << action->text();
        // Triggering an action from code does not close its menu, so the menu is closed
        // separately; otherwise it would stay open and block the test.
        menu->actions().constFirst()->trigger();
        menu->close();
    });
    const QPoint at(10, 10);
    // A context menu event carries its position twice, relative to the widget that receives it and
    // on the screen; both have to mean the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo4.viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo4.viewport(), &event);
    ProcessEvents();

    // The empty string is the separator between the transfer command and the two editing commands.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Übertrag"), QString(), QStringLiteral("Kopieren"),
                                    QStringLiteral("Alles auswählen")}));
    // The first menu entry was really run: the suggestions of Memo4 now stand in the keyword list.
    EXPECT_EQ(w.form().Memo1.text(), QStringLiteral("eins\r\nzwei\r\n"));
}

TEST(MainWindowBinding, MenuCommandRunsItsHandler)
{
    WindowFixture w;
    w.child<QAction>(QStringLiteral("Beenden1")).trigger();
    // The fixture records the request to end the program, so the test process itself goes on.
    EXPECT_TRUE(w.fixture.terminated);
}

// The close button asks about a changed keyword list: "Abbrechen" keeps the window open.
TEST(MainWindowBinding, CloseButtonAsksAboutAChangedKeywordList)
{
    WindowFixture w;
    w.child<QPlainTextEdit>(QStringLiteral("Memo1")).setFocus();
    QTest::keyClicks(&w.child<QPlainTextEdit>(QStringLiteral("Memo1")), QStringLiteral("neu"));
    ProcessEvents();

    // No answer is queued for this first attempt. The close is refused, and the question is still
    // recorded for the check below.
    EXPECT_FALSE(w.window().close());
    EXPECT_TRUE(w.window().isVisible());
    EXPECT_EQ(w.fixture.questions.takeAsked(),
        std::vector<QString>{QStringLiteral("Änderungen am Projekt Projekte speichern?")});

    // "No" closes the window and discards the edit, so no keyword file for the project may appear
    // in the folder.
    w.fixture.questions.queue(Answer::No);
    EXPECT_TRUE(w.window().close());
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_FALSE(w.fixture.folder.exists(QStringLiteral("projekte/Projekte.keys")));
}

TEST(MainWindowBinding, ProjektLoeschenStandsInTheProgramMenuBeforeBeenden)
{
    WindowFixture w;
    const QList<QAction*> items = w.child<QMenu>(QStringLiteral("Programm1")).actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("ProjektLoeschen1"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Projekt löschen …"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), QStringLiteral("Beenden1"));
}

TEST(MainWindowBinding, CaptionAndBusyCursorFollowTheModel)
{
    WindowFixture w;
    w.form().Form1.setCaption(QStringLiteral("Tarnel 0.2b 12 gefunden"));
    ProcessEvents();
    EXPECT_EQ(w.window().windowTitle(), QStringLiteral("Tarnel 0.2b 12 gefunden"));

    // The busy cursor shows at once, while the handler that set it still runs.
    w.form().ScreenCursor.setBusy(true);
    // No ProcessEvents() before this check: a handler that is still working does not return to the
    // event loop, so a collected update would come too late.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    w.form().ScreenCursor.setBusy(false);
    // Qt keeps override cursors on a stack, so null here shows that setting the cursor and taking
    // it back were balanced.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindowBinding, GridKeepsItsFixedRowAndColumnAsHeaders)
{
    WindowFixture w;
    auto& view = w.child<QTableView>(QStringLiteral("StringGrid1"));
    QAbstractItemModel& cells = *view.model();
    // The model's setCell takes column, then row, and counts the fixed ones; the view's index
    // takes row, then column, and leaves them out. Cell (2, 3) is therefore index(2, 1), and model
    // column 2 is view column 1.
    StringGridModel& grid = w.form().StringGrid1;

    // Initial shape: 5 x 5 with one fixed row and column, 64 pixels plus the line.
    EXPECT_EQ(cells.rowCount(), 4);
    EXPECT_EQ(cells.columnCount(), 4);
    EXPECT_FALSE(view.horizontalHeader()->isHidden());
    EXPECT_FALSE(view.verticalHeader()->isHidden());
    EXPECT_EQ(view.columnWidth(0), 65);
    EXPECT_EQ(view.verticalHeader()->width(), 65);
    EXPECT_EQ(view.rowHeight(0), 25);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ContiguousSelection);

    grid.setCell(1, 0, QStringLiteral("Kopf"));
    grid.setCell(0, 2, QStringLiteral("Zeile"));
    grid.setCell(2, 3, QStringLiteral("Zelle"));
    // The view adds one pixel for the grid line, so 120 in the model becomes 121 on screen.
    grid.setColWidth(2, 120);
    ProcessEvents();
    EXPECT_EQ(cells.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kopf"));
    EXPECT_EQ(cells.headerData(1, Qt::Vertical).toString(), QStringLiteral("Zeile"));
    EXPECT_EQ(cells.index(2, 1).data().toString(), QStringLiteral("Zelle"));
    EXPECT_EQ(view.columnWidth(1), 121);
    EXPECT_FALSE(cells.flags(cells.index(2, 1)).testFlag(Qt::ItemIsEditable));

    // The harvest's reset: one row left, so it is no longer fixed and scrolls.
    grid.setCell(0, 0, QStringLiteral("Nr."));
    grid.setCell(1, 0, QStringLiteral("Titel"));
    grid.setColCount(4);
    grid.setRowCount(1);
    for (int r = 1; r <= 300; ++r) {
        // Row r is filled while the grid still has only r rows, so the model has to keep cells
        // beyond its row count until setRowCount brings them into view.
        grid.setCell(0, r, QString::number(r));
        grid.setCell(1, r, QStringLiteral("Frage %1").arg(r));
        grid.setRowCount(r + 1);
    }
    ProcessEvents();
    EXPECT_TRUE(view.horizontalHeader()->isHidden());
    EXPECT_EQ(cells.rowCount(), 301);
    EXPECT_EQ(cells.columnCount(), 3);
    // With no fixed row, model row 0 is view row 0, and "Titel" moves from the header into the
    // cells. Column 0 stays fixed, so "Nr." is still a header and 4 columns show as 3.
    EXPECT_EQ(cells.index(0, 0).data().toString(), QStringLiteral("Titel"));
    EXPECT_EQ(cells.headerData(0, Qt::Vertical).toString(), QStringLiteral("Nr."));
    EXPECT_EQ(cells.headerData(300, Qt::Vertical).toString(), QStringLiteral("300"));

    // The fixed column stays in place when the rows scroll.
    w.child<QTabWidget>(QStringLiteral("PageControl1")).setCurrentIndex(1);
    w.child<QTabWidget>(QStringLiteral("PageControl2")).setCurrentIndex(1);
    ProcessEvents();
    const QPoint headerBefore = view.verticalHeader()->pos();
    view.scrollToBottom();
    ProcessEvents();
    EXPECT_EQ(view.verticalHeader()->pos(), headerBefore);
    // The row drawn at the top edge after scrolling. With 301 rows of 25 pixels, only a small part
    // fits into the page, so this is well past 250.
    const int topRow = view.rowAt(1);
    EXPECT_GT(topRow, 250);
    // The header stays at its place, but its labels have to scroll with the rows: both must name
    // the same row at the same height.
    EXPECT_EQ(view.verticalHeader()->logicalIndexAt(1), topRow);
}

TEST(MainWindowBinding, TheExpansionItemsFollowFragenAndRunTheirHandlers)
{
    WindowFixture w;
    const QStringList items{QStringLiteral("Alphabet1"), QStringLiteral("Praepositionen1"),
                            QStringLiteral("Vergleiche1")};
    // Reads the states afresh on each call, in the order of `items`, so a single comparison covers
    // the three actions.
    const auto enabled = [&w, &items] {
        QList<bool> states;
        for (const QString& name : items)
            states << w.child<QAction>(name).isEnabled();
        return states;
    };
    EXPECT_EQ(enabled(), QList<bool>(3, true));

    w.child<QRadioButton>(QStringLiteral("Bing")).click();
    ProcessEvents();
    EXPECT_EQ(enabled(), QList<bool>(3, false));
    w.child<QRadioButton>(QStringLiteral("Google")).click();
    ProcessEvents();
    EXPECT_EQ(enabled(), QList<bool>(3, true));

    // The question site has no suggestions: "Vorschläge" and the items are disabled and
    // say why; "Fragen" stays. Back on Google everything is as before.
    auto& button1 = w.child<QPushButton>(QStringLiteral("Button1"));
    // Kept before the switch, because the tip is replaced while the question site is chosen and
    // has to come back unchanged.
    const QString usualTip = button1.toolTip();
    QTest::mouseClick(&w.child<QRadioButton>(QStringLiteral("gutefrage")), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(enabled(), QList<bool>(3, false));
    EXPECT_FALSE(button1.isEnabled());
    EXPECT_TRUE(w.child<QPushButton>(QStringLiteral("Button5")).isEnabled());
    const QString why = QStringLiteral("Nur mit Google oder Bing: gutefrage.net liefert keine Suchvorschläge.");
    EXPECT_EQ(button1.toolTip(), why);
    for (const QString& name : items)
        EXPECT_EQ(w.child<QAction>(name).toolTip(), why) << name.toStdString();
    QTest::mouseClick(&w.child<QRadioButton>(QStringLiteral("Google")), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(enabled(), QList<bool>(3, true));
    EXPECT_TRUE(button1.isEnabled());
    EXPECT_EQ(button1.toolTip(), usualTip);

    // An empty keyword list expands to nothing, so the harvest it ends with asks no one.
    w.form().Memo1.setText(QString());
    w.child<QAction>(QStringLiteral("Alphabet1")).trigger();
    ProcessEvents();
    EXPECT_EQ(w.form().Form1.caption(), QStringLiteral("Tarnel 0.2b 0 gefunden"));
    // The harvest turns to "Ergebnisse" even when it found nothing.
    EXPECT_EQ(w.child<QTabWidget>(QStringLiteral("PageControl1")).currentIndex(), 1);
}

} // namespace
} // namespace tarnel::test
