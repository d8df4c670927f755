/*
 * Checks the result table from the raw list to what is shown, counted and copied out, along with
 * the free functions that parse a filter, name the columns, join a list with its facts and write
 * tab-separated text. The table tests hand rows to setRows, then set a filter or a sort column and
 * read the outcome back through the shown rows, the count text or the cells. Filter and order are
 * state of the table that outlives new rows, so a test that runs several cases on one table sees
 * each call replace the last. Unknown values (an empty text, a 0, no day) sort behind the known
 * ones in both directions.
 */
#include "results/ResultTable.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The suggestions of the shown rows, top to bottom.
QStringList ShownSuggestions(const ResultTable& table)
{
    // The index counts shown rows, not rows of the list, so one comparison covers both which rows
    // pass the filter and their order.
    QStringList shown;
    for (qsizetype i = 0; i < table.shownCount(); ++i)
        shown.append(table.shownRow(i).suggestion);
    return shown;
}

// Rows with only their suggestion, as after typing a list.
std::vector<TableRow> Plain(const QStringList& suggestions)
{
    // The fields not named keep their defaults: empty texts, hits and position 0, no day, not new.
    // The table treats these as unknown, so a test sets just the cells it is about.
    std::vector<TableRow> rows;
    for (const QString& s : suggestions)
        rows.push_back(TableRow { s });
    return rows;
}

TEST(ParseTableFilter, SplitsWordsExclusionsAndPhrases)
{
    // The expected words are in the folded form that the search compares: lower case with "ß" as
    // "ss", so "Weiß" becomes "weiss", while umlauts stay. In quotes, a run of blanks that holds a
    // line break shrinks to one blank ("zwei\r\n  Wörter" gives "zwei wörter"), but two typed
    // blanks stay two. Outside quotes a control character parts words as a blank does; the escape
    // \x01 ends before the "t" because that is no hex digit.
    const struct {
        const char* text;
        QStringList required;
        QStringList excluded;
    } cases[] = {
        { "", {}, {} }, { "   ", {}, {} }, { "Kaffee  KOCHEN", { u"kaffee"_s, u"kochen"_s }, {} },
        { "kaffee -tee", { u"kaffee"_s }, { u"tee"_s } },
        { "\"zwei Wörter\" drei", { u"zwei wörter"_s, u"drei"_s }, {} },
        { "-\"grüner tee\" kaffee", { u"kaffee"_s }, { u"grüner tee"_s } },
        { "\"offen bis zum ende", { u"offen bis zum ende"_s }, {} },
        { "kaffee -", { u"kaffee"_s }, {} }, // a "-" being typed asks nothing yet
        { "kaffee - tee", { u"kaffee"_s, u"tee"_s }, {} }, { "\"\" \"  \" kaffee", { u"kaffee"_s }, {} },
        { "e-bike", { u"e-bike"_s }, {} }, { "\"-\"", { u"-"_s }, {} }, // a hyphen itself, in quotes
        { "STRASSE Weiß ÄRGER", { u"strasse"_s, u"weiss"_s, u"ärger"_s }, {} },
        { "NEU: kaffee", { u"kaffee"_s }, {} }, // "neu:" asks for new rows (below)
        { "\"neu:\"", { u"neu:"_s }, {} }, // in quotes it is a text
        { "\"zwei\r\n  Wörter\" \"ein  paar\"", { u"zwei wörter"_s, u"ein  paar"_s }, {} },
        { "kaffee\x01tee", { u"kaffee"_s, u"tee"_s }, {} },
    };
    for (const auto& c : cases) {
        // The literals are bytes, in which "ö" takes two, so they must be decoded as UTF-8 before
        // parsing.
        const TableFilter filter = ParseTableFilter(QString::fromUtf8(c.text));
        // The lists are compared whole: a word too many, a word in the wrong list or another order
        // fails.
        EXPECT_EQ(filter.required, c.required) << c.text;
        EXPECT_EQ(filter.excluded, c.excluded) << c.text;
    }
}

