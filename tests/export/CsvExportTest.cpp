#include "lists/ListFile.h"
#include "support/FormFixture.h"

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

// A title from the question site must not become a live formula in a spreadsheet. A
// full-width look-alike stays what it is, in UTF-8, and no spreadsheet runs it.
TEST_F(CsvExport, CellsThatStartLikeAFormulaAreWrittenAsText)
{
    FillGrid(form.StringGrid1, {{u16(u"1"), u16(u"=HYPERLINK(\"http://x.de\";\"klick\")"), u16(u"=1+1"),
                                 u16(u"-5")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              QByteArray("1,\"'=HYPERLINK(\"\"http://x.de\"\";\"\"klick\"\")\",\"'=1+1\",\"'-5\"\r\n"));
    FillGrid(form.StringGrid1, {{u16(u"\uFF1D1+1"), u16(u"@a")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")), "\xEF\xBB\xBF" + u16(u"\uFF1D1+1,\"'@a\"\r\n").toUtf8());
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

// Hebrew, Arabic, CJK, emoji and "ẞ" were "?" or "ß" in the code page, without a word:
// a grid with one such character is written whole as UTF-8 with its mark.
TEST_F(CsvExport, CharactersOutsideTheCodePageMakeTheFileUtf8)
{
    const std::vector<QStringList> rows{{u16(u"Łódź"), u16(u"漢"), u16(u"€")},
                                        {u16(u"שלום, עולם"), u16(u"مرحبا"), u16(u"STRAẞE 😀")}};
    FillGrid(form.StringGrid1, rows);
    EXPECT_EQ(exportAs(QStringLiteral("p")),
              "\xEF\xBB\xBF" + u16(u"Łódź,漢,€\r\n\"שלום, עולם\",مرحبا,\"STRAẞE 😀\"\r\n").toUtf8());
    // The program reads its own file back by the mark.
    EXPECT_EQ(ReadListFile(form.ProjectsDir() + u16(u"p.csv")),
              u16(u"Łódź,漢,€\r\n\"שלום, עולם\",مرحبا,\"STRAẞE 😀\"\r\n"));
}

// A grid the code page holds is written in it byte for byte as ever, however it got
// there: a decomposed letter composed.
TEST_F(CsvExport, AGridTheCodePageHoldsStaysInTheCodePage)
{
    FillGrid(form.StringGrid1, {{u16(u"Gru\u0308ße"), u16(u"5 €"), u16(u"„so“")}});
    EXPECT_EQ(exportAs(QStringLiteral("p")), QByteArray("Gr\xfc\xdf" "e,\"5 \x80\",\x84so\x93\r\n"));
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
// grid row must come back as the same fields. The mark tells UTF-8 from the code page.
std::vector<QStringList> ReadWithPythonCsv(const QString& file)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv,json,sys\n"
                                          "utf8 = open(sys.argv[1], 'rb').read(3) == b'\\xef\\xbb\\xbf'\n"
                                          "with open(sys.argv[1], encoding='utf-8-sig' if utf8 else 'cp1252',\n"
                                          "          newline='') as f:\n"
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

// Random cells of pieces that need quoting, that start like formulas, that the code page
// holds and that it lacks (full-width look-alikes of "," and '"' among them): once from
// pieces the code page holds, once from all.
TEST_F(CsvExport, RandomCellsReadBackAsTheSameFields)
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 fehlt";
    const QStringList inCodePage{u16(u"a"), u16(u"Wort"), u16(u" "), u16(u","), u16(u"\""), u16(u"\t"), u16(u"\r\n"),
                                 u16(u"\n"), u16(u"\r"), u16(u"ä"), u16(u"\u00A0"), u16(u";"), u16(u"'"), u16(u"€"),
                                 u16(u"="), u16(u"-"), u16(u"@"), u16(u"+")};
    const QStringList beyond{u16(u"\uFF0C"), u16(u"\uFF02"), u16(u"Ł"), u16(u"\uFF0B"), u16(u"ẞ"), u16(u"😀"),
                             u16(u"שלום")};
    for (const bool utf8 : {false, true}) {
        const QStringList pieces = utf8 ? inCodePage + beyond : inCodePage;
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
        if (utf8)
            rows.push_back({u16(u"ẞ"), QString(), QString(), QString()});
        FillGrid(form.StringGrid1, rows);
        const QByteArray written = exportAs(QStringLiteral("zufall"));
        EXPECT_EQ(written.startsWith("\xEF\xBB\xBF"), utf8);

        const auto readBack = ReadWithPythonCsv(f.folder.file(QStringLiteral("projekte/zufall.csv")));
        ASSERT_EQ(readBack.size(), rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList expected;
            for (QString text : rows[r]) {
                // What a spreadsheet would run as a formula comes back as text behind a "'".
                if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
                    text.prepend(u'\'');
                expected.append(text);
            }
            EXPECT_EQ(readBack[r], expected) << "row " << r;
        }
    }
}

} // namespace
} // namespace tarnel::test
