// The page "Tabelle" over every source of a project: after a start, after "Laden" and
// after another program's harvest its rows come from the history (the latest run of
// each source that found something) and, for a source the history lacks, from its file.
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The project has data of Google, YouTube and Amazon: Bing gets no column.
const QStringList JoinedHeader { u"Suchvorschlag"_s, u"Quellen"_s, u"Google"_s, u"YouTube"_s, u"Amazon"_s,
    u"Keyword"_s, u"Gruppe"_s, u"Treffer"_s, u"Erstmals gesehen"_s, u"Neu"_s };

class TableSourcesTest : public testing::Test {
protected:
    // Runs of project "kunde" as tarnel-cli or an earlier start left them, and the
    // files of two sources; then the window starts. A suggestion: text, keyword, best
    // position, hits.
    TableSourcesTest()
    {
        record(u"google"_s, u"2026-12-01T10:00:00Z"_s,
            { { u"kaffee alt"_s, u"kaffee"_s, 1, 1 }, { u"kaffee kaufen"_s, u"kaffee"_s, 2, 1 } });
        record(u"google"_s, u"2026-12-12T10:00:00Z"_s,
            { { u"kaffee kaufen"_s, u"kaffee"_s, 1, 2 }, { u"kaffee maschine"_s, u"kaffee"_s, 2, 3 } });
        // A later run that found nothing (no network) leaves the rows of the one before.
        record(u"google"_s, u"2026-12-13T10:00:00Z"_s, {});
        record(u"youtube"_s, u"2026-12-12T11:00:00Z"_s, { { u"kaffee kaufen"_s, u"kaffee"_s, 1, 3 } });
        // Amazon's file stands in for the history, which has no run of it; YouTube's
        // file loses to its recorded run.
        f.folder.write(u"projekte/vorschlaege_amazon_kunde.txt"_s, "kaffee bohnen\r\n\r\nkaffee kaufen\r\n");
        f.folder.write(u"projekte/vorschlaege_youtube_kunde.txt"_s, "nicht aus dem verlauf\r\n");
        f.folder.write(u"projekte/kunde.keys"_s, "kaffee\r\n");
        f.start();
    }
    TForm1& form() { return f.form(); }

    void record(const QString& source, const QString& started, const std::vector<HistorySuggestion>& suggestions)
    {
        HistoryRun run;
        run.project = u"kunde"_s;
        run.source = source;
        run.started = QDateTime::fromString(started, Qt::ISODate);
        run.keywords = 1;
        run.requests = 1;
        History::open(f.folder.file(u"tarnel.sqlite"_s)).history.record(run, suggestions);
    }
    QList<QStringList> table()
    {
        form().Run(&TForm1::RefreshTable);
        return form().Tabelle1.table().cells();
    }

    FormFixture f;
};

