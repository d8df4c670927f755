/*
 * Runs the HTML export through a started window and checks the bytes written, the status bar, the
 * work list Memo2 and the errors shown. The usual path is FillGrid, which shapes StringGrid1, then
 * exportAs, which enters the project name, runs the handler, expects no error and reads the file
 * back. The table passes through Memo2 on its way to the file: a successful save empties the box,
 * a failed one leaves the table there. The tests of SGridToHtml itself and of the failed save
 * therefore call the form directly.
 */
#include "lists/TextBoxList.h"
#include "support/FormFixture.h"

#include "ExportTestGrid.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

// An empty cell is written with one blank between its tags. The line ends in CR LF because it is
// compared with the bytes of the file.
const QByteArray emptyCellLine = "    <td align=\"left\" valign=\"top\"> </td>\r\n";

// Ties ExportFixture to the XLS1Click handler and its extension. The two must agree, since
// exportAs appends the extension to the project name to find the file the handler wrote.
class HtmlExport : public ExportFixture {
protected:
    HtmlExport() : ExportFixture(&TForm1::XLS1Click, QStringLiteral(".html")) {}
};

// Without FillGrid the grid keeps its starting shape of five rows and five columns. A row takes 1
// + 5 + 1 = 7 lines, so 5 * 7 plus the two table tags makes 37.
TEST_F(HtmlExport, InitialGridIsThirtySevenLinesOfBlankCells)
{
    QByteArray row = "  <tr>\r\n";
    for (int c = 0; c < 5; ++c)
        row += emptyCellLine;
    row += "  </tr>\r\n";
    const QByteArray expected = "  <table>\r\n" + row.repeated(5) + "  </table>\r\n";

    const QByteArray written = exportAs(QStringLiteral("Projekte"));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.count("\r\n"), 37);
    EXPECT_TRUE(form.Memo2.text().isEmpty()) << "the work list is emptied after the save";
}

