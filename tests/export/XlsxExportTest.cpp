#include "ExportTestGrid.h"
#include "XmlHostileTexts.h"
#include "export/XlsxText.h"
#include "export/XlsxWriter.h"
#include "support/FormFixture.h"
#include "text/LoneSurrogates.h"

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
// parses, the texts come back exactly (a lone surrogate as U+FFFD, as in every file),
// and openpyxl opens the file.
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
    for (const QStringList& row : rows) {
        for (const QString& text : row)
            texts += ReplaceLoneSurrogates(text);
    }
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
    testing::Values(XlsxFailure { "ProjectsFolderMissing", QStringLiteral("p"),
                        [](TForm1& form) { QDir(form.ProjectsDir()).removeRecursively(); }, "nicht gefunden" },
        XlsxFailure { "NameIsAFolder", QStringLiteral("ordner"),
            [](TForm1& form) { QDir().mkpath(form.ProjectsDir() + QStringLiteral("ordner.xlsx")); }, "Ordner" },
        XlsxFailure { "PercentInTheNameStaysAsTyped", QStringLiteral("%1%2/x"), [](TForm1&) {}, "" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A text longer than a cell holds is cut between two characters and ends with "…", so
// that the escaped text (what libxlsxwriter counts, every escape as written) and the
// text in UTF-16 units (what Excel counts) both keep to 32,767: the longest beginning
// that does, never half of a surrogate pair or of an escape.
TEST_F(XlsxExport, ATextLongerThanACellHoldsIsCutAtACharacter)
{
    const QString pairs = QStringLiteral("a") + QStringLiteral("😀").repeated(20000);
    const QString escapeLike = QStringLiteral("_x0041_").repeated(6000);
    const struct {
        const char* name;
        QString text;
        QString cut;
    } cases[] = {
        { "plain", QString(40001, u'x'), QString(32766, u'x') + u16(u"…") },
        { "exactly what a cell holds stays", QString(32767, u'x'), QString(32767, u'x') },
        // Each control is written "_x0001_", seven of the limit's units.
        { "escapes count as written", QString(6000, QChar(1)), QString(4680, QChar(1)) + u16(u"…") },
        // 32,765 units, and the next pair would not leave room for "…".
        { "surrogate pairs stay whole", pairs, pairs.left(32765) + u16(u"…") },
        // Each "_x0041_" is written "_x005F_x0041_"; the last "_x0041" before "…" is
        // no escape, so its "_" stays as it is and fills the cell exactly.
        { "text that looks like escapes", escapeLike, escapeLike.left(7 * 2520 + 6) + u16(u"…") },
        { "line breaks", QString(40000, u'\r'), QString(32766, u'\r') + u16(u"…") },
        { "lone surrogates", QString(40000, QChar(0xD800)), QString(32766, QChar::ReplacementCharacter) + u16(u"…") },
    };
    for (const auto& c : cases) {
        const QString file = form.ProjectsDir() + QStringLiteral("lang.xlsx");
        const QList<XlsxCutCell> cut
            = WriteXlsxFile(file, { XlsxSheet { QStringLiteral("lang"), { { u16(u"Text") }, { c.text } } } });
        EXPECT_EQ(cut, (c.cut == c.text ? QList<XlsxCutCell> {} : QList<XlsxCutCell> { { u16(u"lang"), u16(u"A2") } }))
            << c.name;
        const std::map<QString, QByteArray> parts = UnzippedParts(file);
        for (const auto& [name, bytes] : parts)
            EXPECT_EQ(XmlParseError(bytes), "") << c.name << ' ' << name.toStdString();
        const QStringList shared = SharedStrings(parts.at(QStringLiteral("xl/sharedStrings.xml")));
        ASSERT_EQ(shared.size(), 2) << c.name;
        EXPECT_EQ(shared[1], c.cut) << c.name;
        EXPECT_LE(EncodeXlsxText(shared[1]).size(), 32767) << c.name;
    }
}

// The workbook exports write the file whole, then say in a notice which cells were
// cut; the status bar says what was exported, as ever.
TEST_F(XlsxExport, CutCellsAreNamedInANoticeAfterTheFileIsWritten)
{
    const QString longText = QString(40001, u'x');
    FillGrid(form.StringGrid1,
        { { u16(u"Nr."), u16(u"Titel"), u16(u"Beschreibung / Text") }, { u16(u"1"), u16(u"kurz"), longText } });
    form.Projekte.setEditText(QStringLiteral("lang"));
    form.Run(&TForm1::GridXLSX1Click);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].notice);
    EXPECT_EQ(f.errors.shown()[0].text,
        u16(u"Zelle C2 im Blatt „lang“ war länger, als eine Excel-Zelle fasst (32.767 Zeichen), und wurde gekürzt; "
            u"sie endet mit „…“."));
    EXPECT_EQ(form.StatusBar1.text(), QStringLiteral("Exportiert: projekte/lang.xlsx (2 Zeilen)"));
    const std::vector<QStringList> values
        = Values(ReadWithOpenpyxl(form.ProjectsDir() + QStringLiteral("lang.xlsx"))[u"sheets"][0].toObject());
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1][2], QString(32766, u'x') + u16(u"…"));

    // The suggestion list's workbook, with two of its lines too long.
    form.Memo4.setText(u16(u"kurz\r\n") + longText + u16(u"\r\n") + longText);
    form.Run(&TForm1::XLSX1Click);
    ASSERT_EQ(f.errors.shown().size(), 2u);
    EXPECT_TRUE(f.errors.shown()[1].notice);
    EXPECT_EQ(f.errors.shown()[1].text,
        u16(u"2 Zellen waren länger, als eine Excel-Zelle fasst (32.767 Zeichen), und wurden gekürzt; sie enden mit "
            u"„…“: A3, A4 im Blatt „Vorschläge“."));
    EXPECT_EQ(form.StatusBar1.text(), QStringLiteral("Exportiert: projekte/vorschlaege_google_lang.xlsx (3 Zeilen)"));
}

