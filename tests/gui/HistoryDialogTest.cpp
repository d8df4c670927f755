// "Verlauf …" with real clicks: it opens on what changed since the run before, a
// Ctrl+click on two other runs compares those, and its buttons export the comparison.
#include "ViewTestSupport.h"
#include "history/History.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QTimeZone>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Keeps the rows in display order, so the comparisons below check the order of the suggestions as
// well as their texts.
QStringList Items(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// The member w is built before the constructor body runs, so its folder and form already exist
// when the runs are recorded there.
class HistoryDialogTest : public ::testing::Test {
protected:
    HistoryDialogTest()
    {
        // Three nightly runs of the project: each loses one suggestion and gains one.
        History history = History::open(w.fixture.folder.file(u"tarnel.sqlite"_s)).history;
        // Neighbouring runs share two texts. Run 3 against run 2 gives "e" as new and "b" as gone;
        // run 3 against run 1 gives "d" and "e" as new, "a" and "b" as gone.
        const QStringList runs[] = { { u"a"_s, u"b"_s, u"c"_s }, { u"b"_s, u"c"_s, u"d"_s },
            { u"c"_s, u"d"_s, u"e"_s } };
        for (int day = 0; day < 3; ++day) {
            HistoryRun run;
            run.project = u"kunde"_s;
            run.source = u"google"_s;
            run.started = QDateTime(QDate(2026, 12, 10 + day), QTime(12, 0), Qt::UTC);
            run.keywords = 1;
            run.requests = 1;
            std::vector<HistorySuggestion> found;
            // The size is read before the element is added, so the third value counts 1, 2, 3
            // within a run.
            for (const QString& text : runs[day])
                found.push_back({ text, u"kaffee"_s, static_cast<int>(found.size()) + 1, 1 });
            history.record(run, found);
        }
        // Has to equal the project recorded above, or the dialog would find no runs for it.
        w.form().Projekte.setEditText(u"kunde"_s);
    }

    // Chooses "Ergebnisse" › "Verlauf …" and hands the open dialog to `use`.
    void openHistory(const std::function<void(QWidget&)>& use)
    {
        // Without this flag a menu item that opens nothing would pass, since none of the checks
        // inside `use` would have run.
        bool used = false;
        // Registered before the trigger below, because the dialog has to be answered while
        // trigger() is still running. A failed ASSERT inside `use` returns from that lambda only,
        // so the dialog is still closed.
        AnswerNextModal([&](QWidget& dialog) {
            use(dialog);
            used = true;
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
        });
        w.window().findChild<QAction*>(u"Verlauf1"_s)->trigger();
        EXPECT_TRUE(used);
    }

    WindowFixture w;
};

TEST_F(HistoryDialogTest, OpensOnTheLastTwoRunsAndComparesTheTwoTheUserPicks)
{
    openHistory([&](QWidget& dialog) {
        auto& runs = *dialog.findChild<QTableWidget*>(u"VerlaufLaeufe1"_s);
        auto& fresh = *dialog.findChild<QListWidget*>(u"VerlaufNeu1"_s);
        auto& gone = *dialog.findChild<QListWidget*>(u"VerlaufWeg1"_s);
        ASSERT_EQ(runs.rowCount(), 3);
        // The run is stored in UTC but shown in local time; converting the expected value too
        // keeps the check independent of the machine's time zone.
        EXPECT_EQ(runs.item(2, 1)->text(), QDateTime(QDate(2026, 12, 12), QTime(12, 0), Qt::UTC)
                                                .toLocalTime()
                                                .toString(u"dd.MM.yyyy HH:mm"));
        EXPECT_EQ(runs.item(2, 5)->text(), u"1"_s); // one new suggestion in the last run
        EXPECT_EQ(Items(fresh), QStringList { u"e"_s });
        EXPECT_EQ(Items(gone), QStringList { u"b"_s });
        EXPECT_EQ(dialog.findChild<QLabel*>(u"VerlaufNeuTitel1"_s)->text(), u"Neu in Lauf 3 (1)"_s);

        // The first run, then Ctrl+click on the last: what two nights changed.
        const auto rowAt = [&](int row) { return runs.visualItemRect(runs.item(row, 0)).center(); };
        // A plain click leaves a single run selected. One run gives nothing to compare, so the
        // list empties and the export is disabled.
        QTest::mouseClick(runs.viewport(), Qt::LeftButton, {}, rowAt(0));
        EXPECT_EQ(fresh.count(), 0);
        EXPECT_FALSE(dialog.findChild<QPushButton*>(u"VerlaufCSV1"_s)->isEnabled());
        QTest::mouseClick(runs.viewport(), Qt::LeftButton, Qt::ControlModifier, rowAt(2));
        EXPECT_EQ(Items(fresh), (QStringList { u"d"_s, u"e"_s }));
        EXPECT_EQ(Items(gone), (QStringList { u"a"_s, u"b"_s }));

        ASSERT_TRUE(dialog.grab().save(ArtifactPath(u"history-dialog.png"_s)));
        // The answer is queued before the click, because the export asks for its file name during
        // the click.
        w.fixture.saveDialog.answerOk(w.fixture.folder.file(u"projekte/vergleich.csv"_s));
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"VerlaufCSV1"_s), Qt::LeftButton);
    });
    // The file starts with the UTF-8 byte order mark, and \xC3\x84 is "Ä". The escape ends there
    // because the "n" that follows is no hex digit.
    EXPECT_EQ(w.fixture.folder.read(u"projekte/vergleich.csv"_s),
        "\xEF\xBB\xBF\xC3\x84nderung,Suchvorschlag\r\nneu,d\r\nneu,e\r\nweggefallen,a\r\nweggefallen,b\r\n");
    EXPECT_TRUE(w.fixture.errors.shown().empty());
}

TEST_F(HistoryDialogTest, AProjectWithoutRunsSaysSo)
{
    // Replaces the project set by the fixture; nothing was recorded under this name, although the
    // history itself holds three runs.
    w.form().Projekte.setEditText(u"neu"_s);
    openHistory([&](QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QTableWidget*>(u"VerlaufLaeufe1"_s)->rowCount(), 0);
        EXPECT_EQ(dialog.findChild<QLabel*>(u"VerlaufHinweis1"_s)->text(),
            u"Für das Projekt neu gibt es noch keine Läufe im Verlauf."_s);
        EXPECT_FALSE(dialog.findChild<QPushButton*>(u"VerlaufXLSX1"_s)->isEnabled());
    });
}

} // namespace
} // namespace tarnel::test