TEST(ResultTable, FiltersByEveryColumnIgnoringCaseAndUmlautCase)
{
    std::vector<TableRow> rows = Plain({ u"Kaffee für Kinder"_s, u"ÄRGER mit kaffee"_s, u"tee kochen"_s,
        u"straße kaffee"_s, u"kaffee mit milch"_s, u"grüner tee kaufen"_s });
    rows[2].keyword = u"kaffee"_s; // the keyword column is searched too
    // This row now holds "kaufen" in two cells, its suggestion and its group, and is still shown
    // once.
    rows[5].group = u"kaufen"_s;
    // Words may match in different cells of a row, and an exclusion outweighs them. "KAFFEE -mit"
    // finds five rows, "tee kochen" among them by its keyword, and loses the two that hold "mit".
    // With no sort column set, the rows come in the list's order.
    const struct {
        const char* filter;
        QStringList shown;
    } cases[] = {
        { "",
            { u"Kaffee für Kinder"_s, u"ÄRGER mit kaffee"_s, u"tee kochen"_s, u"straße kaffee"_s, u"kaffee mit milch"_s,
                u"grüner tee kaufen"_s } },
        { "KAFFEE -mit", { u"Kaffee für Kinder"_s, u"tee kochen"_s, u"straße kaffee"_s } },
        { "ärger", { u"ÄRGER mit kaffee"_s } },
        { "STRASSE", { u"straße kaffee"_s } },
        { "F\u0055\u0308R", { u"Kaffee für Kinder"_s } }, // U + combining diaeresis
        { "\"mit milch\"", { u"kaffee mit milch"_s } },
        { "\"kaffee tee\"", {} }, // a phrase does not run from one cell into the next
        { "tee -\"grüner tee\"", { u"tee kochen"_s } },
        { "kaufen", { u"grüner tee kaufen"_s } },
        { "xyz", {} },
    };
    ResultTable table;
    table.setRows(rows);
    for (const auto& c : cases) {
        table.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(ShownSuggestions(table), c.shown) << c.filter;
    }
}

// A line break in the filter (pasted, or sent by the driver) is a blank to the filter,
// never the line break that joins a row's cells: a phrase holding one still asks for
// its words within one cell, one blank apart.
TEST(ResultTable, APhraseWithALineBreakStaysInOneCell)
{
    std::vector<TableRow> rows = Plain({ u"kaffee maschine"_s, u"maschine kaffee test"_s, u"tee"_s });
    rows[0].keyword = u"kaffee"_s; // "maschine", line break, "kaffee" across two cells
    // The cells "tee" and "grüner tee" stand side by side, so a filter "tee\ngrüner" would match
    // across them if its line break were kept. It must find nothing, while "grüner\ntee" finds the
    // row by its keyword alone.
    rows[2].keyword = u"grüner tee"_s;
    const QStringList all { u"kaffee maschine"_s, u"maschine kaffee test"_s, u"tee"_s };
    // Tab, U+2028 and U+0085 count as breaks just as \n and \r\n do. A break at the end of a
    // phrase is dropped: "maschine\n" also finds "kaffee maschine", where nothing follows the
    // word. A phrase of nothing but a break asks for nothing, so all rows show. Without quotes the
    // break parts two words, which may then lie in different cells.
    const struct {
        QString filter;
        QStringList shown;
    } cases[] = {
        { u"\"maschine\nkaffee\""_s, { u"maschine kaffee test"_s } },
        { u"\"maschine\r\nkaffee\""_s, { u"maschine kaffee test"_s } },
        { u"\"maschine \n  kaffee\""_s, { u"maschine kaffee test"_s } },
        { u"\"maschine\tkaffee\""_s, { u"maschine kaffee test"_s } },
        { u"\"maschine\u2028kaffee\""_s, { u"maschine kaffee test"_s } },
        { u"\"maschine\u0085kaffee\""_s, { u"maschine kaffee test"_s } },
        { u"\"MASCHINE\nKaffee\""_s, { u"maschine kaffee test"_s } },
        { u"-\"maschine\nkaffee\""_s, { u"kaffee maschine"_s, u"tee"_s } },
        { u"\"maschine\n\""_s, { u"kaffee maschine"_s, u"maschine kaffee test"_s } },
        { u"\"\n\""_s, all },
        { u"maschine\nkaffee"_s, { u"kaffee maschine"_s, u"maschine kaffee test"_s } },
        // Blanks typed side by side stay as they are.
        { u"\"maschine  kaffee\""_s, {} },
        { u"\"grüner\ntee\""_s, { u"tee"_s } },
        { u"\"tee\ngrüner\""_s, {} },
    };
    ResultTable table;
    table.setRows(rows);
    for (const auto& c : cases) {
        table.setFilter(c.filter);
        EXPECT_EQ(ShownSuggestions(table), c.shown) << c.filter.toStdString();
    }
}

