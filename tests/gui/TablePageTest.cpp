// The page "Tabelle" with real keys and clicks: the filter field, header clicks, the
// selection copied with Ctrl+C and from the context menu.

#include "ViewTestSupport.h"
#include "lists/TextBoxList.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The window on the page "Tabelle" with these suggestions.
class TablePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setActiveWindow(&w.window());
        Lines(w.form().Memo4).SetText(u"kaffee preis\r\nÄrger mit tee\r\nkaffee mit milch\r\napfel tee\r\n"_s);
        w.child<QTabWidget>(u"PageControl1"_s).setCurrentIndex(1);
        w.child<QTabWidget>(u"PageControl2"_s).setCurrentIndex(3);
        ProcessEvents();
    }

    // The first column of the view, top to bottom.
    QStringList shown()
    {
        QStringList texts;
        for (int row = 0; row < view().model()->rowCount(); ++row)
            texts << view().model()->index(row, 0).data().toString();
        return texts;
    }
    QTableView& view() { return w.child<QTableView>(u"Tabelle1"_s); }
    QString count() { return w.child<QLabel>(u"TabelleAnzahl1"_s).text(); }
    void clickHeader(int section)
    {
        QHeaderView* header = view().horizontalHeader();
        const QPoint at(
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ProcessEvents();
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(
            view().viewport(), Qt::LeftButton, modifiers, view().visualRect(view().model()->index(row, 0)).center());
    }

    WindowFixture w;
};

TEST_F(TablePageTest, ShowsTheListAndFiltersAsTheUserTypes)
{
    EXPECT_EQ(shown(), (QStringList { u"kaffee preis"_s, u"Ärger mit tee"_s, u"kaffee mit milch"_s, u"apfel tee"_s }));
    EXPECT_EQ(count(), u"4 von 4"_s);

    auto& filter = w.child<QLineEdit>(u"TabelleFilter1"_s);
    QTest::keyClicks(&filter, u"ÄRGER"_s);
    ProcessEvents();
    EXPECT_EQ(shown(), (QStringList { u"Ärger mit tee"_s }));
    EXPECT_EQ(count(), u"1 von 4"_s);

    filter.selectAll();
    QTest::keyClicks(&filter, u"tee -\"mit tee\""_s);
    ProcessEvents();
    EXPECT_EQ(shown(), (QStringList { u"apfel tee"_s }));
    EXPECT_EQ(w.form().Tabelle1.table().filterText(), u"tee -\"mit tee\""_s);

    // The list changes while the page is in view: the rows follow, the filter stays.
    Lines(w.form().Memo4).SetText(u"grüner tee\r\nkaffee\r\n"_s);
    ProcessEvents();
    EXPECT_EQ(shown(), (QStringList { u"grüner tee"_s }));
    EXPECT_EQ(count(), u"1 von 2"_s);
}

TEST_F(TablePageTest, AHeaderClickSortsAndTheNextTurnsTheOrderRound)
{
    clickHeader(0);
    EXPECT_EQ(shown(), (QStringList { u"apfel tee"_s, u"Ärger mit tee"_s, u"kaffee mit milch"_s, u"kaffee preis"_s }));
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(0);
    EXPECT_EQ(shown(), (QStringList { u"kaffee preis"_s, u"kaffee mit milch"_s, u"Ärger mit tee"_s, u"apfel tee"_s }));
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column starts upwards again.
    clickHeader(2);
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(TablePageTest, CtrlCCopiesTheSelectedRowsWithTheHeader)
{
    QApplication::clipboard()->setText(u"vorher"_s);
    clickRow(1);
    clickRow(3, Qt::ControlModifier);
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
        u"Suchvorschlag\tKeyword\tGruppe\tTreffer\tBeste Position\tQuelle\tErstmals gesehen\tNeu\n"
        "Ärger mit tee\t\tmit\t\t\t\t\t\napfel tee\t\tSonstige\t\t\t\t\t\n"_s);
}

TEST_F(TablePageTest, TheContextMenuSelectsAllCopiesAndOffersTheExports)
{
    QApplication::clipboard()->setText(u"vorher"_s);
    QStringList items;
    const auto choose = [&](const QString& choice) {
        items.clear();
        AnswerNextModal([&items, &choice](QWidget& popup) {
            auto* menu = qobject_cast<QMenu*>(&popup);
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                items << action->text();
                if (action->text() == choice)
                    chosen = action;
            }
            ASSERT_NE(chosen, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        });
        const QPoint at(10, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view().viewport()->mapToGlobal(at));
        QApplication::sendEvent(view().viewport(), &click);
        ProcessEvents();
    };
    choose(u"&Alles auswählen"_s);
    EXPECT_EQ(items,
        (QStringList { u"&Kopieren"_s, u"&Alles auswählen"_s, QString(), u"Als &CSV exportieren …"_s,
            u"Als &Excel-Datei exportieren …"_s }));
    choose(u"&Kopieren"_s);
    EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 5);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"Suchvorschlag\t"_s));
}

TEST_F(TablePageTest, ScreenshotForAReviewer)
{
    HarvestFacts facts;
    QString list;
    const char* const keywords[] = { "kaffee", "kaffee kaufen", "tee" };
    const char* const words[] = { "wie", "was", "für", "mit", "ohne", "online", "günstig", "test" };
    for (int i = 0; i < 40; ++i) {
        const QString keyword = QString::fromUtf8(keywords[i % 3]);
        const QString line = keyword + u' ' + QString::fromUtf8(words[i % 8]) + u' ' + QString::number(i);
        facts.insert(line, TableRow { line, keyword, QString(), 1 + i % 7, 1 + i % 10, u"Google"_s });
        list += line + u"\r\n"_s;
    }
    w.form().KeepHarvestFacts(facts);
    Lines(w.form().Memo4).SetText(list + u"selbst getippt\r\n"_s);
    QTest::keyClicks(&w.child<QLineEdit>(u"TabelleFilter1"_s), u"kaffee -tee"_s);
    clickHeader(3);
    clickHeader(3);
    ProcessEvents();
    EXPECT_EQ(count(), u"27 von 41"_s);
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(u"table-page.png"_s)));
}

} // namespace
} // namespace tarnel::test
