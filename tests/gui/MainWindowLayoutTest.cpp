/*
 * Checks the main window's outward form: places and sizes of the controls, captions and menus, the
 * way the keyboard moves through them, and what happens when the window grows. The table
 * sourceControls is shared by several tests; its rectangles are the expected geometry and its row
 * order is the expected tab order, so moving a row changes both the table and the order asked for.
 * The two growth tests measure the result pages, enlarge the window and measure again: the lists
 * must gain exactly what the window gained, while the source controls keep the rectangles of the
 * table. The last test saves images for a person to look at.
 */
#include "ViewTestSupport.h"

#include "lists/TextBoxList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

// The name is the widget's object name. The rectangle is relative to the page TabSheet1, as
// QWidget::geometry() counts from the parent.
struct SourceControl {
    const char* name;
    QRect geometry;
};

// Every control of "Quellen" with its place on the page, in tab order.
const SourceControl sourceControls[] = {
    {"Projekte", {11, 16, 185, 21}},   {"Memo1", {11, 80, 185, 177}},    {"Memo2", {216, 16, 409, 333}},
    {"Button1", {216, 355, 75, 25}},   {"Button2", {121, 355, 75, 25}},  {"Button3", {121, 43, 75, 25}},
    {"Button4", {40, 43, 75, 25}},     {"Button5", {297, 355, 75, 25}},  {"RadioGroup1", {11, 263, 185, 87}},
    {"Google", {25, 280, 113, 17}},    {"Bing", {25, 298, 113, 17}},     {"Button6", {384, 355, 75, 25}},
    {"gutefrage", {25, 316, 136, 17}},
    {"YouTube", {25, 333, 80, 16}},    {"Amazon", {110, 333, 80, 16}},
};

QString nameOf(const SourceControl& control)
{
    return QString::fromUtf8(control.name);
}

// The later source buttons sit inside the frame of the sources, beside each other: they
// cover no other control and no control covers them, their captions are not cut, and
// Tab with the arrow keys reaches them from the checked source as from every other.
TEST(MainWindowLayout, TheLaterSourceButtonsCoverNothingAndAreReachedByKeyboard)
{
    WindowFixture w;
    QWidget& page = w.child(QStringLiteral("TabSheet1"));
    // The frame and the buttons are siblings on the page, not parent and child, so their
    // rectangles share one coordinate system and can be compared directly.
    const QRect frame = w.child(QStringLiteral("RadioGroup1")).geometry();
    for (const char* name : { "YouTube", "Amazon" }) {
        SCOPED_TRACE(name);
        auto& button = w.child<QRadioButton>(QString::fromUtf8(name));
        EXPECT_TRUE(button.isVisible());
        // The frame spans x 11 to 195 and y 263 to 349. YouTube fills x 25 to 104 and Amazon x 110
        // to 189, both in y 333 to 348.
        EXPECT_TRUE(frame.contains(button.geometry()));
        // The size hint is the room the caption and its mark need; a wider hint than the button
        // would mean a cut caption.
        EXPECT_LE(button.sizeHint().width(), button.width());
        // The button itself and the frame around it overlap it by design and are left out.
        // Touching is allowed: gutefrage ends at y 332, and YouTube starts at 333.
        for (QWidget* other : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == &button || other->objectName() == u"RadioGroup1")
                continue;
            EXPECT_FALSE(other->geometry().intersects(button.geometry())) << other->objectName().toStdString();
        }
    }

    // QApplication::focusWidget() depends on the active window, and the key clicks below are sent
    // to whatever it returns.
    QApplication::setActiveWindow(&w.window());
    auto& google = w.child<QRadioButton>(QStringLiteral("Google"));
    google.setFocus();
    ProcessEvents();
    // Down from Google through Bing and gutefrage.net to YouTube, then right to Amazon;
    // each button the arrows land on is chosen, as the window's model shows.
    const std::pair<Qt::Key, const char*> moves[]
        = { { Qt::Key_Down, "Bing" }, { Qt::Key_Down, "gutefrage" }, { Qt::Key_Down, "YouTube" },
              { Qt::Key_Right, "Amazon" }, { Qt::Key_Left, "YouTube" } };
    for (const auto& [key, name] : moves) {
        // The key goes to the widget that has the focus now, not to a fixed one, so the steps
        // build on each other and have to stay in this order.
        QTest::keyClick(QApplication::focusWidget(), key);
        ProcessEvents();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(name));
    }
    EXPECT_TRUE(w.form().YouTube.checked());
    EXPECT_FALSE(w.form().Google.checked());
    // Tab leaves the group and Shift+Tab comes back to the chosen source.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ProcessEvents();
    EXPECT_NE(QApplication::focusWidget()->objectName(), QStringLiteral("YouTube"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("YouTube"));
}