// "neu:" keeps the rows new in the last harvest, "-neu:" the others; the day of the
// first sighting is searched as shown.
TEST(ResultTable, FiltersNewRowsAndFirstSightings)
{
    // The last row has neither a day nor the mark for new, like a line typed by hand. It counts as
    // not new, so "-neu:" shows it.
    std::vector<TableRow> rows = Plain({ u"kaffee neu"_s, u"kaffee alt"_s, u"tee neu"_s, u"getippt"_s });
    rows[0].fresh = rows[2].fresh = true;
    rows[0].firstSeen = rows[2].firstSeen = QDate(2026, 12, 16);
    rows[1].firstSeen = QDate(2026, 12, 2);
    const struct {
        const char* filter;
        QStringList shown;
    } cases[] = {
        { "neu:", { u"kaffee neu"_s, u"tee neu"_s } }, { "kaffee neu:", { u"kaffee neu"_s } },
        { "-neu:", { u"kaffee alt"_s, u"getippt"_s } }, { "-neu: kaffee", { u"kaffee alt"_s } },
        { "02.12.2026", { u"kaffee alt"_s } },
        { "neu", { u"kaffee neu"_s, u"tee neu"_s } }, // without ":" a word of the texts
        // Both ask for no row, whichever comes first, as "kaffee -kaffee" does.
        { "neu: -neu:", {} }, { "-neu: neu:", {} }, { "neu: neu:", { u"kaffee neu"_s, u"tee neu"_s } },
    };
    ResultTable table;
    table.setRows(rows);
    for (const auto& c : cases) {
        table.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(ShownSuggestions(table), c.shown) << c.filter;
    }
}

// Days sort as days (not as the text "dd.MM.yyyy"), unknown ones last; new rows first.
TEST(ResultTable, SortsFirstSightingsByDayAndNewRowsTogether)
{
    // Sorted as text, "11.02.2026", "30.12.2025", "31.01.2026" would give a, b, d; as days they
    // give b, d, a. Row c has no day and stays last both times.
    std::vector<TableRow> rows = Plain({ u"a"_s, u"b"_s, u"c"_s, u"d"_s });
    rows[0].firstSeen = QDate(2026, 2, 11);
    rows[1].firstSeen = QDate(2025, 12, 30);
    rows[3].firstSeen = QDate(2026, 1, 31);
    rows[0].fresh = rows[3].fresh = true;
    ResultTable table;
    table.setRows(rows);
    table.sortBy(TableColumn::FirstSeen, Qt::AscendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"b"_s, u"d"_s, u"a"_s, u"c"_s }));
    table.sortBy(TableColumn::FirstSeen, Qt::DescendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"a"_s, u"d"_s, u"b"_s, u"c"_s }));
    // For this column ascending means new rows first. Within the new and within the others the
    // list's order holds: a, d, then b, c.
    table.sortBy(TableColumn::New, Qt::AscendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"a"_s, u"d"_s, u"b"_s, u"c"_s }));
}

