#include "lists/TextBoxList.h"
#include "support/FormFixture.h"
#include "text/Windows1252.h"

#include "ExportTestGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <random>

namespace tarnel::test {
namespace {

class CsvExport : public ExportFixture {
protected:
    CsvExport() : ExportFixture(&TForm1::CSV1Click, QStringLiteral(".csv")) {}
};

TEST_F(CsvExport, InitialGridIsFiveLinesOfFourCommas)
{
    EXPECT_EQ(exportAs(QStringLiteral("Projekte")), QByteArray(",,,,\r\n,,,,\r\n,,,,\r\n,,,,\r\n,,,,\r\n"));
}

TEST_F(CsvExport, HarvestedRowsWithHeader)
{
    FillGrid(form.StringGrid1, {{u16(u"Nr."), u16(u"Titel"), u16(u"Beschreibung / Text"), u16(u"Link")},
                                {u16(u"1"), u16(u"Grüße?"), u16(u"Er sagt \"ja\",\r\ndann nein"), u16(u"https://x.de/f?a=1;b")},
                                {u16(u"2"), QString(), u16(u"a\u00A0b"), u16(u"\t")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              QByteArray("Nr.,Titel,\"Beschreibung / Text\",Link\r\n"
                         "1,Gr\xfc\xdf" "e?,\"Er sagt \"\"ja\"\",\r\ndann nein\",\"https://x.de/f?a=1;b\"\r\n"
                         "2,,a\xa0" "b,\"'\t\"\r\n"));
}

// A title from the question site must not become a live formula in a spreadsheet, not
// even through a look-alike that the code page writes as "=".
TEST_F(CsvExport, CellsThatStartLikeAFormulaAreWrittenAsText)
{
    FillGrid(form.StringGrid1, {{u16(u"1"), u16(u"=HYPERLINK(\"http://x.de\";\"klick\")"), u16(u"\uFF1D1+1"),
                                 u16(u"-5")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              QByteArray("1,\"'=HYPERLINK(\"\"http://x.de\"\";\"\"klick\"\")\",\"'=1+1\",\"'-5\"\r\n"));
}

TEST_F(CsvExport, OneRowGridIsOneLine)
{
    FillGrid(form.StringGrid1, {{u16(u"Nr."), u16(u"Titel"), u16(u"Beschreibung / Text"), u16(u"Link")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")), QByteArray("Nr.,Titel,\"Beschreibung / Text\",Link\r\n"));
}

TEST_F(CsvExport, OneColumnGridKeepsItsEmptyCellsAsQuotes)
{
    FillGrid(form.StringGrid1, {{QString()}, {u16(u"x")}, {u16(u" ")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")), QByteArray("\"\"\r\nx\r\n\" \"\r\n"));
}

TEST_F(CsvExport, CharactersOutsideTheCodePageAreWrittenAsTheirSubstitute)
{
    FillGrid(form.StringGrid1, {{u16(u"Łódź"), u16(u"漢"), u16(u"€")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")), QByteArray("L\xf3" "dz,?,\x80\r\n"));
}

TEST_F(CsvExport, EmptyProjectNameWritesDotCsv)
{
    EXPECT_EQ(exportAs(QString()).size(), 30);
}

TEST_F(CsvExport, SecondExportReplacesTheFirst)
{
    exportAs(QStringLiteral("p"));
    FillGrid(form.StringGrid1, {{u16(u"neu")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")), QByteArray("neu\r\n"));
}

// Where the file cannot be created: the error names the full path, and nothing else
// changes.
struct Unwritable {
    const char* name;
    void (*prepare)(const QString& projectsDir);
    QString project;
};

class CsvExportFailure : public CsvExport, public testing::WithParamInterface<Unwritable> {};

TEST_P(CsvExportFailure, ShowsTheCreateErrorAndWritesNothing)
{
    GetParam().prepare(form.ProjectsDir());
    form.Projekte.setEditText(GetParam().project);
    form.Run(&TForm1::CSV1Click);

    const QString path = form.ProjectsDir() + GetParam().project + QStringLiteral(".csv");
    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString prefix = QStringLiteral("Datei \"") + path + QStringLiteral("\" kann nicht erstellt werden. ");
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(prefix)) << f.errors.shown()[0].text.toStdString();
    EXPECT_GT(f.errors.shown()[0].text.size(), prefix.size() + 1); // the system's reason follows
    EXPECT_FALSE(QFileInfo(path).isFile());
    EXPECT_EQ(form.StringGrid1.rowCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CsvExportFailure,
    testing::Values(Unwritable{"ProjectsFolderMissing", [](const QString& dir) { QDir(dir).removeRecursively(); },
                               QStringLiteral("p")},
                    Unwritable{"NameInMissingFolder", [](const QString&) {}, QStringLiteral("fehlt/p")},
                    Unwritable{"NameIsAFolder", [](const QString& dir) { QDir().mkpath(dir + QStringLiteral("p.csv")); },
                               QStringLiteral("p")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Python's csv module reads the file back as an independent check of the quoting: every
// grid row must come back as the same fields.
std::vector<QStringList> ReadWithPythonCsv(const QString& file)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv,json,sys\n"
                                          "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f))))\n"),
                           file});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {{QStringLiteral("python failed: ") + QString::fromUtf8(process.readAllStandardError())}};
    std::vector<QStringList> rows;
    for (const QJsonValue row : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue field : row.toArray())
            fields.append(field.toString());
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(CsvExport, RandomCellsReadBackAsTheSameFields)
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 fehlt";
    const QStringList pieces{u16(u"a"), u16(u"Wort"), u16(u" "), u16(u","), u16(u"\""), u16(u"\t"), u16(u"\r\n"),
                             u16(u"\n"), u16(u"\r"), u16(u"ä"), u16(u"\u00A0"), u16(u";"), u16(u"'"), u16(u"€"),
                             u16(u"\uFF0C"), u16(u"\uFF02"), u16(u"Ł"), u16(u"="), u16(u"-"), u16(u"@"),
                             u16(u"\uFF0B")};
    std::mt19937 random(7);
    std::vector<QStringList> rows;
    for (int r = 0; r < 200; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c) {
            QString cell;
            for (int n = static_cast<int>(random() % 5); n > 0; --n)
                cell += pieces[static_cast<qsizetype>(random() % pieces.size())];
            row.append(cell);
        }
        rows.push_back(row);
    }
    FillGrid(form.StringGrid1, rows);
    exportAs(QStringLiteral("zufall"));

    const auto readBack = ReadWithPythonCsv(f.folder.file(QStringLiteral("projekte/zufall.csv")));
    ASSERT_EQ(readBack.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList written;
        for (const QString& cell : rows[r]) {
            // What a spreadsheet would run as a formula comes back as text behind a "'".
            QString text = DecodeWindows1252(EncodeWindows1252(cell));
            if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
                text.prepend(u'\'');
            written.append(text);
        }
        EXPECT_EQ(readBack[r], written) << "row " << r;
    }
}

} // namespace
} // namespace tarnel::test