TEST(MainWindowLayout, ClientAreaAndEverySourceControlSitOnThePage)
{
    WindowFixture w;
    // This starting size is also the base of the resize test, which expects 880 x 588 after adding
    // 200 x 150.
    EXPECT_EQ(w.child(QStringLiteral("PageControl1")).size(), QSize(680, 438));
    QWidget& page = w.child(QStringLiteral("TabSheet1"));
    for (const SourceControl& control : sourceControls) {
        SCOPED_TRACE(control.name);
        QWidget& widget = w.child(nameOf(control));
        // The geometry below is compared in page coordinates, which holds only while the control
        // is a direct child of the page.
        EXPECT_EQ(widget.parentWidget(), &page);
        EXPECT_EQ(widget.geometry(), control.geometry);
    }
}

TEST(MainWindowLayout, TabOrderFollowsTheTable)
{
    WindowFixture w;
    QWidget& first = w.child(nameOf(sourceControls[0]));
    QWidget* current = &first;
    for (size_t i = 1; i < std::size(sourceControls); ++i) {
        QWidget& expected = w.child(nameOf(sourceControls[i]));
        // Skip the pieces inside a control (the combo box's line edit) on the way.
        QWidget* next = current->nextInFocusChain();
        // Stops at the expected control or at the next direct child of the page, whichever comes
        // first. From "Projekte" it passes the combo box's line edit and reaches Memo1. A control
        // out of order stops the walk early and fails the check; since the focus chain is a ring,
        // the walk cannot run on forever.
        while (next != &expected && next->parentWidget() != &w.child(QStringLiteral("TabSheet1")))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, &expected) << "after " << current->objectName().toStdString();
        // Continues from the expected control even after a failure, so that one misplaced control
        // does not make the rest of the table fail.
        current = &expected;
    }
}

TEST(MainWindowLayout, TabMovesTheFocusOnInsteadOfTypingIntoATextBox)
{
    WindowFixture w;
    QApplication::setActiveWindow(&w.window());
    auto& memo1 = w.child<QPlainTextEdit>(QStringLiteral("Memo1"));
    memo1.setFocus();
    ProcessEvents();
    // Kept for comparison: a QPlainTextEdit by default inserts a tab character, so moving the
    // focus alone would not show that the text was left as it was.
    const QString before = w.form().Memo1.text();

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(&memo1, &tab);
    ProcessEvents();

    // Memo2 follows Memo1 in the table of controls.
    EXPECT_EQ(QApplication::focusWidget(), &w.child(QStringLiteral("Memo2")));
    EXPECT_EQ(w.form().Memo1.text(), before);
}