TEST(ResultTable, SortsTextInGermanOrderAndNumbersAsNumbers)
{
    std::vector<TableRow> rows = Plain({ u"Zucker"_s, u"Äpfel"_s, u"apfel"_s, u"Birne"_s, u"öl"_s, u"Ofen"_s });
    const int hits[] = { 10, 2, 0, 2, 9, 1 }; // 0: not known
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].hits = hits[i];
    ResultTable table;
    table.setRows(rows);

    table.sortBy(TableColumn::Suggestion, Qt::AscendingOrder);
    // Comparing code units would put "Äpfel" and "öl" behind "Zucker". In German order an umlaut
    // sorts beside its base letter, so "öl" follows "Ofen" because l comes after f.
    EXPECT_EQ(
        ShownSuggestions(table), (QStringList { u"apfel"_s, u"Äpfel"_s, u"Birne"_s, u"Ofen"_s, u"öl"_s, u"Zucker"_s }));
    table.sortBy(TableColumn::Suggestion, Qt::DescendingOrder);
    EXPECT_EQ(
        ShownSuggestions(table), (QStringList { u"Zucker"_s, u"öl"_s, u"Ofen"_s, u"Birne"_s, u"Äpfel"_s, u"apfel"_s }));

    // 10 after 9, not after 1; equal numbers keep the list's order in both directions,
    // and the unknown one stays last.
    table.sortBy(TableColumn::Hits, Qt::AscendingOrder);
    // "Äpfel" and "Birne" both have 2 hits. The sort before this one showed "Birne" first, yet
    // "Äpfel" leads here: ties fall back to the list's order, not to the order last shown.
    EXPECT_EQ(
        ShownSuggestions(table), (QStringList { u"Ofen"_s, u"Äpfel"_s, u"Birne"_s, u"öl"_s, u"Zucker"_s, u"apfel"_s }));
    table.sortBy(TableColumn::Hits, Qt::DescendingOrder);
    EXPECT_EQ(
        ShownSuggestions(table), (QStringList { u"Zucker"_s, u"öl"_s, u"Äpfel"_s, u"Birne"_s, u"Ofen"_s, u"apfel"_s }));
}

TEST(ResultTable, UnknownCellsSortLastInEitherDirection)
{
    // Rows a and c have no keyword. They stay at the end as a, c in both directions, so descending
    // is not simply the ascending result turned round.
    std::vector<TableRow> rows = Plain({ u"a"_s, u"b"_s, u"c"_s, u"d"_s });
    rows[1].keyword = u"zimt"_s;
    rows[3].keyword = u"anis"_s;
    ResultTable table;
    table.setRows(rows);
    table.sortBy(TableColumn::Keyword, Qt::AscendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"d"_s, u"b"_s, u"a"_s, u"c"_s }));
    table.sortBy(TableColumn::Keyword, Qt::DescendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"b"_s, u"d"_s, u"a"_s, u"c"_s }));
}

TEST(ResultTable, EqualCellsKeepTheListsOrderInEitherDirection)
{
    std::vector<TableRow> rows = Plain({ u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s });
    // "Kaffee" and "kaffee" are not equal here: the lower case sorts first, so row 4 comes after
    // row 5 when ascending. Reversing that result would give 3, 1, 4, 5, 2; the ties 1, 3 and 2, 5
    // must keep their order instead.
    const QString keywords[] = { u"tee"_s, u"kaffee"_s, u"tee"_s, u"Kaffee"_s, u"kaffee"_s };
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].keyword = keywords[i];
    ResultTable table;
    table.setRows(rows);
    table.sortBy(TableColumn::Keyword, Qt::AscendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"2"_s, u"5"_s, u"4"_s, u"1"_s, u"3"_s }));
    table.sortBy(TableColumn::Keyword, Qt::DescendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"1"_s, u"3"_s, u"4"_s, u"2"_s, u"5"_s }));
}