TEST(XlsxCutCells, TheMessageNamesTheFirstFewCellsAndCountsTheRest)
{
    EXPECT_EQ(CutCellsMessage({}), QString());
    const QList<XlsxCutCell> five { { u16(u"a"), u16(u"C2") }, { u16(u"a"), u16(u"C9") }, { u16(u"b"), u16(u"AA10") },
        { u16(u"b"), u16(u"A1") }, { u16(u"b"), u16(u"A2") } };
    EXPECT_EQ(CutCellsMessage(five),
        u16(u"5 Zellen waren länger, als eine Excel-Zelle fasst (32.767 Zeichen), und wurden gekürzt; sie enden mit "
            u"„…“: C2, C9 im Blatt „a“; AA10 im Blatt „b“ und 2 weitere."));
    // A sheet's name is shown as it is, "%1" included.
    EXPECT_EQ(CutCellsMessage({ { u16(u"%1 %2"), u16(u"B2") } }),
        u16(u"Zelle B2 im Blatt „%1 %2“ war länger, als eine Excel-Zelle fasst (32.767 Zeichen), und wurde gekürzt; "
            u"sie endet mit „…“."));
    EXPECT_EQ(XlsxCellReference(0, 0), u16(u"A1"));
    EXPECT_EQ(XlsxCellReference(11, 2), u16(u"C12"));
    EXPECT_EQ(XlsxCellReference(0, 25), u16(u"Z1"));
    EXPECT_EQ(XlsxCellReference(2, 26), u16(u"AA3"));
    EXPECT_EQ(XlsxCellReference(0, 16383), u16(u"XFD1"));
}

// A Number or Date column holds a number or a date cell where the text is wholly one,
// so that a spreadsheet sorts 10 after 2; every other text, and every other column,
// stays a text cell, and an empty cell stays empty.
TEST_F(XlsxExport, NumberAndDateColumnsHoldNumbersAndDatesWhereTheTextIsOne)
{
    const QList<QStringList> rows { { u16(u"Text"), u16(u"Zahl"), u16(u"Tag") },
        { u16(u"10"), u16(u"10"), u16(u"12.12.2026") }, { u16(u"2"), u16(u"2"), u16(u"01.03.1900") },
        { u16(u"x"), QString(), QString() }, { u16(u"=1+1"), u16(u"012"), u16(u"31.02.2026") },
        { u16(u"a"), u16(u"+3"), u16(u"1.3.2026") }, { u16(u"b"), u16(u"1.5"), u16(u"01.01.1899") },
        { u16(u"c"), u16(u" 4"), u16(u"10") }, { u16(u"d"), u16(u"-7"), u16(u"=HEUTE()") } };
    const QString file = form.ProjectsDir() + QStringLiteral("zahlen.xlsx");
    EXPECT_TRUE(WriteXlsxFile(
        file, { XlsxSheet { u16(u"z"), rows, { XlsxColumn::Text, XlsxColumn::Number, XlsxColumn::Date } } })
                    .isEmpty());

    QProcess process;
    process.start(PythonWithOpenpyxl(),
        { QStringLiteral("-c"),
            QStringLiteral("import json,sys,datetime\n"
                           "import openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                           "def shown(c):\n"
                           "    if isinstance(c.value, datetime.datetime):\n"
                           "        return 'date ' + c.value.strftime('%Y-%m-%d') + ' ' + c.number_format\n"
                           "    if c.value is None:\n"
                           "        return 'empty'\n"
                           "    return c.data_type + ' ' + str(c.value)\n"
                           "print(json.dumps([[shown(c) for c in r] for r in ws.iter_rows()]))\n"),
            file });
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QList<QStringList> read;
    for (const QJsonValue row : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue cell : row.toArray())
            cells.append(cell.toString());
        read.append(cells);
    }
    const QList<QStringList> expected { { u16(u"s Text"), u16(u"s Zahl"), u16(u"s Tag") },
        { u16(u"s 10"), u16(u"n 10"), u16(u"date 2026-12-12 dd.mm.yyyy") },
        { u16(u"s 2"), u16(u"n 2"), u16(u"date 1900-03-01 dd.mm.yyyy") }, { u16(u"s x"), u16(u"empty"), u16(u"empty") },
        { u16(u"s =1+1"), u16(u"s 012"), u16(u"s 31.02.2026") }, { u16(u"s a"), u16(u"s +3"), u16(u"s 1.3.2026") },
        { u16(u"s b"), u16(u"s 1.5"), u16(u"s 01.01.1899") }, { u16(u"s c"), u16(u"s  4"), u16(u"s 10") },
        { u16(u"s d"), u16(u"n -7"), u16(u"s =HEUTE()") } };
    EXPECT_EQ(read, expected);
}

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
