// The page "Tabelle" with real keys and clicks: the filter field, header clicks, the
// selection copied with Ctrl+C and from the context menu, the column widths, Ctrl+F and
// Escape, the sort mark.

#include "ViewTestSupport.h"
#include "gui/ProgramStyle.h"
#include "lists/TextBoxList.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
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
        // The focus checks need an active window: hasFocus() is false for widgets of an inactive
        // one.
        QApplication::setActiveWindow(&w.window());
        // The table takes its rows from this memo, one for each line; the line end after the last
        // one adds no fifth row.
        Lines(w.form().Memo4).SetText(u"kaffee preis\r\nÄrger mit tee\r\nkaffee mit milch\r\napfel tee\r\n"_s);
        w.child<QTabWidget>(u"PageControl1"_s).setCurrentIndex(1);
        // Tab 3 of the inner pages is "Tabelle". Looking the inner control up by name also builds
        // pages not shown so far.
        w.child<QTabWidget>(u"PageControl2"_s).setCurrentIndex(3);
        ProcessEvents();
    }

    // The first column of the view, top to bottom.
    QStringList shown()
    {
        // Read through the view's own model, so the texts come filtered and sorted as the user
        // sees them, not in the order of the memo.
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
        // The middle of the section, in the coordinates of the header's viewport, which receives
        // the click. Near an edge the mouse would take hold of the column's width instead of
        // sorting.
        const QPoint at(
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ProcessEvents();
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // The row counts as shown, after filter and sorting. Pass the Ctrl modifier to add a row
        // to the selection.
        QTest::mouseClick(
            view().viewport(), Qt::LeftButton, modifiers, view().visualRect(view().model()->index(row, 0)).center());
    }

    WindowFixture w;
};

TEST_F(TablePageTest, ShowsTheListAndFiltersAsTheUserTypes)
{
    // Before any header click the rows stand in the order of the list.
    EXPECT_EQ(shown(), (QStringList { u"kaffee preis"_s, u"Ärger mit tee"_s, u"kaffee mit milch"_s, u"apfel tee"_s }));
    EXPECT_EQ(count(), u"4 von 4"_s);

    auto& filter = w.child<QLineEdit>(u"TabelleFilter1"_s);
    // Capitals find "Ärger" as well, so the case is ignored for umlauts too.
    QTest::keyClicks(&filter, u"ÄRGER"_s);
    ProcessEvents();
    EXPECT_EQ(shown(), (QStringList { u"Ärger mit tee"_s }));
    EXPECT_EQ(count(), u"1 von 4"_s);

    filter.selectAll();
    // Two rows contain "tee". The quoted phrase after the minus removes "Ärger mit tee", which
    // leaves "apfel tee".
    QTest::keyClicks(&filter, u"tee -\"mit tee\""_s);
    ProcessEvents();
    EXPECT_EQ(shown(), (QStringList { u"apfel tee"_s }));
    // The form's table holds the same filter text as the field, not just the view.
    EXPECT_EQ(w.form().Tabelle1.table().filterText(), u"tee -\"mit tee\""_s);

    // The list changes while the page is in view: the rows follow, the filter stays.
    Lines(w.form().Memo4).SetText(u"grüner tee\r\nkaffee\r\n"_s);
    ProcessEvents();
    // The kept filter applies to the new lines: "grüner tee" has "tee" without "mit tee", and
    // "kaffee" has no "tee".
    EXPECT_EQ(shown(), (QStringList { u"grüner tee"_s }));
    EXPECT_EQ(count(), u"1 von 2"_s);
}