// Many rows take the way beside the window; the order must be the toolkit's German
// collation all the same, also when new rows replace ones still being prepared.
TEST(ResultTable, ManyRowsSortAsTheToolkitsGermanCollation)
{
    const QStringList words { u"Äpfel"_s, u"apfel"_s, u"Ofen"_s, u"öl"_s, u"straße"_s, u"Strasse"_s, u"zucker"_s,
        u"e-bike"_s, u"ebike"_s, u"10"_s, u"9"_s, u"für"_s };
    QStringList texts;
    // The count goes 100 past the limit, so the list is large enough for the background way. The
    // steps 7 and 5 mix the words without chance, so each run sorts the same texts: i = 1 gives
    // "e-bike Strasse apfel". The pattern repeats after 132 texts, and a longer list therefore
    // holds equal ones.
    for (size_t i = 0; texts.size() < qsizetype(ResultTable::BackgroundRanksFrom) + 100; ++i)
        texts.append(
            words[qsizetype(i * 7 % 12)] + u' ' + words[qsizetype(i * 5 % 11)] + u' ' + words[qsizetype(i % 12)]);
    ResultTable table;
    // The extra line in front shifts every text by one place. Ranks prepared for this list would
    // fit the wrong rows of the next, so they must not be used for it.
    table.setRows(Plain(QStringList { u"erst diese"_s } + texts)); // replaced while being prepared
    table.setRows(Plain(texts));
    // Nothing waits between setting the rows and reading them: the order must be right as soon as
    // the shown rows are asked for.
    table.sortBy(TableColumn::Suggestion, Qt::AscendingOrder);

    // The locale is given outright so that the machine's own does not matter. Numeric mode is off
    // by default, so "10" sorts before "9" here, unlike in the number columns.
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    QStringList expected = texts;
    // Stable, because the table too keeps the list's order where the collation finds no
    // difference.
    std::ranges::stable_sort(
        expected, [&german](const QString& a, const QString& b) { return german.compare(a, b) < 0; });
    EXPECT_EQ(ShownSuggestions(table), expected);
}

TEST(ResultTable, KeepsFilterAndOrderForNewRows)
{
    ResultTable table;
    table.setRows(Plain({ u"kaffee b"_s, u"tee"_s, u"kaffee a"_s }));
    table.setFilter(u"kaffee"_s);
    table.sortBy(TableColumn::Suggestion, Qt::AscendingOrder);
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"kaffee a"_s, u"kaffee b"_s }));

    // The result tells whether the rows changed. Filter and order are not set again, yet "milch"
    // is hidden and c comes before z.
    EXPECT_TRUE(table.setRows(Plain({ u"kaffee z"_s, u"kaffee c"_s, u"milch"_s })));
    EXPECT_EQ(ShownSuggestions(table), (QStringList { u"kaffee c"_s, u"kaffee z"_s }));
    EXPECT_EQ(table.countText(), u"2 von 3"_s);
    // These rows are built anew with the same content, so it is their values that are compared.
    EXPECT_FALSE(table.setRows(Plain({ u"kaffee z"_s, u"kaffee c"_s, u"milch"_s })));
}

TEST(ResultTable, CountsInGermanDigitGrouping)
{
    QStringList suggestions;
    // The parentheses are needed: + binds tighter than ?:, and without them the "kaffee" lines
    // would get no number and all be alike.
    for (int i = 0; i < 2140; ++i)
        suggestions.append((i < 312 ? u"kaffee "_s : u"tee "_s) + QString::number(i));
    ResultTable table;
    table.setRows(Plain(suggestions));
    // Both numbers are grouped, and without a filter the shown count equals the total.
    EXPECT_EQ(table.countText(), u"2.140 von 2.140"_s);
    table.setFilter(u"kaffee"_s);
    EXPECT_EQ(table.countText(), u"312 von 2.140"_s);
}

