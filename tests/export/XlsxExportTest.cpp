#include "ExportTestGrid.h"
#include "XmlHostileTexts.h"
#include "export/XlsxText.h"
#include "export/XlsxWriter.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace tarnel::test {
namespace {

// A python3 that has openpyxl: the one on the path, else Debian's own (a python
// installed beside it need not have the package).
QString PythonWithOpenpyxl()
{
    static const QString found = [] {
        for (const QString& python :
            { QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3") }) {
            if (!python.isEmpty()
                && QProcess::execute(python, { QStringLiteral("-c"), QStringLiteral("import openpyxl") }) == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

// openpyxl reads the workbook back as an independent check: per sheet its title, the
// frozen cell, the column widths and per cell its value, type and boldness.
QJsonObject ReadWithOpenpyxl(const QString& file)
{
    QProcess process;
    process.start(PythonWithOpenpyxl(),
        { QStringLiteral("-c"),
            QStringLiteral("import json,sys\n"
                           "import openpyxl\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "out = {'sheets': []}\n"
                           "for ws in wb.worksheets:\n"
                           "    rows = [[{'v': c.value, 't': c.data_type, 'b': bool(c.font.bold)} for c in r]\n"
                           "            for r in ws.iter_rows()]\n"
                           "    widths = {k: d.width for k, d in ws.column_dimensions.items()}\n"
                           "    out['sheets'].append({'title': ws.title, 'freeze': ws.freeze_panes,\n"
                           "                          'rows': rows, 'widths': widths})\n"
                           "print(json.dumps(out))\n"),
            file });
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// The values of a sheet as text, an empty cell as "".
std::vector<QStringList> Values(const QJsonObject& sheet)
{
    std::vector<QStringList> rows;
    for (const QJsonValue& row : sheet[u"rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell[u"v"].isNull() ? QString() : cell[u"v"].toString(QStringLiteral("<not text>")));
        rows.push_back(cells);
    }
    return rows;
}

// Every filled cell is a string cell; the first row, and only it, is bold.
void ExpectTextCellsAndBoldHeader(const QJsonObject& sheet)
{
    const QJsonArray rows = sheet[u"rows"].toArray();
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (const QJsonValue& cell : rows[r].toArray()) {
            if (cell[u"v"].isNull())
                continue;
            EXPECT_EQ(cell[u"t"].toString(), QStringLiteral("s")) << cell[u"v"].toVariant().toString().toStdString();
            EXPECT_EQ(cell[u"b"].toBool(), r == 0) << "row " << r;
        }
    EXPECT_EQ(sheet[u"freeze"].toString(), QStringLiteral("A2"));
}

// Every part of the workbook, unpacked by Python's zipfile: its path in the archive and
// its bytes.
std::map<QString, QByteArray> UnzippedParts(const QString& file)
{
    const QTemporaryDir dir;
    if (QProcess::execute(PythonWithOpenpyxl(),
            { QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-e"), file, dir.path() })
        != 0) {
        ADD_FAILURE() << "unzip failed";
        return {};
    }
    std::map<QString, QByteArray> parts;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile part(it.next());
        part.open(QIODevice::ReadOnly);
        parts[QDir(dir.path()).relativeFilePath(part.fileName())] = part.readAll();
    }
    return parts;
}

// The texts of the workbook's shared strings, escapes undone.
QStringList SharedStrings(const QByteArray& part)
{
    QStringList texts;
    QXmlStreamReader reader(part);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"si")
            texts.append(DecodeXlsxText(reader.readElementText(QXmlStreamReader::IncludeChildElements)));
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

// Every part is well-formed XML to a strict parser, and the shared strings give back
// exactly these texts.
void ExpectReadableWorkbookOf(const QString& file, const QStringList& texts)
{
    const std::map<QString, QByteArray> parts = UnzippedParts(file);
    EXPECT_TRUE(parts.contains(QStringLiteral("_rels/.rels")));
    ASSERT_TRUE(parts.contains(QStringLiteral("xl/sharedStrings.xml")));
    for (const auto& [name, bytes] : parts)
        EXPECT_EQ(XmlParseError(bytes), "") << name.toStdString();
    const QStringList shared = SharedStrings(parts.at(QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_EQ(QSet<QString>(shared.begin(), shared.end()), QSet<QString>(texts.begin(), texts.end()));
}

// Texts a spreadsheet would otherwise take for formulas or numbers, and text outside
// every code page.
const QStringList TrickyTexts = { QStringLiteral("=SUM(A1:A3)"), QStringLiteral("+49 30 1234"), QStringLiteral("-5"),
    QStringLiteral("@nutzer"), QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("Grüße, Straße"),
    QStringLiteral("5 €"), QStringLiteral("漢字"), QStringLiteral("😀 Smiley"), QStringLiteral("1,5"),
    QStringLiteral("0042"), QStringLiteral("TRUE"), QStringLiteral("<b>&amp;</b>"), QStringLiteral(" Leerzeichen ") };

class XlsxExport : public ExportFixture {
protected:
    XlsxExport()
        : ExportFixture(&TForm1::GridXLSX1Click, QStringLiteral(".xlsx"))
    { }
    void SetUp() override
    {
        if (PythonWithOpenpyxl().isEmpty())
            GTEST_SKIP() << "python3-openpyxl fehlt";
    }
};

TEST_F(XlsxExport, GridComesBackCellForCellAsText)
{
    std::vector<QStringList> rows { { u16(u"Nr."), u16(u"=Titel"), u16(u"Beschreibung") } };
    for (qsizetype i = 0; i < TrickyTexts.size(); ++i)
        rows.push_back(
            { QString::number(i + 1), TrickyTexts[i], i % 2 ? QString() : TrickyTexts[i] + u16(u"\nzweite Zeile") });
    FillGrid(form.StringGrid1, rows);
    exportAs(QStringLiteral("kunde"));

    const QJsonObject book = ReadWithOpenpyxl(form.ProjectsDir() + QStringLiteral("kunde.xlsx"));
    const QJsonArray sheets = book[u"sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    EXPECT_EQ(sheet[u"title"].toString(), QStringLiteral("kunde"));
    EXPECT_EQ(Values(sheet), rows);
    ExpectTextCellsAndBoldHeader(sheet);
    EXPECT_EQ(form.StatusBar1.text(), QStringLiteral("Exportiert: projekte/kunde.xlsx (%1 Zeilen)").arg(rows.size()));
}

// Characters XML cannot hold and texts that look like escapes: every part of the file
// parses, the texts come back exactly, and openpyxl opens the file.
TEST_F(XlsxExport, HostileTextsLeaveAWorkbookEveryReaderOpens)
{
    const QStringList hostile = XmlHostileTexts();
    std::vector<QStringList> rows { { u16(u"Nr."), u16(u"Text") } };
    for (qsizetype i = 0; i < hostile.size(); ++i)
        rows.push_back({ QString::number(i + 1), hostile[i] });
    FillGrid(form.StringGrid1, rows);
    exportAs(QStringLiteral("feindlich"));

    const QString file = form.ProjectsDir() + QStringLiteral("feindlich.xlsx");
    QStringList texts;
    for (const QStringList& row : rows)
        texts += row;
    ExpectReadableWorkbookOf(file, texts);
    const std::vector<QStringList> values = Values(ReadWithOpenpyxl(file)[u"sheets"][0].toObject());
    ASSERT_EQ(values.size(), rows.size());
    // openpyxl undoes no escape but its "_x005F_"; the plain texts it reads as they are.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (EncodeXlsxText(rows[r][1]) == rows[r][1] && !rows[r][1].contains(u'\r')) {
            EXPECT_EQ(values[r], rows[r]);
        }
    }
}

// The overview's workbook names a sheet after each group word: one that XML cannot hold
// as it is gets a name it can.
TEST_F(XlsxExport, OverviewGroupWordWithAControlCharacterNamesAReadableSheet)
{
    f.folder.write(QStringLiteral("vergleiche.txt"),
        "a\x01"
        "b\r\n");
    form.Memo1.setText(QStringLiteral("kaffee"));
    form.Memo4.setText(QStringLiteral("kaffee a\x01"
                                      "b tee\r\nkaffee \uFFFF"));
    form.Projekte.setEditText(QStringLiteral("kunde"));
    const QString file = form.ProjectsDir() + QStringLiteral("übersicht.xlsx");
    f.saveDialog.answerOk(file);
    form.Run(&TForm1::OverviewXLSX1Click);
    ASSERT_TRUE(f.errors.shown().empty());

    ExpectReadableWorkbookOf(file,
        { u16(u"Gruppe"), u16(u"Suchvorschlag"),
            QStringLiteral("a\x01"
                           "b"),
            QStringLiteral("kaffee a\x01"
                           "b tee"),
            u16(u"Sonstige"), QStringLiteral("kaffee \uFFFF") });
    QStringList titles;
    for (const QJsonValue& sheet : ReadWithOpenpyxl(file)[u"sheets"].toArray())
        titles.append(sheet[u"title"].toString());
    EXPECT_EQ(titles, (QStringList { u16(u"Alle"), u16(u"a_b"), u16(u"Sonstige") }));
}

TEST_F(XlsxExport, ColumnsFitTheirLongestTextWithinACap)
{
    FillGrid(form.StringGrid1,
        { { u16(u"A"), u16(u"B"), u16(u"C"), u16(u"D"), u16(u"E") },
            { u16(u"x"), QString(40, u'b'), QString(500, u'c'), u16(u"漢字漢字漢字漢字漢字"),
                u16(u"zeile\r\nzeile\nzeile\nzeile\nzeile\nzeile") } });
    exportAs(QStringLiteral("breit"));

    const QJsonObject widths
        = ReadWithOpenpyxl(form.ProjectsDir() + QStringLiteral("breit.xlsx"))[u"sheets"][0][u"widths"].toObject();
    const double a = widths[u"A"].toDouble(), b = widths[u"B"].toDouble(), c = widths[u"C"].toDouble();
    EXPECT_GE(a, 8.0);
    EXPECT_LT(a, 12.0);
    EXPECT_GE(b, 40.0);
    EXPECT_LT(b, 50.0);
    EXPECT_GT(c, b);
    EXPECT_LT(c, 82.0); // the cap plus the padding Excel adds
    // Ten wide characters take about twenty columns; a cell of lines is as wide as its
    // longest line.
    EXPECT_GE(widths[u"D"].toDouble(), 20.0);
    EXPECT_LT(widths[u"D"].toDouble(), 25.0);
    EXPECT_LT(widths[u"E"].toDouble(), 12.0);
}

TEST_F(XlsxExport, SuggestionListIsOneColumnUnderItsHeader)
{
    form.Memo4.setText(TrickyTexts.join(QStringLiteral("\r\n")));
    form.Projekte.setEditText(QStringLiteral("kunde"));
    form.Run(&TForm1::XLSX1Click);
    ASSERT_TRUE(f.errors.shown().empty());

    const QJsonObject book = ReadWithOpenpyxl(form.ProjectsDir() + QStringLiteral("vorschlaege_google_kunde.xlsx"));
    const QJsonObject sheet = book[u"sheets"][0].toObject();
    std::vector<QStringList> expected { { QStringLiteral("Suchvorschlag") } };
    for (const QString& text : TrickyTexts)
        expected.push_back({ text });
    EXPECT_EQ(Values(sheet), expected);
    ExpectTextCellsAndBoldHeader(sheet);
    EXPECT_EQ(form.StatusBar1.text(),
        QStringLiteral("Exportiert: projekte/vorschlaege_google_kunde.xlsx (%1 Zeilen)").arg(TrickyTexts.size()));
}

TEST_F(XlsxExport, OverviewHasAllSuggestionsThenASheetPerGroup)
{
    // A group word that is a sheet name already, one that Excel cannot take as it is.
    f.folder.write(QStringLiteral("vergleiche.txt"), "alle\r\nvs/oder\r\n");
    form.Memo1.setText(QStringLiteral("kaffee"));
    form.Memo4.setText(QStringLiteral("wie kaffee =1+1\r\nkaffee für alle\r\nalle kaffee\r\nkaffee vs/oder tee\r\n"
                                      "kaffee 😀 €"));
    form.Projekte.setEditText(QStringLiteral("kunde"));
    const QString file = form.ProjectsDir() + QStringLiteral("übersicht.xlsx");
    f.saveDialog.answerOk(file);
    form.Run(&TForm1::OverviewXLSX1Click);
    ASSERT_TRUE(f.errors.shown().empty());

    const QJsonArray sheets = ReadWithOpenpyxl(file)[u"sheets"].toArray();
    QStringList titles;
    for (const QJsonValue& sheet : sheets)
        titles.append(sheet[u"title"].toString());
    ASSERT_EQ(titles.size(), 6);
    EXPECT_EQ(titles.mid(0, 3), (QStringList { u16(u"Alle"), u16(u"wie"), u16(u"für") }));
    EXPECT_NE(titles.at(3).compare(u16(u"Alle"), Qt::CaseInsensitive), 0) << titles.at(3).toStdString();
    EXPECT_EQ(titles.mid(4), (QStringList { u16(u"vs_oder"), u16(u"Sonstige") }));
    EXPECT_EQ(Values(sheets[0].toObject()),
        (std::vector<QStringList> { { u16(u"Gruppe"), u16(u"Suchvorschlag") }, { u16(u"wie"), u16(u"wie kaffee =1+1") },
            { u16(u"für"), u16(u"kaffee für alle") }, { u16(u"alle"), u16(u"alle kaffee") },
            { u16(u"vs/oder"), u16(u"kaffee vs/oder tee") }, { u16(u"Sonstige"), u16(u"kaffee 😀 €") } }));
    EXPECT_EQ(Values(sheets[2].toObject()),
        (std::vector<QStringList> { { u16(u"Suchvorschlag") }, { u16(u"kaffee für alle") } }));
    for (const QJsonValue& sheet : sheets)
        ExpectTextCellsAndBoldHeader(sheet.toObject());
    EXPECT_EQ(form.StatusBar1.text(), QStringLiteral("Exportiert: projekte/übersicht.xlsx (5 Zeilen)"));
}

TEST_F(XlsxExport, EmptySuggestionListGivesTheHeaderAlone)
{
    form.Projekte.setEditText(QStringLiteral("leer"));
    form.Run(&TForm1::XLSX1Click);
    ASSERT_TRUE(f.errors.shown().empty());
    const QJsonObject book = ReadWithOpenpyxl(form.ProjectsDir() + QStringLiteral("vorschlaege_google_leer.xlsx"));
    EXPECT_EQ(
        Values(book[u"sheets"][0].toObject()), (std::vector<QStringList> { { QStringLiteral("Suchvorschlag") } }));
}

// Where the workbook cannot be made: the German create error with the full path, and an
// earlier file of that name stays as it was.
struct XlsxFailure {
    const char* name;
    QString project;
    void (*prepare)(TForm1& form);
    const char* reasonPart; // a piece of the German reason
};

class XlsxExportFailure : public XlsxExport, public testing::WithParamInterface<XlsxFailure> { };

TEST_P(XlsxExportFailure, ShowsTheCreateErrorAndKeepsTheEarlierFile)
{
    const QString path = form.ProjectsDir() + GetParam().project + QStringLiteral(".xlsx");
    GetParam().prepare(form);
    const bool earlier = !QFileInfo::exists(path) && QFileInfo(path).dir().exists();
    if (earlier)
        f.folder.write(QStringLiteral("projekte/") + GetParam().project + QStringLiteral(".xlsx"), "earlier");
    form.Projekte.setEditText(GetParam().project);
    form.Run(&TForm1::GridXLSX1Click);

    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString text = f.errors.shown()[0].text;
    const QString prefix = QStringLiteral("Datei \"") + path + QStringLiteral("\" kann nicht erstellt werden. ");
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().reasonPart))) << text.toStdString();
    if (earlier) {
        EXPECT_EQ(f.folder.read(QStringLiteral("projekte/") + GetParam().project + QStringLiteral(".xlsx")),
            QByteArray("earlier"));
    }
    // No temporary file is left beside it.
    EXPECT_EQ(
        QDir(form.ProjectsDir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Causes, XlsxExportFailure,
    testing::Values(XlsxFailure { "CellLongerThanExcelTakes", QStringLiteral("lang"),
                        [](TForm1& form) {
                            FillGrid(form.StringGrid1, { { QStringLiteral("T") }, { QString(32768, u'x') } });
                        },
                        "32767 Zeichen" },
        XlsxFailure { "ProjectsFolderMissing", QStringLiteral("p"),
            [](TForm1& form) { QDir(form.ProjectsDir()).removeRecursively(); }, "nicht gefunden" },
        XlsxFailure { "NameIsAFolder", QStringLiteral("ordner"),
            [](TForm1& form) { QDir().mkpath(form.ProjectsDir() + QStringLiteral("ordner.xlsx")); }, "Ordner" },
        XlsxFailure { "PercentInTheNameStaysAsTyped", QStringLiteral("%1%2/x"), [](TForm1&) {}, "" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(XlsxSheetName, KeepsWithinExcelsRules)
{
    const struct {
        QString given;
        QString expected;
    } cases[] = {
        { QStringLiteral("kunde"), QStringLiteral("kunde") },
        { QStringLiteral("a[b]c:d*e?f/g\\h"), QStringLiteral("a_b_c_d_e_f_g_h") },
        { QString(40, u'x'), QString(31, u'x') },
        { QString(30, u'x') + QStringLiteral("😀"), QString(30, u'x') },
        { QStringLiteral("'zitiert'"), QStringLiteral("zitiert") },
        { QStringLiteral("Grüße 漢字"), QStringLiteral("Grüße 漢字") },
        { QString(), QStringLiteral("Tabelle") },
        { QStringLiteral("''"), QStringLiteral("Tabelle") },
        { QStringLiteral("a\x01"
                         "b\uFFFE")
                + QChar(0xD800),
            QStringLiteral("a_b__") },
        { QStringLiteral("a\tb"), QStringLiteral("a\tb") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(XlsxSheetName(c.given), c.expected) << c.given.toStdString();
}

} // namespace
} // namespace tarnel::test
