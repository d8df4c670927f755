#include "ViewTestSupport.h"
#include "gui/WheelView.h"
#include "lists/TextBoxList.h"
#include "support/SuggestionPhrases.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct OverviewWindow : WindowFixture {
    OverviewWindow()
    {
        QApplication::setActiveWindow(&window());
        Lines(form().Memo1).SetText(u"kaffee\r\n"_s);
        ProcessEvents();
    }
    WheelView& wheel() { return child<WheelView>(u"Overview1"_s); }
    QTreeWidget& tree() { return child<QTreeWidget>(u"OverviewTree1"_s); }
    QWidget& viewport() { return *child<QScrollArea>(u"OverviewScroll1"_s).viewport(); }
    void showPage(int results = 2)
    {
        child<QTabWidget>(u"PageControl1"_s).setCurrentIndex(1);
        child<QTabWidget>(u"PageControl2"_s).setCurrentIndex(results);
        ProcessEvents();
    }
    QStringList groups()
    {
        QStringList texts;
        for (int i = 0; i < tree().topLevelItemCount(); ++i)
            texts << tree().topLevelItem(i)->text(0);
        return texts;
    }
    // The picture's point in the middle of the view.
    QPointF shownCentre()
    {
        const QPoint middle(viewport().width() / 2, viewport().height() / 2);
        return wheel().toPicture(wheel().mapFrom(&viewport(), QPointF(middle)));
    }
    void key(int key)
    {
        QTest::keyClick(&child<QWidget>(u"OverviewTree1"_s), static_cast<Qt::Key>(key), Qt::ControlModifier);
        ProcessEvents();
    }
};

// The page groups the list when it comes into view and while it is in view; out of
// view the list may change without the page doing anything.
TEST(OverviewPage, FollowsTheListWhileInView)
{
    OverviewWindow w;
    Lines(w.form().Memo4)
        .SetText(u"wie lange kaffee kochen\r\nwie kaffee mahlen\r\nkaffee mit milch\r\nkaffee preis\r\n"_s);
    ProcessEvents();
    EXPECT_EQ(w.form().Overview1.overview().total(), 0); // not yet in view

    w.showPage();
    EXPECT_EQ(w.groups(), (QStringList { u"wie (2)"_s, u"mit (1)"_s, u"Sonstige (1)"_s }));
    QTreeWidgetItem* wie = w.tree().topLevelItem(0);
    ASSERT_EQ(wie->childCount(), 2);
    EXPECT_EQ(wie->child(0)->text(0), u"wie lange kaffee kochen"_s);
    EXPECT_EQ(wie->child(1)->text(0), u"wie kaffee mahlen"_s);
    EXPECT_EQ(w.wheel().wheel().groups.size(), 3);
    EXPECT_EQ(w.wheel().wheel().centreLines.constFirst().text, u"kaffee"_s);

    Lines(w.form().Memo4).Add(u"warum kaffee"_s);
    ProcessEvents();
    EXPECT_EQ(w.groups(), (QStringList { u"wie (2)"_s, u"warum (1)"_s, u"mit (1)"_s, u"Sonstige (1)"_s }));

    w.showPage(0);
    Lines(w.form().Memo4).Add(u"kaffee ohne zucker"_s);
    ProcessEvents();
    EXPECT_EQ(w.groups().size(), 4);
    w.showPage();
    EXPECT_EQ(
        w.groups(), (QStringList { u"wie (2)"_s, u"warum (1)"_s, u"mit (1)"_s, u"ohne (1)"_s, u"Sonstige (1)"_s }));
}

// A word file edited while the page is in view regroups the list.
TEST(OverviewPage, FollowsAnEditedWordFile)
{
    OverviewWindow w;
    Lines(w.form().Memo4).SetText(u"wie kaffee mahlen\r\nkaffee preis\r\n"_s);
    w.showPage();
    ASSERT_EQ(w.groups(), (QStringList { u"wie (1)"_s, u"Sonstige (1)"_s }));

    w.fixture.folder.write(u"fragen.txt"_s, "wie\r\npreis\r\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return w.groups() == QStringList { u"wie (1)"_s, u"preis (1)"_s };
        },
        5000))
        << w.groups().join(u", "_s).toStdString();
}