TEST(ResultTable, CellsAreTheHeaderAndTheShownRowsInShownOrder)
{
    // The values follow the order of the row's fields: suggestion, keyword, group, hits, position,
    // source, day, new. The last row has a text only, so its 0 hits and position 0 must come out
    // as empty cells, not as "0".
    std::vector<TableRow> rows { { u"wie kaffee kochen"_s, u"kaffee"_s, u"wie"_s, 3, 1, u"Google"_s,
                                     QDate(2026, 12, 12), true },
        { u"kaffee maschine"_s, u"kaffee"_s, u"Sonstige"_s, 1, 7, u"Google"_s, QDate(2026, 3, 1) }, { u"getippt"_s } };
    ResultTable table;
    table.setRows(rows);
    // Descending puts position 7 before 1, which turns the first two rows round; the unknown
    // position stays last. Shown order and list order thus differ, which the next checks rely on.
    table.sortBy(TableColumn::BestPosition, Qt::DescendingOrder);
    const QList<QStringList> expected { TableHeaders(),
        { u"kaffee maschine"_s, u"kaffee"_s, u"Sonstige"_s, u"1"_s, u"7"_s, u"Google"_s, u"01.03.2026"_s, QString() },
        { u"wie kaffee kochen"_s, u"kaffee"_s, u"wie"_s, u"3"_s, u"1"_s, u"Google"_s, u"12.12.2026"_s, u"ja"_s },
        { u"getippt"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString() } };
    EXPECT_EQ(table.cells(), expected);
    // The numbers are places in the shown order, and the rows come in the order asked for, behind
    // the header. Taken as places in the list, 0 would be "wie kaffee kochen" instead of "kaffee
    // maschine".
    EXPECT_EQ(table.cells({ 2, 0 }), (QList<QStringList> { expected[0], expected[3], expected[1] }));
    // The labels are spelled out here because the expectation above takes its header from the same
    // function.
    EXPECT_EQ(TableHeaders(),
        (QStringList { u"Suchvorschlag"_s, u"Keyword"_s, u"Gruppe"_s, u"Treffer"_s, u"Beste Position"_s, u"Quelle"_s,
            u"Erstmals gesehen"_s, u"Neu"_s }));
}

TEST(TabSeparated, QuotesOnlyCellsThatWouldBreakTheRows)
{
    const QList<QStringList> rows { { u"a b"_s, u"c,d;e"_s }, { u"tab\there"_s, u"sagt \"hallo\""_s },
        { u"zwei\nzeilen"_s, QString() } };
    // A tab, a quote or a line break makes a cell quoted, with inner quotes doubled; comma,
    // semicolon and blank do not. Every row ends in a line break, the last one too, and an empty
    // last cell still has its tab before it.
    EXPECT_EQ(TabSeparated(rows), u"a b\tc,d;e\n\"tab\there\"\t\"sagt \"\"hallo\"\"\"\n\"zwei\nzeilen\"\t\n"_s);
}

TEST(TableRows, JoinsTheListWithTheHarvestsFactsAndTheGroups)
{
    HarvestFacts facts;
    // The facts are looked up by the suggestion's text. Their group is left empty, since the
    // overview supplies it.
    facts.insert(u"wie kaffee kochen"_s, TableRow { u"wie kaffee kochen"_s, u"kaffee"_s, QString(), 2, 1, u"Bing"_s });
    facts.insert(u"kaffee maschine"_s, TableRow { u"kaffee maschine"_s, u"kaffee"_s, QString(), 1, 4, u"Bing"_s });
    QuestionOverview overview;
    // The misspelt "kaffee maschiene" is in the overview but not in the facts, so its row gets a
    // group but no keyword, hits, position or source.
    overview.groups = { { u"wie"_s, { u"wie kaffee kochen"_s } },
        { OtherGroupName, { u"kaffee maschine"_s, u"kaffee maschiene"_s } } };

    // A blank line is no row; a line twice is two; an edited line has only what the
    // list and the overview know of it.
    const std::vector<TableRow> rows = TableRows(
        { u"wie kaffee kochen"_s, u"  "_s, u"kaffee maschiene"_s, QString(), u"wie kaffee kochen"_s }, facts, overview);
    // The list decides which rows there are and in what order. "kaffee maschine" has facts and a
    // group but is not in the list, so it gives no row.
    const std::vector<TableRow> expected { { u"wie kaffee kochen"_s, u"kaffee"_s, u"wie"_s, 2, 1, u"Bing"_s },
        { u"kaffee maschiene"_s, QString(), OtherGroupName, 0, 0, QString() },
        { u"wie kaffee kochen"_s, u"kaffee"_s, u"wie"_s, 2, 1, u"Bing"_s } };
    EXPECT_EQ(rows, expected);
}

} // namespace
} // namespace tarnel::test