TEST_F(TablePageTest, AHeaderClickSortsAndTheNextTurnsTheOrderRound)
{
    clickHeader(0);
    // "Ärger" sorts as if written with a plain A, between "apfel" and "kaffee"; by character codes
    // it would come last.
    EXPECT_EQ(shown(), (QStringList { u"apfel tee"_s, u"Ärger mit tee"_s, u"kaffee mit milch"_s, u"kaffee preis"_s }));
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(0);
    EXPECT_EQ(shown(), (QStringList { u"kaffee preis"_s, u"kaffee mit milch"_s, u"Ärger mit tee"_s, u"apfel tee"_s }));
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column starts upwards again.
    clickHeader(2);
    // Column 0 was left descending, and that order must not carry over to the newly clicked
    // column.
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(view().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(TablePageTest, CtrlCCopiesTheSelectedRowsWithTheHeader)
{
    // A known text beforehand, so that a copy that does nothing is noticed and no earlier
    // clipboard content can pass for the result.
    QApplication::clipboard()->setText(u"vorher"_s);
    clickRow(1);
    clickRow(3, Qt::ControlModifier);
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    // Eight columns separated by tabs, and a line end after each row, the last included. The lines
    // were only set as text, without harvest facts, so keyword, hits and position stay empty; only
    // the group is filled. Rows 0 and 2 are not selected and must be missing.
    EXPECT_EQ(QApplication::clipboard()->text(),
        u"Suchvorschlag\tKeyword\tGruppe\tTreffer\tBeste Position\tQuelle\tErstmals gesehen\tNeu\n"
        "Ärger mit tee\t\tmit\t\t\t\t\t\napfel tee\t\tSonstige\t\t\t\t\t\n"_s);
}

TEST_F(TablePageTest, TheContextMenuSelectsAllCopiesAndOffersTheExports)
{
    QApplication::clipboard()->setText(u"vorher"_s);
    QStringList items;
    // Opens the context menu, notes its items and clicks the one with this text. The selection
    // stays between calls, so "Alles auswählen" prepares the copy that follows.
    const auto choose = [&](const QString& choice) {
        // Keeps only the items of the menu opened last.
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
            // A real click on the item, which also closes the menu.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        });
        const QPoint at(10, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view().viewport()->mapToGlobal(at));
        // The answer is already waiting at this point, since the menu may hold up this call until
        // it is closed.
        QApplication::sendEvent(view().viewport(), &click);
        ProcessEvents();
    };
    choose(u"&Alles auswählen"_s);
    // The empty text is the separator between the editing items and the exports.
    EXPECT_EQ(items,
        (QStringList { u"&Kopieren"_s, u"&Alles auswählen"_s, QString(), u"Als &CSV exportieren …"_s,
            u"Als CSV &für Excel exportieren …"_s, u"Als &Excel-Datei exportieren …"_s }));
    choose(u"&Kopieren"_s);
    // Five line ends: the header and all four rows.
    EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 5);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"Suchvorschlag\t"_s));
}

// Rows with a keyword and numbers, so that every column has texts of its own width.
void FillWithHarvest(TForm1& form, int count)
{
    // The facts are keyed by the very text of the line, which is how they belong to a row of the
    // list. The running number keeps the lines distinct, so no entry replaces another.
    HarvestFacts facts;
    QString list;
    for (int i = 0; i < count; ++i) {
        // Short and long keywords take turns, so the column has to fit the longer one and not just
        // the first row.
        const QString keyword = i % 2 == 0 ? u"kaffee"_s : u"kaffeevollautomat mit mahlwerk"_s;
        const QString line = keyword + u" frage "_s + QString::number(i);
        facts.insert(line, TableRow { line, keyword, QString(), 1 + i, 1 + i % 10, u"Google"_s });
        list += line + u"\r\n"_s;
    }
    form.KeepHarvestFacts(facts);
    Lines(form.Memo4).SetText(list);
}