TEST_F(TableSourcesTest, AfterAStartEverySourceComesBackWithKeywordHitsAndPositions)
{
    form().Projekte.setEditText(u"kunde"_s);
    const QList<QStringList> expected { JoinedHeader,
        { u"kaffee kaufen"_s, u"Google, YouTube, Amazon"_s, u"1"_s, u"1"_s, QString(), u"kaffee"_s, u"Sonstige"_s,
            u"5"_s, u"01.12.2026"_s, QString() },
        { u"kaffee maschine"_s, u"Google"_s, u"2"_s, QString(), QString(), u"kaffee"_s, u"Sonstige"_s, u"3"_s,
            u"12.12.2026"_s, u"ja"_s },
        { u"kaffee bohnen"_s, u"Amazon"_s, QString(), QString(), QString(), QString(), u"Sonstige"_s, QString(),
            QString(), QString() } };
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(form().TabelleQuelle1.items(), (QStringList { u"Alle"_s, u"Google"_s, u"YouTube"_s, u"Amazon"_s }));
    EXPECT_EQ(form().TabelleQuelle1.editText(), u"Alle"_s);

    // One source chosen: its eight columns as the page always showed them.
    form().TabelleQuelle1.setEditText(u"YouTube"_s);
    EXPECT_EQ(table(),
        (QList<QStringList> { TableHeaders(),
            { u"kaffee kaufen"_s, u"kaffee"_s, u"Sonstige"_s, u"3"_s, u"1"_s, u"YouTube"_s, u"12.12.2026"_s,
                u"ja"_s } }));
    // The overview's own choice groups every source's suggestions.
    form().Run(&TForm1::RefreshOverview);
    EXPECT_EQ(form().Overview1.overview().total(), 3);
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST_F(TableSourcesTest, LadenShowsTheLoadedProjectsSources)
{
    form().Projekte.setEditText(u"andere"_s);
    EXPECT_EQ(table(), (QList<QStringList> { TableHeaders() }));
    EXPECT_EQ(form().TabelleQuelle1.items(), (QStringList { u"Alle"_s }));

    form().Projekte.setEditText(u"kunde"_s);
    form().Run(&TForm1::Button3Click);
    EXPECT_EQ(form().Memo1.text(), u"kaffee\r\n"_s);
    EXPECT_EQ(table().size(), 4);
}

TEST_F(TableSourcesTest, TypedLinesOfTheListsSourceTakeWhatItsLatestRunKnows)
{
    form().Projekte.setEditText(u"kunde"_s);
    form().Memo4.setText(u"kaffee maschine\r\ngetippt"_s);
    form().TabelleQuelle1.setEditText(u"Google"_s);
    EXPECT_EQ(table(),
        (QList<QStringList> { TableHeaders(),
            { u"kaffee maschine"_s, u"kaffee"_s, u"Sonstige"_s, u"3"_s, u"2"_s, u"Google"_s, u"12.12.2026"_s, u"ja"_s },
            { u"getippt"_s, QString(), u"Sonstige"_s, QString(), QString(), QString(), QString(), QString() } }));
}

TEST_F(TableSourcesTest, AnotherProgramsRunShowsAtTheNextRefresh)
{
    form().Projekte.setEditText(u"kunde"_s);
    form().TabelleQuelle1.setEditText(u"Bing"_s);
    EXPECT_EQ(table().size(), 1); // no rows yet, Bing still offered as chosen
    EXPECT_EQ(
        form().TabelleQuelle1.items(), (QStringList { u"Alle"_s, u"Google"_s, u"Bing"_s, u"YouTube"_s, u"Amazon"_s }));
    record(u"bing"_s, u"2026-12-14T10:00:00Z"_s, { { u"kaffee bing"_s, u"kaffee"_s, 1, 1 } });
    EXPECT_EQ(table().size(), 2);
}

TEST_F(TableSourcesTest, VerlaufComparesTheCheckedSourcesLastTwoRuns)
{
    form().Projekte.setEditText(u"kunde"_s);
    form().Run(&TForm1::Verlauf1Click);
    const std::vector<HistoryRun>& runs = form().Verlauf.runs;
    ASSERT_EQ(runs.size(), 4u);
    ASSERT_EQ(runs[2].source, u"youtube"_s);
    // Google is checked: its last two runs, with YouTube's run between them.
    EXPECT_EQ(form().Verlauf.firstA, runs[1].id);
    EXPECT_EQ(form().Verlauf.firstB, runs[3].id);

    form().CompareRuns(runs[1].id, runs[3].id);
    EXPECT_TRUE(form().Verlauf.note.isEmpty());
    form().CompareRuns(runs[2].id, runs[3].id);
    EXPECT_EQ(form().Verlauf.note,
        u"Die beiden Läufe stammen von verschiedenen Quellen (YouTube und Google): verglichen werden nur die Texte "
        "der Vorschläge."_s);

    // A source with one run only: the last two runs of all.
    form().Check(form().YouTube);
    form().Run(&TForm1::Verlauf1Click);
    EXPECT_EQ(form().Verlauf.firstA, runs[2].id);
    EXPECT_EQ(form().Verlauf.firstB, runs[3].id);
}

} // namespace
} // namespace tarnel::test