TEST(MainWindowLayout, CaptionsTabsAndMenus)
{
    WindowFixture w;
    EXPECT_EQ(w.window().windowTitle(), QStringLiteral("Tarnel 0.2b"));

    // The push buttons' captions carry the letter that Alt presses them with.
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "&Vorschläge"}, {"Button2", "&Speichern"}, {"Button3", "&Laden"}, {"Button4", "Lös&chen"},
        {"Button5", "&Fragen"},     {"Button6", "S&tädte"},    {"Google", "Google"},  {"Bing", "Bing"},
        {"gutefrage", "gutefrage.net (neue)"},
    };
    // Push buttons and radio buttons are read through their common base class, so one table serves
    // both.
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(w.child<QAbstractButton>(QString::fromUtf8(name)).text(), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(w.child<QGroupBox>(QStringLiteral("RadioGroup1")).title(), QStringLiteral("Quellen"));
    EXPECT_EQ(w.child<QComboBox>(QStringLiteral("Projekte")).currentText(), QStringLiteral("Projekte"));
    EXPECT_TRUE(w.child<QRadioButton>(QStringLiteral("Google")).isChecked());

    auto& pages = w.child<QTabWidget>(QStringLiteral("PageControl1"));
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.tabText(0), QStringLiteral("Quellen"));
    EXPECT_EQ(pages.tabText(1), QStringLiteral("Ergebnisse"));
    EXPECT_EQ(pages.tabText(2), QStringLiteral("TMP"));
    EXPECT_TRUE(pages.isTabVisible(0));
    EXPECT_TRUE(pages.isTabVisible(1));
    // The third page exists and can be turned to by index, but its tab is hidden from the user.
    EXPECT_FALSE(pages.isTabVisible(2));
    EXPECT_EQ(pages.currentIndex(), 0);
    auto& results = w.child<QTabWidget>(QStringLiteral("PageControl2"));
    ASSERT_EQ(results.count(), 4);
    EXPECT_EQ(results.tabText(0), QStringLiteral("Suchvorschläge"));
    EXPECT_EQ(results.tabText(1), QStringLiteral("gutefrage.net"));
    EXPECT_EQ(results.tabText(2), QStringLiteral("Übersicht"));
    EXPECT_EQ(results.tabText(3), QStringLiteral("Tabelle"));
    EXPECT_EQ(results.currentIndex(), 0);

    QStringList menuTexts;
    // Flattens the menus into one list, with two spaces of indent for an item and four for an
    // entry of its submenu. An entry that moves to another level therefore fails the comparison
    // just as a changed text does.
    for (QAction* top : w.window().menuBar()->actions()) {
        menuTexts << top->text();
        // "Einstellungen" is chosen right in the menu bar.
        if (top->menu() == nullptr)
            continue;
        for (QAction* item : top->menu()->actions()) {
            menuTexts << QStringLiteral("  ") + item->text();
            if (item->menu() != nullptr)
                for (QAction* sub : item->menu()->actions())
                    menuTexts << QStringLiteral("    ") + sub->text();
        }
    }
    // Each menu and item is reached with its first letter, unless another menu of the
    // bar already has it.
    // A separator shows as an empty text.
    EXPECT_EQ(menuTexts,
        (QStringList { QStringLiteral("&Programm"), QStringLiteral("  &Projekt löschen …"), QStringLiteral("  "),
            QStringLiteral("  &Beenden"), QStringLiteral("&Ergebnisse"), QStringLiteral("  &Speichern unter ... "),
            QStringLiteral("  &Excel-Datei (.xlsx)"), QStringLiteral("  &gutefrage.net"), QStringLiteral("    &CSV"),
            QStringLiteral("    &html"), QStringLiteral("    &xlsx"), QStringLiteral("  &Übersicht"),
            QStringLiteral("    &Bild (.png)"), QStringLiteral("    &Vektorgrafik (.svg)"), QStringLiteral("    &CSV"),
            QStringLiteral("    &Excel-Datei (.xlsx)"), QStringLiteral("  &Verlauf …"), QStringLiteral("Er&weitern"),
            QStringLiteral("  &Alphabet (a–z, ä, ö, ü, 0–9)"), QStringLiteral("  &Präpositionen"),
            QStringLiteral("  &Vergleiche"), QStringLiteral("Ei&nstellungen"), QStringLiteral("&Hilfe"),
            QStringLiteral("  &Über Tarnel") }));
}

TEST(MainWindowLayout, ResizingGrowsTheListsAndKeepsTheSourceControls)
{
    WindowFixture w;
    auto& pages = w.child<QTabWidget>(QStringLiteral("PageControl1"));
    auto& results = w.child<QTabWidget>(QStringLiteral("PageControl2"));
    // Turns to each page before measuring it, because a page gets its current size only once it is
    // shown and events have run. It ends on the first page, so that both calls start from the same
    // state and the source controls are in view afterwards.
    auto sizesOfFilled = [&] {
        std::vector<QSize> sizes;
        pages.setCurrentIndex(1);
        results.setCurrentIndex(0);
        ProcessEvents();
        sizes.push_back(results.size());
        sizes.push_back(w.child(QStringLiteral("Memo4")).size());
        results.setCurrentIndex(1);
        ProcessEvents();
        sizes.push_back(w.child(QStringLiteral("StringGrid1")).size());
        results.setCurrentIndex(2);
        ProcessEvents();
        sizes.push_back(w.child(QStringLiteral("OverviewSplitter1")).size());
        // This page has no visible tab, but it has to grow like the others.
        pages.setCurrentIndex(2);
        ProcessEvents();
        sizes.push_back(w.child(QStringLiteral("Memo3")).size());
        pages.setCurrentIndex(0);
        ProcessEvents();
        return sizes;
    };
    const std::vector<QSize> before = sizesOfFilled();

    w.window().resize(w.window().size() + QSize(200, 150));
    ProcessEvents();

    EXPECT_EQ(pages.size(), QSize(880, 588));
    const std::vector<QSize> after = sizesOfFilled();
    // Both lists are filled in the same order, so the index printed on a failure names the widget:
    // 0 is PageControl2, then Memo4, StringGrid1, OverviewSplitter1 and Memo3.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i] + QSize(200, 150)) << i;
    for (const SourceControl& control : sourceControls)
        EXPECT_EQ(w.child(nameOf(control)).geometry(), control.geometry) << control.name;
}