TEST_F(TablePageTest, TheSuggestionTakesTheSpareWidthAndTheOthersFitTheirTexts)
{
    FillWithHarvest(w.form(), 60);
    ProcessEvents();
    QHeaderView* header = view().horizontalHeader();
    const auto sizes = [header] {
        QList<int> all;
        for (int c = 0; c < header->count(); ++c)
            all << header->sectionSize(c);
        return all;
    };
    // Qt's own measure of a column's cells (QTableView hides it, its base does not).
    const auto cellsNeed = [this](int c) { return static_cast<QAbstractItemView&>(view()).sizeHintForColumn(c); };
    const int suggestion = 0;
    // Makes sure that column 0 is the one meant to stretch, as everything below rests on it.
    ASSERT_EQ(view().model()->headerData(suggestion, Qt::Horizontal).toString(), u"Suchvorschlag"_s);
    const QList<int> before = sizes();
    const int viewportBefore = view().viewport()->width();

    // As maximised on a wide screen (the test's screen is small).
    w.window().resize(1800, w.window().height());
    ProcessEvents();
    const QList<int> after = sizes();
    // Proves that the window really grew. Otherwise unchanged widths would say nothing about who
    // takes the spare room.
    ASSERT_GT(view().viewport()->width(), viewportBefore + 100);

    // The other columns keep their width, which Qt's own measure of header (with the
    // sort mark) and cells confirms; the last one does not stretch.
    for (int c = 0; c < header->count(); ++c) {
        if (c == suggestion)
            continue;
        const QString name = view().model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(after[c], before[c]) << name.toStdString();
        // The wider of header and cells decides. The lower bound means that no text is cut off,
        // the upper one that at most two pixels are wasted.
        const int needed = std::max(header->sectionSizeHint(c), cellsNeed(c));
        EXPECT_GE(after[c], needed) << name.toStdString();
        EXPECT_LE(after[c], needed + 2) << name.toStdString();
    }
    // The suggestion takes every pixel the others leave: no gap, no scroll bar.
    int all = 0;
    for (const int size : after)
        all += size;
    EXPECT_EQ(all, view().viewport()->width());
    EXPECT_GT(after[suggestion], before[suggestion]);
    EXPECT_GE(after[suggestion], cellsNeed(suggestion));
    EXPECT_FALSE(view().horizontalScrollBar()->isVisible());

    // A column the user widens takes its room from the suggestion.
    header->resizeSection(1, after[1] + 40);
    // The 40 pixels come off the suggestion alone, so the columns together still fill the
    // viewport.
    EXPECT_EQ(header->sectionSize(suggestion), after[suggestion] - 40);
}

TEST_F(TablePageTest, CtrlFGoesToTheFilterAndEscapeEmptiesIt)
{
    auto& filter = w.child<QLineEdit>(u"TabelleFilter1"_s);
    clickRow(1);
    // The shortcut has to be tried from the table, so the click must have moved the focus there
    // first.
    ASSERT_TRUE(view().hasFocus());
    QTest::keyClick(&view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter.hasFocus());

    QTest::keyClicks(&filter, u"kaffee"_s);
    ProcessEvents();
    EXPECT_EQ(count(), u"2 von 4"_s);
    // Again from the table: the filter's text is selected, so typing replaces it.
    view().setFocus();
    // Sent to the window this time, not to the table, and it has to reach the filter all the same.
    QTest::keyClick(&w.window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter.hasFocus());
    EXPECT_EQ(filter.selectedText(), u"kaffee"_s);

    QTest::keyClick(&filter, Qt::Key_Escape);
    ProcessEvents();
    // Field, row count and the form's own filter text are checked separately, since emptying the
    // field alone would leave the rows filtered.
    EXPECT_EQ(filter.text(), QString());
    EXPECT_EQ(count(), u"4 von 4"_s);
    EXPECT_EQ(w.form().Tabelle1.table().filterText(), QString());

    // An empty filter leaves Escape to whoever wants it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent by hand, because the event's accepted flag is needed afterwards. A new event counts as
    // accepted, so false means that neither the filter nor a parent it was passed on to took the
    // key.
    QApplication::sendEvent(&filter, &escape);
    EXPECT_FALSE(escape.isAccepted());

    // On another page Ctrl+F is not the table's.
    w.child<QTabWidget>(u"PageControl2"_s).setCurrentIndex(0);
    ProcessEvents();
    QTest::keyClick(&w.window(), Qt::Key_F, Qt::ControlModifier);
    // The filter lost the focus with its page, and the shortcut must not fetch it back.
    EXPECT_FALSE(filter.hasFocus());
}

