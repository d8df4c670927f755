#include "results/ResultTable.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

enum Source { Google, Bing, YouTube, Amazon };

TableRow Fact(
    const QString& text, const QString& keyword, int hits, int position, QDate firstSeen = {}, bool fresh = false)
{
    TableRow row { text, keyword, QString(), hits, position };
    row.firstSeen = firstSeen;
    row.fresh = fresh;
    return row;
}

QStringList ShownSuggestions(const ResultTable& table)
{
    QStringList shown;
    for (qsizetype i = 0; i < table.shownCount(); ++i)
        shown.append(table.shownRow(i).suggestion);
    return shown;
}

// Four sources given out of their fixed order, with overlaps, a line twice in one list,
// a blank line and a source whose list came from its file (nothing known but the text).
std::vector<SourceRows> FourSources()
{
    const QDate old(2026, 3, 1);
    const QDate today(2026, 12, 12);
    return {
        { YouTube,
            { Fact(u"kaffee kochen"_s, u"kaffee"_s, 2, 3, today, true),
                Fact(u"kaffee video"_s, u"kaffee"_s, 1, 1, today, true),
                Fact(u"kaffee kochen"_s, u"tee"_s, 9, 9, today, true), Fact(u"  "_s, QString(), 1, 1) } },
        { Google,
            { Fact(u"kaffee maschine"_s, QString(), 1, 2, old), Fact(u"kaffee kochen"_s, u"kochen"_s, 4, 1, old),
                Fact(u"kaffee video"_s, u"video"_s, 1, 5, today, true) } },
        { Amazon, { Fact(u"kaffee maschine"_s, QString(), 0, 0), Fact(u"kaffee bohnen"_s, QString(), 0, 0) } },
    };
}

TEST(JoinedTableRows, OneRowPerSuggestionWithWhatEachSourceKnows)
{
    QuestionOverview overview;
    overview.groups = { { u"kochen"_s, { u"kaffee kochen"_s } },
        { OtherGroupName, { u"kaffee video"_s, u"kaffee maschine"_s, u"kaffee bohnen"_s } } };
    const std::vector<TableRow> rows = JoinedTableRows(FourSources(), overview);

    const struct {
        QString text;
        QString sources;
        std::array<int, 4> positions;
        QString keyword;
        QString group;
        int hits;
        QDate firstSeen;
        bool fresh;
        unsigned bits;
    } expected[] = {
        // The first source given that has it names the keyword; the line twice in
        // YouTube's list counts once; the earliest day of any source counts, and a
        // suggestion Google knew before is not new although YouTube brought it first.
        { u"kaffee kochen"_s, u"Google, YouTube"_s, { 1, 0, 3, 0 }, u"kaffee"_s, u"kochen"_s, 6, QDate(2026, 3, 1),
            false, 0b0101 },
        // New to every source that knows it: new.
        { u"kaffee video"_s, u"Google, YouTube"_s, { 5, 0, 1, 0 }, u"kaffee"_s, OtherGroupName, 2, QDate(2026, 12, 12),
            true, 0b0101 },
        // Amazon's file knows no position: its column stays empty.
        { u"kaffee maschine"_s, u"Google, Amazon"_s, { 2, 0, 0, 0 }, QString(), OtherGroupName, 1, QDate(2026, 3, 1),
            false, 0b1001 },
        { u"kaffee bohnen"_s, u"Amazon"_s, { 0, 0, 0, 0 }, QString(), OtherGroupName, 0, QDate(), false, 0b1000 },
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableRow& row = rows[i];
        const auto& want = expected[i];
        EXPECT_EQ(row.suggestion, want.text) << i;
        EXPECT_EQ(row.source, want.sources) << i;
        EXPECT_EQ(row.positions, want.positions) << i;
        EXPECT_EQ(row.keyword, want.keyword) << i;
        EXPECT_EQ(row.group, want.group) << i;
        EXPECT_EQ(row.hits, want.hits) << i;
        EXPECT_EQ(row.firstSeen, want.firstSeen) << i;
        EXPECT_EQ(row.fresh, want.fresh) << i;
        EXPECT_EQ(row.sources, want.bits) << i;
    }
}