TEST_F(HtmlExport, OneRowGridIsEightLines)
{
    // FillGrid takes the column count from the first row, so the starting fifth column is gone:
    // two table tags, two row tags and four cells make eight lines.
    FillGrid(form.StringGrid1, {{u16(u"Nr."), u16(u"Titel"), u16(u"Beschreibung / Text"), u16(u"Link")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              QByteArray("  <table>\r\n  <tr>\r\n"
                         "    <td align=\"left\" valign=\"top\">Nr.</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">Titel</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">Beschreibung / Text</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">Link</td>\r\n"
                         "  </tr>\r\n  </table>\r\n"));
}

TEST_F(HtmlExport, CellTextsEscapedAndInTheCodePage)
{
    // A cell that already holds a reference is escaped like other text, while quotes, blanks and a
    // line break stay as they are. The "o" with a combining acute is written composed, as the one
    // byte F3, and the null string as one blank.
    FillGrid(form.StringGrid1, {{u16(u"<b>Tom & Jerry</b>"), u16(u"&amp;"), u16(u"  "), u16(u"a\r\nb")},
                                {u16(u"Grüße\u00A0€"), u16(u"Lo\u0301dz"), u16(u"\"x\", y"), QString()}});
    // The literals are split after \xdf and \xf3 because the "e" and "d" that follow are hex
    // digits and would otherwise be read as part of the escape.
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              QByteArray("  <table>\r\n  <tr>\r\n"
                         "    <td align=\"left\" valign=\"top\">&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">&amp;amp;</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">  </td>\r\n"
                         "    <td align=\"left\" valign=\"top\">a\r\nb</td>\r\n"
                         "  </tr>\r\n  <tr>\r\n"
                         "    <td align=\"left\" valign=\"top\">Gr\xfc\xdf" "e\xa0\x80</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">L\xf3" "dz</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">\"x\", y</td>\r\n"
                         "    <td align=\"left\" valign=\"top\"> </td>\r\n"
                         "  </tr>\r\n  </table>\r\n"));
}

// Text the code page lacks is never lost: the whole file is UTF-8 with its mark and a
// first line that says so, and the line count names that line too.
TEST_F(HtmlExport, TextBeyondTheCodePageMakesTheFileUtf8)
{
    // The last cell would fit the code page by itself, yet it is expected in UTF-8 too: one
    // encoding holds for the whole file.
    FillGrid(form.StringGrid1, {{u16(u"Łódź 漢"), u16(u"שלום & مرحبا")}, {u16(u"ẞ 😀"), u16(u"Grüße")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              "\xEF\xBB\xBF<meta charset=\"utf-8\">\r\n  <table>\r\n  <tr>\r\n"
              "    <td align=\"left\" valign=\"top\">" + u16(u"Łódź 漢").toUtf8() + "</td>\r\n"
              "    <td align=\"left\" valign=\"top\">" + u16(u"שלום &amp; مرحبا").toUtf8() + "</td>\r\n"
              "  </tr>\r\n  <tr>\r\n"
              "    <td align=\"left\" valign=\"top\">" + u16(u"ẞ 😀").toUtf8() + "</td>\r\n"
              "    <td align=\"left\" valign=\"top\">" + u16(u"Grüße").toUtf8() + "</td>\r\n"
              "  </tr>\r\n  </table>\r\n");
    // The charset line, two table tags and two rows of four lines each: 1 + 2 + 8 = 11.
    EXPECT_EQ(form.StatusBar1.text(), QStringLiteral("Exportiert: projekte/p.html (11 Zeilen)"));
    EXPECT_TRUE(form.Memo2.text().isEmpty());
}

// A cell a spreadsheet would run gets the CSV export's guard; the rest stays as ever.
TEST_F(HtmlExport, CellsThatStartLikeAFormulaAreWrittenAsText)
{
    // Only the first character decides: "=1+1" gets the apostrophe, "1-1" starts with a digit and
    // gets none.
    FillGrid(form.StringGrid1, {{u16(u"=HYPERLINK(\"http://x\";\"k\")"), u16(u"=1+1"), u16(u"1-1")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              QByteArray("  <table>\r\n  <tr>\r\n"
                         "    <td align=\"left\" valign=\"top\">'=HYPERLINK(\"http://x\";\"k\")</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">'=1+1</td>\r\n"
                         "    <td align=\"left\" valign=\"top\">1-1</td>\r\n"
                         "  </tr>\r\n  </table>\r\n"));
}

TEST_F(HtmlExport, SGridToHtmlReplacesTheBoxTextLineByLine)
{
    // Calling the conversion without the save lets the test see the filled box. The old text set
    // here must be replaced, not added to.
    FillGrid(form.StringGrid1, {{u16(u"a\r\nb")}});
    form.Memo2.setText(u16(u"alte Titel"));
    form.SGridToHtml(form.StringGrid1, form.Memo2);
    EXPECT_EQ(form.Memo2.text(), u16(u"  <table>\r\n  <tr>\r\n    <td align=\"left\" valign=\"top\">a\r\nb</td>\r\n"
                                     u"  </tr>\r\n  </table>\r\n"));
    // The line break inside the cell makes one more line of the box.
    EXPECT_EQ(Lines(form.Memo2).Count(), 6);
    // The box's update count must be back at 0 once the call returns.
    EXPECT_EQ(form.Memo2.updateCount(), 0);
}

TEST_F(HtmlExport, EmptyProjectNameWritesDotHtml)
{
    // With no project name the path is the bare extension, "projekte/.html". The grid is
    // untouched, hence the 37 lines of its starting shape.
    EXPECT_EQ(exportAs(QString()).count("\r\n"), 37);
}

TEST_F(HtmlExport, FailedSaveKeepsTheTableInTheWorkList)
{
    FillGrid(form.StringGrid1, {{u16(u"x&y")}});
    // Removing the folder makes the file impossible to create. The handler is then run directly,
    // because exportAs expects that no error is shown.
    QDir(form.ProjectsDir()).removeRecursively();
    form.Projekte.setEditText(u16(u"p"));
    form.Run(&TForm1::XLS1Click);

    const QString path = form.ProjectsDir() + u16(u"p.html");
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(QStringLiteral("Datei \"") + path +
                                                    QStringLiteral("\" kann nicht erstellt werden. ")))
        << f.errors.shown()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(form.Memo2.text(), u16(u"  <table>\r\n  <tr>\r\n    <td align=\"left\" valign=\"top\">x&amp;y</td>\r\n"
                                     u"  </tr>\r\n  </table>\r\n"));
}

} // namespace
} // namespace tarnel::test