// The window cannot be made smaller than it starts, so "Quellen" is never cut off.
TEST(MainWindowLayout, TheDefaultSizeIsTheSmallest)
{
    WindowFixture w;
    const QSize start = w.window().size();
    EXPECT_EQ(w.window().minimumSize(), start);

    // Qt limits a requested size to the minimum, so asking for 300 x 200 has to leave the window
    // as it was.
    w.window().resize(300, 200);
    ProcessEvents();
    EXPECT_EQ(w.window().size(), start);
    QWidget& page = w.child(QStringLiteral("TabSheet1"));
    for (const SourceControl& control : sourceControls)
        EXPECT_TRUE(page.rect().contains(w.child(nameOf(control)).geometry())) << control.name;
}

// Maximised, the window gives its room to the lists and the pages of "Ergebnisse".
TEST(MainWindowLayout, AMaximisedWindowGivesTheResultPagesTheRoom)
{
    WindowFixture w;
    auto& pages = w.child<QTabWidget>(QStringLiteral("PageControl1"));
    auto& results = w.child<QTabWidget>(QStringLiteral("PageControl2"));
    // Entry i names the widget that fills tab i of PageControl2. The loop below runs to the tab
    // count, so a new tab needs its entry here, at the same position.
    const char* const filling[] = { "Memo4", "StringGrid1", "OverviewSplitter1", "Tabelle1" };
    auto sizes = [&] {
        std::vector<QSize> shown;
        pages.setCurrentIndex(1);
        for (int i = 0; i < results.count(); ++i) {
            results.setCurrentIndex(i);
            ProcessEvents();
            shown.push_back(w.child(QString::fromUtf8(filling[i])).size());
        }
        // Back to the starting pages, so that the second call measures from the same state as the
        // first.
        results.setCurrentIndex(0);
        pages.setCurrentIndex(0);
        ProcessEvents();
        return shown;
    };
    const std::vector<QSize> before = sizes();
    const QSize screen = w.window().screen()->availableSize();
    // On a screen no larger than the window, maximising would gain nothing and the comparison
    // would say nothing, so the test stops here.
    ASSERT_GT(screen.width(), w.window().width());
    ASSERT_GT(screen.height(), w.window().height());

    w.window().showMaximized();
    ProcessEvents();
    ASSERT_TRUE(w.window().isMaximized());
    // The minimum size equals the starting size, which makes this the growth since the first
    // measurement. It is taken from the window because it depends on the screen.
    const QSize gained = w.window().size() - w.window().minimumSize();
    ASSERT_GT(gained.width(), 0);
    ASSERT_GT(gained.height(), 0);

    const std::vector<QSize> after = sizes();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] + gained) << filling[i];
    for (const SourceControl& control : sourceControls)
        EXPECT_EQ(w.child(nameOf(control)).geometry(), control.geometry) << control.name;
}

TEST(MainWindowLayout, ScreenshotForAReviewer)
{
    WindowFixture w;
    // Longer than Memo2 is wide, so the picture shows the line wrapping at the edge.
    Lines(w.form().Memo2).Add(QStringLiteral("eine sehr lange Zeile, die im Arbeitsfeld am Rand umbricht und nicht "
                                             "hinter dem Rand verschwindet"));
    ProcessEvents();
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(QStringLiteral("main-window.png"))));

    StringGridModel& grid = w.form().StringGrid1;
    const QStringList header{QStringLiteral("Nr."), QStringLiteral("Titel"), QStringLiteral("Beschreibung / Text"),
                             QStringLiteral("Link")};
    // Row 0 is the fixed header row of the grid's initial shape, so these titles go into the first
    // row of ordinary cells.
    for (int c = 0; c < header.size(); ++c)
        grid.setCell(c, 1, header[c]);
    // Data starts at row 2 and is numbered from 1, so r - 1 runs from 1 to 38.
    for (int r = 2; r < 40; ++r)
        for (int c = 0; c < header.size(); ++c)
            grid.setCell(c, r, c == 0 ? QString::number(r - 1) : header[c] + QString::number(r - 1));
    // Raised after the cells are written; without it the view would end at the grid's initial row
    // count, and the later rows would be missing from the picture.
    grid.setRowCount(40);
    // Both tab widgets have to be turned to the grid and the events processed before grab(), which
    // draws the window as it stands at that moment.
    w.child<QTabWidget>(QStringLiteral("PageControl1")).setCurrentIndex(1);
    w.child<QTabWidget>(QStringLiteral("PageControl2")).setCurrentIndex(1);
    ProcessEvents();
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(QStringLiteral("result-grid.png"))));
}

} // namespace
} // namespace tarnel::test