TEST(JoinedTableRows, CellsFollowTheColumnsOfEverySource)
{
    ResultTable table;
    table.setRows(JoinedTableRows(FourSources(), QuestionOverview {}), AllSourcesColumns());
    const QList<QStringList> cells = table.cells();
    EXPECT_EQ(cells[0],
        (QStringList { u"Suchvorschlag"_s, u"Quellen"_s, u"Google"_s, u"Bing"_s, u"YouTube"_s, u"Amazon"_s,
            u"Keyword"_s, u"Gruppe"_s, u"Treffer"_s, u"Erstmals gesehen"_s, u"Neu"_s }));
    EXPECT_EQ(cells[1],
        (QStringList { u"kaffee kochen"_s, u"Google, YouTube"_s, u"1"_s, QString(), u"3"_s, QString(), u"kaffee"_s,
            QString(), u"6"_s, u"01.03.2026"_s, QString() }));
    EXPECT_EQ(cells[4],
        (QStringList { u"kaffee bohnen"_s, u"Amazon"_s, QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString() }));

    // A source's position sorts as a number, the suggestions it did not bring last.
    table.sortBy(TableColumn::GooglePosition, Qt::DescendingOrder);
    EXPECT_EQ(ShownSuggestions(table),
        (QStringList { u"kaffee video"_s, u"kaffee maschine"_s, u"kaffee kochen"_s, u"kaffee bohnen"_s }));
    // One source's columns have no position of Google: the sort ends, the list's order shows.
    std::vector<TableRow> rows = FourSources()[1].rows;
    table.setRows(rows);
    EXPECT_FALSE(table.sortColumn().has_value());
    EXPECT_EQ(table.cells()[0], TableHeaders());
    // Only the columns changing counts as new rows too.
    EXPECT_TRUE(table.setRows(rows, AllSourcesColumns()));
    EXPECT_FALSE(table.setRows(rows, AllSourcesColumns()));
}

// A source the project has no data of gets no column; the others keep their order.
TEST(AllSourcesColumns, OneColumnPerSourceWithData)
{
    const QStringList fixedEnd { u"Keyword"_s, u"Gruppe"_s, u"Treffer"_s, u"Erstmals gesehen"_s, u"Neu"_s };
    const struct {
        unsigned sources;
        QStringList positions;
    } cases[] = {
        { 0b1111, { u"Google"_s, u"Bing"_s, u"YouTube"_s, u"Amazon"_s } },
        { 0b0101, { u"Google"_s, u"YouTube"_s } },
        { 0b1010, { u"Bing"_s, u"Amazon"_s } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableHeaders(AllSourcesColumns(c.sources)),
            (QStringList { u"Suchvorschlag"_s, u"Quellen"_s } + c.positions + fixedEnd))
            << c.sources;
}

TEST(TableFilter, SourceWordsAskForTheSourcesThatBroughtARow)
{
    ResultTable table;
    table.setRows(JoinedTableRows(FourSources(), QuestionOverview {}), AllSourcesColumns());
    const struct {
        const char* filter;
        QStringList shown;
    } cases[] = {
        { "quelle:youtube -quelle:google", {} },
        { "quelle:amazon", { u"kaffee maschine"_s, u"kaffee bohnen"_s } },
        { "QUELLE:Amazon -quelle:GOOGLE", { u"kaffee bohnen"_s } },
        { "-quelle:bing maschine", { u"kaffee maschine"_s } },
        { "quelle:google quelle:youtube neu:", { u"kaffee video"_s } },
        { "quelle:bing", {} },
        // A source and its exclusion, as any word and its exclusion, leave no row.
        { "quelle:google -quelle:google", {} },
        // Another name, or quoted, is an ordinary word: no cell holds it.
        { "quelle:yahoo", {} },
        { "\"quelle:google\"", {} },
        // "quelle:" alone, and a source's name as a word, search the cells.
        { "amazon", { u"kaffee maschine"_s, u"kaffee bohnen"_s } },
    };
    for (const auto& c : cases) {
        table.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(ShownSuggestions(table), c.shown) << c.filter;
    }

    const TableFilter parsed = ParseTableFilter(u"quelle:YouTube -quelle:bing kaffee quelle:"_s);
    EXPECT_EQ(parsed.sourcesRequired, 1U << YouTube);
    EXPECT_EQ(parsed.sourcesExcluded, 1U << Bing);
    EXPECT_EQ(parsed.required, (QStringList { u"kaffee"_s, u"quelle:"_s }));
}

TEST(TableSourceIndex, NamesTheSourcesInAnyCase)
{
    EXPECT_EQ(TableSourceIndex(u"youtube"), YouTube);
    EXPECT_EQ(TableSourceIndex(u"AMAZON"), Amazon);
    EXPECT_EQ(TableSourceIndex(u"Google"), Google);
    EXPECT_FALSE(TableSourceIndex(u"alle").has_value());
    EXPECT_FALSE(TableSourceIndex(u"").has_value());
}

} // namespace
} // namespace tarnel::test
