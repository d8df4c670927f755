// "Als CSV für Excel exportieren …": the page "Tabelle" as a file that a German Excel
// opens in columns by double-click.

#include "lists/TextBoxList.h"
#include "support/FormFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// A cell as a German Excel must get it, written out the slow way: in double quotes
// (inner ones doubled) when it holds ";", ",", a double quote, a blank or a control
// character, or starts like a formula; a formula's text behind an apostrophe.
QString ExcelField(const QString& cell)
{
    const bool formula = !cell.isEmpty() && u"=+-@\t\r"_s.contains(cell.front());
    bool quoted = formula;
    for (const QChar c : cell)
        quoted = quoted || (c.unicode() >= 1 && c.unicode() <= 32) || c == u';' || c == u',' || c == u'"';
    if (!quoted)
        return cell;
    QString inner = cell;
    inner.replace(u"\""_s, u"\"\""_s);
    return u'"' + (formula ? u"'"_s : QString()) + inner + u'"';
}

class TableCsvForExcel : public ::testing::Test {
protected:
    TableCsvForExcel()
        : form(f.start())
    {
        form.Projekte.setEditText(u"kaffee"_s);
        Lines(form.Memo4).SetText(u"tee;kaffee\r\n=1+2\r\nsag \"ja\"\r\nGrüße, Welt\r\n-rabatt\r\nschlicht\r\n"_s);
        HarvestFacts facts;
        facts.insert(u"schlicht"_s, TableRow { u"schlicht"_s, u"kaffee, schwarz"_s, {}, 3, 1, u"Google"_s });
        form.KeepHarvestFacts(facts);
    }

    FormFixture f;
    TForm1& form;
};

TEST_F(TableCsvForExcel, ProposesTheTablesNameAndWritesNothingWhenCancelled)
{
    f.saveDialog.answerCancel();
    form.Run(&TForm1::TabelleCSVExcel1Click);
    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_TRUE(form.SaveTableDialog1.fileName.endsWith(u"/projekte/tabelle_kaffee.csv"_s))
        << form.SaveTableDialog1.fileName.toStdString();
    EXPECT_EQ(form.SaveTableDialog1.nameFilters, QStringList { u"CSV-Datei für Excel (*.csv)"_s });
    EXPECT_FALSE(f.folder.exists(u"projekte/tabelle_kaffee.csv"_s));
}

TEST_F(TableCsvForExcel, WritesTheShownRowsWithSemicolonsTheUtf8MarkAndCrLf)
{
    // Only the shown rows, in the shown order.
    form.Tabelle1.setFilter(u"-grüße"_s);
    f.saveDialog.answerOk(f.folder.file(u"projekte/tabelle_kaffee.csv"_s));
    form.Run(&TForm1::TabelleCSVExcel1Click);
    ASSERT_TRUE(f.errors.shown().empty());
    const QByteArray bytes = f.folder.read(u"projekte/tabelle_kaffee.csv"_s);

    QByteArray expected = "\xEF\xBB\xBF";
    const QList<QStringList> cells = form.Tabelle1.table().cells();
    ASSERT_EQ(cells.size(), 6); // the header and five rows
    for (const QStringList& row : cells) {
        QStringList fields;
        for (const QString& cell : row)
            fields << ExcelField(cell);
        expected += fields.join(u';').toUtf8() + "\r\n";
    }
    EXPECT_EQ(bytes, expected);

    // What Excel must see at the start of each row: the suggestion, quoted where needed.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("Suchvorschlag;")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("\"tee;kaffee\";")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("\"'=1+2\";")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("\"sag \"\"ja\"\"\";")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("\"'-rabatt\";")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith("schlicht;")) << lines[5].toStdString();
    EXPECT_TRUE(lines[5].contains(";\"kaffee, schwarz\";")) << lines[5].toStdString();
    EXPECT_EQ(lines[6], QByteArray());
    for (qsizetype i = 0; i < 6; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
}

} // namespace
} // namespace tarnel::test
