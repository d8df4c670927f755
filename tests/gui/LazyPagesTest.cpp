// The pages behind "Quellen" are built when they are first shown: they must then look
// and behave as if they had been there from the start.

#include "ViewTestSupport.h"
#include "lists/TextBoxList.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

struct LazyCase {
    const char* page;
    int outer; // the page of PageControl1 that holds it
    int inner; // its page of PageControl2, or -1
    const char* widget; // the widget that fills it
    // Changes the models before the page is first shown.
    std::function<void(TForm1&)> prepare;
    // Checks that the new page shows what the models hold.
    std::function<void(WindowFixture&)> shows;
};

// The first show of a page, by the user's click on its tab.
class FirstShowTest : public ::testing::TestWithParam<LazyCase> { };

TEST_P(FirstShowTest, BuildsThePageLaidOutBeforeItPaintsAndShowsItsModels)
{
    const LazyCase& c = GetParam();
    WindowFixture w;
    c.prepare(w.form());
    ProcessEvents();
    // Not looked up with child(), which would build every page.
    ASSERT_EQ(w.window().findChild<QWidget*>(QString::fromUtf8(c.widget)), nullptr) << "built at the start";

    auto& outer = *w.window().findChild<QTabWidget*>(u"PageControl1"_s);
    outer.setCurrentIndex(c.outer);
    if (c.inner >= 0) {
        auto* inner = w.window().findChild<QTabWidget*>(u"PageControl2"_s);
        ASSERT_NE(inner, nullptr);
        inner->setCurrentIndex(c.inner);
    }

    // Before any event is processed, so before the page paints: the widget is there,
    // in view, filling its page.
    auto* widget = w.window().findChild<QWidget*>(QString::fromUtf8(c.widget));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromUtf8(c.page));
    EXPECT_EQ(widget->geometry(), widget->parentWidget()->rect());
    EXPECT_GT(widget->width(), 400);

    ProcessEvents();
    c.shows(w);
}

const LazyCase Cases[] = {
    { "Suchvorschläge", 1, 0, "Memo4",
        [](TForm1& f) {
            Lines(f.Memo4).SetText(u"kaffee preis\r\nkaffee mit milch\r\n"_s);
            f.bertrag1.setEnabled(false);
        },
        [](WindowFixture& w) {
            auto& memo4 = w.child<QPlainTextEdit>(u"Memo4"_s);
            EXPECT_EQ(memo4.toPlainText(), u"kaffee preis\nkaffee mit milch\n"_s);
            auto& transfer = w.child<QAction>(u"bertrag1"_s);
            EXPECT_EQ(transfer.text(), u"Übertrag"_s);
            EXPECT_FALSE(transfer.isEnabled());
            // Typing reaches the model.
            memo4.selectAll();
            memo4.insertPlainText(u"kaffee bohnen\n"_s);
            EXPECT_EQ(w.form().Memo4.text(), u"kaffee bohnen\r\n"_s);
        } },
    { "TabSheet4", 1, 1, "StringGrid1",
        [](TForm1& f) {
            f.StringGrid1.setCell(2, 3, u"Zelle"_s);
            f.StringGrid1.setColWidth(2, 120);
        },
        [](WindowFixture& w) {
            auto& view = w.child<QTableView>(u"StringGrid1"_s);
            EXPECT_EQ(view.model()->index(2, 1).data().toString(), u"Zelle"_s);
            EXPECT_EQ(view.columnWidth(1), 121);
            w.form().StringGrid1.setCell(1, 1, u"später"_s);
            ProcessEvents();
            EXPECT_EQ(view.model()->index(0, 0).data().toString(), u"später"_s);
        } },
    { "Übersicht", 1, 2, "OverviewSplitter1",
        [](TForm1& f) {
            Lines(f.Memo1).SetText(u"kaffee\r\n"_s);
            Lines(f.Memo4).SetText(
                u"wie lange kaffee kochen\r\nwie kaffee mahlen\r\nkaffee mit milch\r\nkaffee preis\r\n"_s);
        },
        [](WindowFixture& w) {
            // Grouped as it came into view, with the exports on the wheel.
            auto& tree = w.child<QTreeWidget>(u"OverviewTree1"_s);
            QStringList groups;
            for (int i = 0; i < tree.topLevelItemCount(); ++i)
                groups << tree.topLevelItem(i)->text(0);
            EXPECT_EQ(groups, (QStringList { u"wie (2)"_s, u"mit (1)"_s, u"Sonstige (1)"_s }));
            QStringList exports;
            for (QAction* action : w.child(u"Overview1"_s).actions())
                exports << action->objectName();
            EXPECT_EQ(
                exports, (QStringList { u"OverviewPNG1"_s, u"OverviewSVG1"_s, u"OverviewCSV1"_s, u"OverviewXLSX1"_s }));
        } },
    { "TabSheet3", 2, -1, "Memo3", [](TForm1& f) { Lines(f.Memo3).SetText(u"notiz\r\n"_s); },
        [](WindowFixture& w) { EXPECT_EQ(w.child<QPlainTextEdit>(u"Memo3"_s).toPlainText(), u"notiz\n"_s); } },
};

INSTANTIATE_TEST_SUITE_P(Pages, FirstShowTest, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<LazyCase>& tested) { return std::string(tested.param.widget); });

// A handler that turns to a page builds it through the models, in the middle of the
// window's refresh; the pages it does not show stay unbuilt.
TEST(LazyPages, APageTheModelTurnsToIsBuiltThenAndOnlyIt)
{
    WindowFixture w;
    w.form().StringGrid1.setCell(1, 0, u"Titel"_s);
    w.form().PageControl2.setActivePage(w.form().TabSheet4);
    w.form().PageControl1.setActivePage(w.form().TabSheet2);
    ProcessEvents();

    auto* view = w.window().findChild<QTableView*>(u"StringGrid1"_s);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), u"Titel"_s);
    EXPECT_EQ(w.window().findChild<QTabWidget*>(u"PageControl2"_s)->currentIndex(), 1);
    EXPECT_EQ(w.window().findChild<QWidget*>(u"Memo4"_s), nullptr);
    EXPECT_EQ(w.window().findChild<QWidget*>(u"OverviewSplitter1"_s), nullptr);
    EXPECT_EQ(w.window().findChild<QWidget*>(u"Memo3"_s), nullptr);

    // A tab click still reaches the model once the page is built.
    w.window().findChild<QTabWidget*>(u"PageControl2"_s)->setCurrentIndex(0);
    EXPECT_EQ(w.form().PageControl2.activePage(), &w.form().Suchvorschläge);
    EXPECT_NE(w.window().findChild<QWidget*>(u"Memo4"_s), nullptr);
}

} // namespace
} // namespace tarnel::test