// Stands on the program's style and notes every primitive drawn through it.
class RecordingStyle final : public QProxyStyle {
public:
    // The proxy style takes ownership of the base style.
    explicit RecordingStyle(QStyle* base)
        : QProxyStyle(base)
    { }
    // Primitives that the base style draws in turn through proxy() come back here as well, so the
    // notes also hold the plain arrows a header mark is made of. The method is const, hence the
    // mutable lists.
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
            header != nullptr && element == PE_IndicatorHeaderArrow)
            headerMarks.push_back(header->sortIndicator);
        drawn.push_back(element);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable std::vector<QStyleOptionHeader::SortIndicator> headerMarks;
    mutable std::vector<PrimitiveElement> drawn;
};

TEST_F(TablePageTest, TheSortMarkPointsUpForAscendingAndDownForDescending)
{
    QHeaderView* header = view().horizontalHeader();
    // A fresh base style of the same name as the application's, since the proxy owns and deletes
    // what it is given.
    RecordingStyle style(new ProgramStyle(QStyleFactory::create(QApplication::style()->name())));
    header->setStyle(&style);
    // setStyle() does not take ownership. The guard is declared after the style and so runs before
    // its destruction; the header never keeps a pointer to a dead style.
    const auto restore = qScopeGuard([header] { header->setStyle(nullptr); });
    const auto drawnArrows = [&] {
        style.drawn.clear();
        style.headerMarks.clear();
        // Paints the header at once, so the notes are complete when the call returns. Clearing
        // them first limits them to this one painting.
        header->grab();
        std::vector<QStyle::PrimitiveElement> arrows;
        for (const QStyle::PrimitiveElement element : style.drawn)
            if (element == QStyle::PE_IndicatorArrowUp || element == QStyle::PE_IndicatorArrowDown)
                arrows.push_back(element);
        return arrows;
    };

    clickHeader(0);
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(drawnArrows(), std::vector { QStyle::PE_IndicatorArrowUp });
    EXPECT_EQ(style.headerMarks.size(), 1U); // one mark, on the sorted column
    clickHeader(0);
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(drawnArrows(), std::vector { QStyle::PE_IndicatorArrowDown });
}

TEST_F(TablePageTest, ScreenshotForAReviewer)
{
    HarvestFacts facts;
    QString list;
    // Keyword and word change at different rhythms (3 and 8), and the number makes each line
    // unique.
    const char* const keywords[] = { "kaffee", "kaffee kaufen", "tee" };
    const char* const words[] = { "wie", "was", "für", "mit", "ohne", "online", "günstig", "test" };
    for (int i = 0; i < 40; ++i) {
        const QString keyword = QString::fromUtf8(keywords[i % 3]);
        const QString line = keyword + u' ' + QString::fromUtf8(words[i % 8]) + u' ' + QString::number(i);
        facts.insert(line, TableRow { line, keyword, QString(), 1 + i % 7, 1 + i % 10, u"Google"_s });
        list += line + u"\r\n"_s;
    }
    w.form().KeepHarvestFacts(facts);
    // The last line has no facts, as if the user had typed it into the memo.
    Lines(w.form().Memo4).SetText(list + u"selbst getippt\r\n"_s);
    QTest::keyClicks(&w.child<QLineEdit>(u"TabelleFilter1"_s), u"kaffee -tee"_s);
    // The first click sorts the hits upwards, the second turns them round, so the most hits come
    // first.
    clickHeader(3);
    clickHeader(3);
    ProcessEvents();
    // The keyword index i % 3 is 0 for 14 of the 40 lines and 1 for 13, which makes 27 with
    // "kaffee". The 13 "tee" lines and the typed one are filtered out, but count in the total of
    // 41.
    EXPECT_EQ(count(), u"27 von 41"_s);
    ASSERT_TRUE(w.window().grab().save(ArtifactPath(u"table-page.png"_s)));
}

} // namespace
} // namespace tarnel::test