// A small wheel starts whole in view at its own size; a large one fitted into the view.
// Ctrl++ and Ctrl+- zoom by a step, Ctrl+0 and "Einpassen" fit the whole wheel in.
TEST(OverviewPage, ZoomsWithKeysAndButtons)
{
    OverviewWindow w;
    Lines(w.form().Memo4).SetText(u"wie kaffee mahlen\r\nkaffee mit milch\r\n"_s);
    w.showPage();
    const QRectF small = w.wheel().wheel().bounds;
    EXPECT_LE(w.wheel().zoom(), 1);
    EXPECT_LE(small.width() * w.wheel().zoom(), w.viewport().width());
    EXPECT_LE(small.height() * w.wheel().zoom(), w.viewport().height());
    EXPECT_EQ(w.wheel().size(), w.viewport().size()); // nothing to scroll to
    EXPECT_NEAR(w.shownCentre().x(), small.center().x(), 1);
    EXPECT_NEAR(w.shownCentre().y(), small.center().y(), 1);

    Lines(w.form().Memo4).SetText(SuggestionPhrases(300).join(u"\r\n"_s));
    ProcessEvents();
    const QRectF large = w.wheel().wheel().bounds;
    ASSERT_GT(large.width(), w.viewport().width());
    const qreal started = w.wheel().zoom();
    EXPECT_LT(started, 1);
    EXPECT_EQ(w.wheel().size(), w.viewport().size());
    EXPECT_LE(large.width() * started, w.viewport().width());
    EXPECT_LE(large.height() * started, w.viewport().height());
    EXPECT_NEAR(w.shownCentre().x(), large.center().x(), 1 / started); // within a pixel of the view
    EXPECT_NEAR(w.shownCentre().y(), large.center().y(), 1 / started);

    const QPointF middle = w.shownCentre();
    w.key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(w.wheel().zoom(), started * WheelView::ZoomStep);
    EXPECT_NEAR(w.shownCentre().x(), middle.x(), 1 / started); // about the middle of the view
    w.key(Qt::Key_Minus);
    w.key(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(w.wheel().zoom(), started / WheelView::ZoomStep);

    w.key(Qt::Key_0);
    EXPECT_EQ(w.wheel().size(), w.viewport().size());
    EXPECT_LE(large.width() * w.wheel().zoom(), w.viewport().width());
    EXPECT_LE(large.height() * w.wheel().zoom(), w.viewport().height());
    const qreal fitted = w.wheel().zoom();
    EXPECT_DOUBLE_EQ(fitted, started);

    QTest::mouseClick(&w.child<QToolButton>(u"Vergroessern1"_s), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w.wheel().zoom(), fitted * WheelView::ZoomStep);
    QTest::mouseClick(&w.child<QToolButton>(u"Verkleinern1"_s), Qt::LeftButton);
    QTest::mouseClick(&w.child<QToolButton>(u"Verkleinern1"_s), Qt::LeftButton);
    QTest::mouseClick(&w.child<QToolButton>(u"Einpassen1"_s), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w.wheel().zoom(), fitted);

    // A fitted wheel stays fitted when the window grows.
    w.window().resize(w.window().size() + QSize(200, 150));
    ProcessEvents();
    EXPECT_GT(w.wheel().zoom(), fitted);
    EXPECT_EQ(w.wheel().size(), w.viewport().size());
}

// Until the user zooms, the wheel is fitted anew to the room the window gives it; after
// that the zoom is the user's.
TEST(OverviewPage, StartFitsTheRoomUntilTheUserZooms)
{
    OverviewWindow w;
    Lines(w.form().Memo4).SetText(SuggestionPhrases(300).join(u"\r\n"_s));
    w.showPage();
    const QSize start = w.window().size();
    const qreal small = w.wheel().zoom();
    ASSERT_LT(small, 1);

    w.window().resize(start + QSize(200, 150));
    ProcessEvents();
    const qreal grown = w.wheel().zoom();
    EXPECT_GT(grown, small);
    EXPECT_EQ(w.wheel().size(), w.viewport().size()); // whole in view
    // Within a pixel of the view.
    EXPECT_NEAR(w.shownCentre().x(), w.wheel().wheel().bounds.center().x(), 1 / grown);

    w.key(Qt::Key_Plus);
    w.window().resize(start);
    ProcessEvents();
    EXPECT_DOUBLE_EQ(w.wheel().zoom(), grown * WheelView::ZoomStep);
}

// Ctrl with the mouse wheel zooms about the cursor: the point under it stays.
TEST(OverviewPage, CtrlMouseWheelZoomsAboutTheCursor)
{
    OverviewWindow w;
    Lines(w.form().Memo4).SetText(SuggestionPhrases(300).join(u"\r\n"_s));
    w.showPage();
    w.wheel().zoomBy(1 / w.wheel().zoom()); // larger than the view, so that it can move
    ProcessEvents();
    const QPointF cursor(60, 50);
    const QPointF before = w.wheel().toPicture(w.wheel().mapFrom(&w.viewport(), cursor));

    const QPointF at = w.wheel().mapFrom(&w.viewport(), cursor);
    QWheelEvent notch(at, w.wheel().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w.wheel(), &notch);
    ProcessEvents();

    EXPECT_DOUBLE_EQ(w.wheel().zoom(), WheelView::ZoomStep);
    const QPointF after = w.wheel().toPicture(w.wheel().mapFrom(&w.viewport(), cursor));
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);
}

