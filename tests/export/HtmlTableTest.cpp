/*
 * Checks the HTML and CSV text made from a grid without a window or a file. HtmlCellLine is tested
 * cell by cell from a table of cases, AddHtmlTable through a PlainList that collects its lines,
 * and CsvLines beside it on the same grids. Both exports must decide alike between code page and
 * UTF-8, and that decision is made for the whole grid before any cell is quoted or escaped. Lines
 * are compared without line ends, as list entries.
 */
#include "export/GridExport.h"
#include "export/HtmlTable.h"
#include "lists/PlainList.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Builds the expected line for a cell. The inner text is put in as given, so callers must pass it
// already guarded and escaped, and an empty cell as one blank.
QString cellLine(const QString& inner)
{
    return QStringLiteral("    <td align=\"left\" valign=\"top\">") + inner + QStringLiteral("</td>");
}

// One cell's text and what must stand between its tags. The name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores, as GoogleTest demands.
struct CellCase {
    const char* name;
    QString text;
    QString inner;
};

class HtmlCellCases : public testing::TestWithParam<CellCase> {};

TEST_P(HtmlCellCases, WritesTheCellLine)
{
    EXPECT_EQ(HtmlCellLine(GetParam().text), cellLine(GetParam().inner));
}

// The guard looks at the first character only: "=1" behind a blank or an apostrophe stays as it
// is, and so does the full-width equals sign. Escaping must not touch its own results: "&<>"
// becomes "&amp;&lt;&gt;", whereas an "&amp;" in the cell is plain text and becomes "&amp;amp;". A
// cell that needs both gets the apostrophe in front and its markup characters escaped.
INSTANTIATE_TEST_SUITE_P(
    Cells, HtmlCellCases,
    testing::Values(CellCase{"EmptyIsOneBlank", QString(), s(u" ")},
                    CellCase{"BlanksKept", s(u"   "), s(u"   ")},
                    CellCase{"Plain", s(u"Wie geht das?"), s(u"Wie geht das?")},
                    CellCase{"LessGreater", s(u"<b>fett</b>"), s(u"&lt;b&gt;fett&lt;/b&gt;")},
                    CellCase{"Ampersand", s(u"Tom & Jerry"), s(u"Tom &amp; Jerry")},
                    CellCase{"ReferenceEscapedOnce", s(u"&amp;&lt;"), s(u"&amp;amp;&amp;lt;")},
                    CellCase{"AllThreeMarkupCharacters", s(u"&<>"), s(u"&amp;&lt;&gt;")},
                    CellCase{"QuotesAndUmlautsUnchanged", s(u"\"Grüße\" 'x' ä\u00A0€"), s(u"\"Grüße\" 'x' ä\u00A0€")},
                    CellCase{"LineBreakUnchanged", s(u"a\r\n<b"), s(u"a\r\n&lt;b")},
                    // A spreadsheet's HTML import would run these: the CSV export's guard.
                    CellCase{"FormulaGuarded", s(u"=1+1"), s(u"'=1+1")},
                    CellCase{"HyperlinkGuardedAndEscaped", s(u"=HYPERLINK(\"http://x\";\"k\")&<"),
                             s(u"'=HYPERLINK(\"http://x\";\"k\")&amp;&lt;")},
                    CellCase{"PlusGuarded", s(u"+1"), s(u"'+1")},
                    CellCase{"MinusGuarded", s(u"-1"), s(u"'-1")},
                    CellCase{"AtGuarded", s(u"@SUM(A1)"), s(u"'@SUM(A1)")},
                    CellCase{"LeadingTabGuarded", s(u"\t=1"), s(u"'\t=1")},
                    CellCase{"LeadingCrGuarded", s(u"\rx"), s(u"'\rx")},
                    CellCase{"FormulaCharacterLaterUnchanged", s(u"a=1 -2 +3 @4"), s(u"a=1 -2 +3 @4")},
                    CellCase{"BlankBeforeUnchanged", s(u" =1"), s(u" =1")},
                    CellCase{"ApostropheAlreadyUnchanged", s(u"'=1"), s(u"'=1")},
                    CellCase{"FullWidthEqualsUnchanged", s(u"\uFF1D1"), s(u"\uFF1D1")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Gathers what AddHtmlTable appends; the list starts empty, so the result is the table's lines
// alone.
QStringList HtmlTableLines(const StringGridModel& grid)
{
    PlainList lines;
    AddHtmlTable(grid, lines);
    return lines.lines();
}

TEST(HtmlTableLines, OneLinePerTagInGridOrder)
{
    // setCell takes the column first, then the row. Cell (0, 1) is left unset and must appear as
    // one blank, not be skipped: 2 table tags plus 2 rows of 4 lines give the ten expected.
    StringGridModel grid;
    grid.setColCount(2);
    grid.setRowCount(2);
    grid.setCell(0, 0, s(u"A"));
    grid.setCell(1, 0, s(u"B"));
    grid.setCell(1, 1, s(u"d&"));
    const QStringList expected{s(u"  <table>"), s(u"  <tr>"),   cellLine(s(u"A")),     cellLine(s(u"B")),
                               s(u"  </tr>"),   s(u"  <tr>"),   cellLine(s(u" ")),     cellLine(s(u"d&amp;")),
                               s(u"  </tr>"),   s(u"  </table>")};
    EXPECT_EQ(HtmlTableLines(grid), expected);
}

TEST(HtmlTableLines, GridWithoutRowsIsTheBareTable)
{
    // Only the rows are set to none; with no row there are no cell lines, whatever the column
    // count.
    StringGridModel grid;
    grid.setRowCount(0);
    EXPECT_EQ(HtmlTableLines(grid), (QStringList{s(u"  <table>"), s(u"  </table>")}));
}

// Makes the grid exactly one row as wide as the list, so no cell of the starting shape is left
// over to add a blank field or cell line.
void FillOneRow(StringGridModel& grid, const QStringList& cells)
{
    grid.setColCount(static_cast<int>(cells.size()));
    grid.setRowCount(1);
    for (int c = 0; c < cells.size(); ++c)
        grid.setCell(c, 0, cells[c]);
}

// The file is Windows-1252 when the code page holds every cell, else UTF-8: then a
// first line declares it for HTML, and every cell is written as it is, look-alikes
// such as the full-width "＜" and "，" included, so that none becomes markup or a
// separator and none is lost.
TEST(GridExport, TheCodePageOrUtf8IsChosenForTheWholeGrid)
{
    // The CSV column shows quoting as well: a blank forces quotes, "<a>" needs none, and "=😀" is
    // guarded with an apostrophe inside its quotes. The full-width comma and quotation mark are
    // ordinary text and force nothing.
    const struct {
        const char* name;
        QStringList cells;
        bool utf8;
        QString csv;
        QString secondCell; // the second cell's line
    } cases[] = {
        { "code page", { s(u"Grüße €"), s(u"<a>") }, false, s(u"\"Grüße €\",<a>"), cellLine(s(u"&lt;a&gt;")) },
        { "one cell beyond it", { s(u"Grüße"), s(u"שלום") }, true, s(u"Grüße,שלום"), cellLine(s(u"שלום")) },
        { "full-width look-alikes", { s(u"\uFF1Cb\uFF1E"), s(u"a\uFF0Cb\uFF02") }, true,
            s(u"\uFF1Cb\uFF1E,a\uFF0Cb\uFF02"), cellLine(s(u"a\uFF0Cb\uFF02")) },
        { "capital sharp s", { s(u"x"), s(u"STRAẞE") }, true, s(u"x,STRAẞE"), cellLine(s(u"STRAẞE")) },
        { "emoji", { s(u"=😀"), s(u"😀 & 漢") }, true, s(u"\"'=😀\",\"😀 & 漢\""), cellLine(s(u"😀 &amp; 漢")) },
    };
    // All cases run in one test, so each check prints the case's name to tell which one failed.
    for (const auto& c : cases) {
        StringGridModel grid;
        FillOneRow(grid, c.cells);
        EXPECT_EQ(CsvLines(grid), QStringList { c.csv }) << c.name;
        const QStringList html = HtmlTableLines(grid);
        EXPECT_EQ(html.front() == s(u"<meta charset=\"utf-8\">"), c.utf8) << c.name;
        // Two table tags, two row tags and two cells make six lines; the charset line makes it
        // seven.
        EXPECT_EQ(html.size(), (c.utf8 ? 1 : 0) + 2 + 2 + 2) << c.name;
        // Counted from the end, the second cell stands before the closing row and table tags, so
        // the index holds with or without the charset line.
        EXPECT_EQ(html.at(html.size() - 3), c.secondCell) << c.name;
    }
}

// In the code page a decomposed letter is written composed, and the Greek question mark
// as the ";" it is canonically: quoting and escaping see the cell as the file holds it.
TEST(GridExport, CellsTheCodePageHoldsAreQuotedAsItHoldsThem)
{
    StringGridModel grid;
    FillOneRow(grid, { s(u"a\u0308"), s(u"a\u037Eb") });
    EXPECT_EQ(CsvLines(grid), QStringList { s(u"ä,\"a;b\"") });
    // Index 2 is the first cell, after the opening table and row tags. This holds because the grid
    // fits the code page and so has no charset line in front.
    EXPECT_EQ(HtmlTableLines(grid).at(2), cellLine(s(u"ä")));
}

} // namespace
} // namespace tarnel::test
