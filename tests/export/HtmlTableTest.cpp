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

QString cellLine(const QString& inner)
{
    return QStringLiteral("    <td align=\"left\" valign=\"top\">") + inner + QStringLiteral("</td>");
}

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
                    CellCase{"LineBreakUnchanged", s(u"a\r\n<b"), s(u"a\r\n&lt;b")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

QStringList HtmlTableLines(const StringGridModel& grid)
{
    PlainList lines;
    AddHtmlTable(grid, lines);
    return lines.lines();
}

TEST(HtmlTableLines, OneLinePerTagInGridOrder)
{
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
    StringGridModel grid;
    grid.setRowCount(0);
    EXPECT_EQ(HtmlTableLines(grid), (QStringList{s(u"  <table>"), s(u"  </table>")}));
}

TEST(GridExport, SubstitutesAreEscapedAndQuotedLikeTheCharactersTheyBecome)
{
    // Full-width "<", ">", "&", "," and '"' are written as their ASCII look-alikes, so
    // they must be escaped and quoted as those; anything unmappable becomes "?".
    StringGridModel grid;
    grid.setColCount(2);
    grid.setRowCount(1);
    grid.setCell(0, 0, s(u"\uFF1Cb\uFF1E \uFF06"));
    grid.setCell(1, 0, s(u"a\uFF0Cb\uFF02漢"));
    EXPECT_EQ(HtmlTableLines(grid).at(2), cellLine(s(u"&lt;b&gt; &amp;")));
    EXPECT_EQ(CsvLines(grid), QStringList{s(u"\"<b> &\",\"a,b\"\"?\"")});
}

} // namespace
} // namespace tarnel::test