// Choosing a suggestion in the tree brings it into the wheel's view, readable.
TEST(OverviewPage, ChosenSuggestionIsShownOnTheWheel)
{
    OverviewWindow w;
    Lines(w.form().Memo4).SetText(SuggestionPhrases(300).join(u"\r\n"_s));
    w.showPage();
    w.key(Qt::Key_0);
    QTreeWidgetItem* group = w.tree().topLevelItem(2);
    group->setExpanded(true);
    ProcessEvents();
    QTreeWidgetItem* member = group->child(group->childCount() - 1);
    w.tree().scrollToItem(member);
    const QRect place = w.tree().visualItemRect(member);
    const QPoint onText(std::min(place.center().x(), w.tree().viewport()->width() - 5), place.center().y());
    QTest::mouseClick(w.tree().viewport(), Qt::LeftButton, {}, onText);
    ProcessEvents();

    EXPECT_GE(w.wheel().zoom(), 1);
    const QRectF bounds = w.wheel().wheel().groups[2].members.constLast().bounds;
    const QPointF shown = w.wheel().mapTo(&w.viewport(), w.wheel().toWidget(bounds.center()));
    EXPECT_TRUE(QRectF(w.viewport().rect()).contains(shown)) << shown.x() << ", " << shown.y();
}

// The wheel's context menu holds the overview's exports, the items of the menu.
TEST(OverviewPage, ContextMenuHoldsTheExports)
{
    OverviewWindow w;
    QStringList names;
    for (QAction* action : w.wheel().actions())
        names << action->objectName();
    EXPECT_EQ(names, (QStringList { u"OverviewPNG1"_s, u"OverviewSVG1"_s, u"OverviewCSV1"_s, u"OverviewXLSX1"_s }));
    EXPECT_EQ(w.wheel().contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST(OverviewPage, ScreenshotForAReviewer)
{
    OverviewWindow w;
    Lines(w.form().Memo4).SetText(SuggestionPhrases(300).join(u"\r\n"_s));
    w.showPage();
    w.tree().topLevelItem(0)->setExpanded(true);
    ProcessEvents();
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(u"overview-page.png"_s)));
    w.key(Qt::Key_0);
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(u"overview-page-fitted.png"_s)));
}

} // namespace
} // namespace tarnel::test
