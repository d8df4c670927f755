#include "lists/ListFile.h"

#include "lists/ComboItemList.h"
#include "lists/PlainList.h"
#include "lists/TextBoxList.h"
#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TestFolder.h"
#include "text/Utf7.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnel;
using namespace Qt::StringLiterals;
using tarnel::test::DataFile;
using tarnel::test::DropRoot;
using tarnel::test::InChild;
using tarnel::test::TestFolder;

namespace {

QStringList linesOf(const TextList& list)
{
    QStringList lines;
    for (qsizetype i = 0; i < list.Count(); ++i)
        lines.append(list.Line(i));
    return lines;
}

QByteArray fixture(const char* name)
{
    return tarnel::test::DataFileBytes(u"lists/"_s + QLatin1StringView(name));
}

QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.message();
    }
    return u"(kein Fehler)"_s;
}

struct LoadCase {
    const char* file;
    QStringList lines;
};

class LoadListFile : public testing::TestWithParam<LoadCase> { };

TEST_P(LoadListFile, EveryKindOfListGetsTheSameLines)
{
    const QString fileName = DataFile(u"lists/"_s + QLatin1StringView(GetParam().file));
    TextBoxModel box;
    box.setText(u"vorher"_s);
    TextBoxList boxLines(box);
    boxLines.LoadFromFile(fileName);
    ComboBoxModel combo;
    ComboItemList items(combo);
    items.LoadFromFile(fileName);
    PlainList plain;
    plain.LoadFromFile(fileName);
    EXPECT_EQ(linesOf(boxLines), GetParam().lines);
    EXPECT_EQ(linesOf(items), GetParam().lines);
    EXPECT_EQ(linesOf(plain), GetParam().lines);
    EXPECT_EQ(box.updateCount(), 0);
}

const LoadCase loadCases[] = {
    { "a-lf-b.txt", { u"a"_s, u"b"_s } },
    { "lf-cr.txt", { u"a"_s, u""_s, u"b"_s } },
    { "crlf-only.txt", { u""_s } },
    { "mixed-breaks.txt", { u"eins"_s, u"zwei"_s, u"drei"_s, u"vier"_s } },
    { "empty.txt", {} },
    { "utf8-mark-only.txt", {} },
    { "utf16le-mark-only.txt", {} },
    { "utf16be-mark-only.txt", {} },
    { "utf8-no-mark.txt", { u"SuchvorschlÃ¤ge"_s } },
    { "utf8-mark.txt", { u"Suchvorschläge"_s, u"wofür"_s } },
    { "utf8-mark-twice.txt", { u"\uFEFFa"_s } },
    { "utf16le-mark.txt", { u"wie"_s, u"warum ł"_s } },
    { "utf16le-mark-odd.txt", { u"ab"_s } },
    { "utf16be-mark.txt", { u"wie"_s, u"wo"_s } },
    { "utf16le-no-mark.txt", { u"W"_s } },
    { "nul-in-middle.txt", { u"vorher"_s, u"mit"_s } },
    { "cp1252-undefined.txt", { u"\u0081\u008D\u008F\u0090\u009D€ä"_s } },
};

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadListFile, testing::ValuesIn(loadCases), [](const auto& test) {
    QString name = QLatin1StringView(test.param.file);
    name.chop(4);
    return name.remove(u'-').toStdString();
});

// The line DecodeListFile names for a text behind a UTF-8 mark, or 0 when it decodes.
qsizetype lineNotUtf8(const QByteArray& afterMark)
{
    try {
        DecodeListFile("\xEF\xBB\xBF" + afterMark);
        return 0;
    } catch (const NotUtf8& fault) {
        return fault.line;
    }
}

TEST(DecodeListFile, StrictUtf8BehindAMarkNamesTheLineOfTheFirstFault)
{
    const QByteArray faults[] = { "\xC0\x80", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\x80", "\xE2\x82", "\xFE", "\xC3" };
    for (const QByteArray& fault : faults)
        EXPECT_EQ(lineNotUtf8("gut " + fault + " gut"), 1) << fault.toHex().toStdString();
    const struct {
        QByteArray text;
        qsizetype line;
    } lines[] = {
        { "eins\r\nzwei\rdrei\nvier \xC3", 4 }, // CR LF, CR and LF each end one line
        { "\n\n\xFF\n\xFF", 3 }, // the first fault counts
        { "a\r\n\r\n\xE2\x82\r\n", 3 }, // a sequence cut short by the break
        { "ende \xC3", 1 },
        { "gut\r\n", 0 },
    };
    for (const auto& c : lines)
        EXPECT_EQ(lineNotUtf8(c.text), c.line) << c.text.toHex().toStdString();
    EXPECT_EQ(DecodeListFile("\xEF\xBB\xBF\xF0\x9F\x98\x80\xEF\xBF\xBE"), u"\U0001F600\uFFFE"_s);
}

TEST(ReadListFile, AFileThatSaysUtf8AndIsNotChangesNoList)
{
    TextBoxModel box;
    box.setText(u"vorher"_s);
    TextBoxList boxLines(box);
    ComboBoxModel combo;
    ComboItemList items(combo);
    items.Add(u"vorher"_s);
    for (TextList* list : std::initializer_list<TextList*> { &boxLines, &items }) {
        EXPECT_EQ(messageOf([&] { list->LoadFromFile(DataFile(u"lists/utf8-mark-invalid.txt"_s)); }),
            u"Datei "_s + DataFile(u"lists/utf8-mark-invalid.txt"_s)
                + u" kann nicht gelesen werden. Zeile 2 ist kein gültiges UTF-8, obwohl die Datei mit der "
                  "UTF-8-Kennung beginnt."_s);
        EXPECT_EQ(linesOf(*list), QStringList { u"vorher"_s });
    }
}

TEST(ReadListFile, AFileThatSaysUtf8AndIsNotIsAnErrorNamingFileAndLine)
{
    TestFolder folder;
    folder.write(u"kaputt.keys"_s, "\xEF\xBB\xBFkaffee\r\ntee \xFF\r\n");
    const QString file = folder.file(u"kaputt.keys"_s);
    EXPECT_EQ(messageOf([&] { ReadListFile(file); }),
        u"Datei "_s + QDir(file).absolutePath()
            + u" kann nicht gelesen werden. Zeile 2 ist kein gültiges UTF-8, obwohl die Datei mit der "
              "UTF-8-Kennung beginnt."_s);
}

TEST(DecodeListFile, Utf16UnitsAreTakenAsTheyAre)
{
    // A lone surrogate stays; Windows takes UTF-16 files unit by unit.
    const QChar loneSurrogate[] = { QChar(0xD800), QChar(u'A') };
    EXPECT_EQ(DecodeListFile(QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6)), QString(loneSurrogate, 2));
    EXPECT_EQ(DecodeListFile(QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6)), u"\U0001F600"_s);
}

TEST(SaveListFile, ATextBoxIsWrittenAsItsTextAndOtherListsEndEveryLine)
{
    TestFolder folder;
    TextBoxModel box;
    TextBoxList keywords(box);
    keywords.LoadFromFile(DataFile(u"lists/a-lf-b.txt"_s));
    EXPECT_EQ(box.text(), u"a\r\nb"_s);
    keywords.SaveToFile(folder.file(u"box.txt"_s));
    EXPECT_EQ(folder.read(u"box.txt"_s), QByteArray("a\r\nb"));

    ComboBoxModel combo;
    ComboItemList projects(combo);
    projects.LoadFromFile(DataFile(u"lists/a-lf-b.txt"_s));
    projects.SaveToFile(folder.file(u"combo.txt"_s));
    EXPECT_EQ(folder.read(u"combo.txt"_s), QByteArray("a\r\nb\r\n"));
}

TEST(SaveListFile, WritesWindows1252WithoutAMarkWhateverWasLoaded)
{
    const struct {
        const char* file;
        QByteArray saved;
    } cases[] = {
        { "utf8-mark.txt", "Suchvorschl\xE4ge\r\nwof\xFCr" },
        // "ł" is not in the code page: that file is written as UTF-8 with its mark.
        { "utf16le-mark.txt", "\xEF\xBB\xBFwie\r\nwarum \xC5\x82\r\n" },
        { "utf16be-mark.txt", "wie\r\nwo" },
        { "cp1252-undefined.txt", fixture("cp1252-undefined.txt") },
        { "long-line.txt", fixture("long-line.txt") },
    };
    TestFolder folder;
    for (const auto& c : cases) {
        TextBoxModel box;
        TextBoxList list(box);
        list.LoadFromFile(DataFile(u"lists/"_s + QLatin1StringView(c.file)));
        folder.write(u"out.txt"_s, "alter Inhalt");
        list.SaveToFile(folder.file(u"out.txt"_s));
        EXPECT_EQ(folder.read(u"out.txt"_s), c.saved) << c.file;
    }
}

TEST(SaveListFile, ALongLineIsReadCutButKeptWhole)
{
    TextBoxModel box;
    TextBoxList list(box);
    list.LoadFromFile(DataFile(u"lists/long-line.txt"_s));
    EXPECT_EQ(list.Line(0), QString(4096, u'x'));
    EXPECT_EQ(list.Text().size(), 5000 + 2 + 4 + 2);
}

TEST(SaveListFile, KeepsTheReplacedFilesPermissionsAndLinks)
{
    TestFolder folder;
    folder.write(u"ziel.txt"_s, "alt");
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"ziel.txt"_s)).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(folder.file(u"ziel.txt"_s), folder.file(u"verweis.txt"_s)));
    WriteListFile(folder.file(u"verweis.txt"_s), u"neu"_s);
    EXPECT_TRUE(QFileInfo(folder.file(u"verweis.txt"_s)).isSymLink());
    EXPECT_EQ(folder.read(u"ziel.txt"_s), QByteArray("neu"));
    struct stat st { };
    ASSERT_EQ(stat(QFile::encodeName(folder.file(u"ziel.txt"_s)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// Files of a folder, hidden ones included: a temporary file left behind shows here.
QStringList entries(const TestFolder& folder)
{
    return QDir(folder.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ListFileErrors, LoadingWhatCannotBeOpenedNamesTheFileAndTheReasonAndKeepsTheList)
{
    TestFolder folder;
    folder.write(u"ordner/x.txt"_s, "x");
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.file(u"rohr"_s)).constData(), 0600), 0);
    const struct {
        QString fileName;
        QString reason;
    } cases[] = {
        { folder.file(u"fehlt.txt"_s), OsReasonText(ENOENT) },
        { folder.file(u"ordner"_s), OsReasonText(EISDIR) },
        { folder.file(u"fehlt/x.txt"_s), OsReasonText(ENOENT) },
        { folder.file(QString(300, u'n')), OsReasonText(ENAMETOOLONG) },
        { folder.file(u"ordner/x.txt\0.bak"_s), OsReasonText(EINVAL) },
        // A named pipe would block a plain open until someone writes to it.
        { folder.file(u"rohr"_s), u"Keine reguläre Datei"_s },
    };
    for (const auto& c : cases) {
        TextBoxModel box;
        box.setText(u"bleibt"_s);
        TextBoxList list(box);
        EXPECT_EQ(messageOf([&] { list.LoadFromFile(c.fileName); }),
            u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(c.fileName, c.reason));
        EXPECT_EQ(box.text(), u"bleibt"_s);
        EXPECT_EQ(box.updateCount(), 0);
    }
}

TEST(ListFileErrors, ARelativeNameIsShownWithItsFullPath)
{
    const QString message = messageOf([] { ReadListFile(u"gibt-es-nicht.txt"_s); });
    EXPECT_EQ(message,
        u"Datei %1/gibt-es-nicht.txt kann nicht geöffnet werden. %2"_s.arg(QDir::currentPath(), OsReasonText(ENOENT)));
}

TEST(ListFileErrors, SavingWhereNoFileCanBeCreatedLeavesEverythingAsItWas)
{
    TestFolder folder;
    folder.write(u"ordner/x.txt"_s, "x");
    folder.write(u"alt.txt"_s, "alter Inhalt");
    const struct {
        QString fileName;
        QString reason;
    } cases[] = {
        { folder.file(u"fehlt/neu.txt"_s), OsReasonText(ENOENT) },
        { folder.file(u"ordner"_s), OsReasonText(EISDIR) },
        { folder.file(u"alt.txt/"_s), OsReasonText(EISDIR) },
        { folder.file(u"alt.txt/neu.txt"_s), OsReasonText(ENOTDIR) },
        { folder.file(QString(300, u'n')), OsReasonText(ENAMETOOLONG) },
        { folder.file(u"alt.txt\0.bak"_s), OsReasonText(EINVAL) },
        { QString(), OsReasonText(ENOENT) },
    };
    const QStringList before = entries(folder);
    for (const auto& c : cases) {
        PlainList list(QStringList { u"neu"_s });
        EXPECT_EQ(messageOf([&] { list.SaveToFile(c.fileName); }),
            u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(c.fileName, c.reason));
    }
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(folder.read(u"alt.txt"_s), QByteArray("alter Inhalt"));
    EXPECT_TRUE(QFileInfo(folder.file(u"ordner"_s)).isDir());
}

TEST(ListFileErrors, WithoutRightsNothingIsReadOrReplaced)
{
    TestFolder folder;
    const QByteArray folderName = QFile::encodeName(folder.path());
    folder.write(u"gesperrt.txt"_s, "geheim");
    folder.write(u"schreibgeschuetzt.txt"_s, "alter Inhalt");
    ASSERT_EQ(chmod(folderName.constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"gesperrt.txt"_s)).constData(), 0), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"schreibgeschuetzt.txt"_s)).constData(), 0444), 0);
    const QStringList before = entries(folder);

    const int code = InChild([&] {
        DropRoot();
        const QString denied = OsReasonText(EACCES);
        const QString read = messageOf([&] { ReadListFile(folder.file(u"gesperrt.txt"_s)); });
        if (read != u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(folder.file(u"gesperrt.txt"_s), denied))
            return 1;
        const QString write = messageOf([&] { WriteListFile(folder.file(u"schreibgeschuetzt.txt"_s), u"neu"_s); });
        if (write
            != u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(folder.file(u"schreibgeschuetzt.txt"_s), denied))
            return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(folder.read(u"schreibgeschuetzt.txt"_s), QByteArray("alter Inhalt"));
}

TEST(ListFileErrors, AFullDiskReportsAStreamWriteErrorAndKeepsTheEarlierFile)
{
    TestFolder folder;
    folder.write(u"vorschlaege.txt"_s, "alter Inhalt\r\n");
    const QStringList before = entries(folder);
    const int code = InChild([&] {
        // A file-size limit makes writes fail the way a full disk does.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 4096, RLIM_INFINITY };
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        PlainList list;
        for (int i = 0; i < 2000; ++i)
            list.Add(u"Suchvorschlag %1"_s.arg(i));
        const QString message = messageOf([&] { list.SaveToFile(folder.file(u"vorschlaege.txt"_s)); });
        return message == u"Stream-Schreibfehler"_s ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(folder.read(u"vorschlaege.txt"_s), QByteArray("alter Inhalt\r\n"));
}

TEST(SaveListFile, AnEmptyListWritesAnEmptyFile)
{
    TestFolder folder;
    folder.write(u"alt.txt"_s, "alter Inhalt");
    TextBoxModel box;
    TextBoxList(box).SaveToFile(folder.file(u"alt.txt"_s));
    EXPECT_EQ(folder.read(u"alt.txt"_s), QByteArray());
    EXPECT_EQ(entries(folder), QStringList { u"alt.txt"_s });
}

// The saved bytes of each encoding, and the text the list-file reading gets back: the
// text itself for every encoding that can hold it; "😀" lies outside the BMP, "€"
// outside Latin-1, "Ł" outside the code page.
TEST(SaveListFile, EachEncodingWritesItsBytesAndReadsBack)
{
    const QString text = u"ä+€Ł😀\r\n"_s;
    const struct {
        ListFileEncoding encoding;
        QByteArray bytes;
        QString readBack;
    } cases[] = {
        { ListFileEncoding::Ansi, QByteArray("\xE4+\x80L?\r\n"), u"ä+€L?\r\n"_s },
        { ListFileEncoding::Ascii, QByteArray("a+?L?\r\n"), u"a+?L?\r\n"_s },
        { ListFileEncoding::Utf16Le,
            QByteArray("\xFF\xFE\xE4\x00+\x00\xAC\x20\x41\x01\x3D\xD8\x00\xDE\r\x00\n\x00", 18), text },
        { ListFileEncoding::Utf16Be,
            QByteArray("\xFE\xFF\x00\xE4\x00+\x20\xAC\x01\x41\xD8\x3D\xDE\x00\x00\r\x00\n", 18), text },
        { ListFileEncoding::Utf8, QByteArray("\xEF\xBB\xBF\xC3\xA4+\xE2\x82\xAC\xC5\x81\xF0\x9F\x98\x80\r\n"), text },
        // One base64 run from the signature to the line break, closed with "-"; without a
        // byte-order mark the reading takes it as plain text.
        { ListFileEncoding::Utf7, QByteArray("+/v8A5AArIKwBQdg93gA-\r\n"), u"+/v8A5AArIKwBQdg93gA-\r\n"_s },
    };
    TestFolder folder;
    for (const auto& c : cases) {
        folder.write(u"liste.txt"_s, "alter Inhalt");
        WriteListFile(folder.file(u"liste.txt"_s), text, c.encoding);
        EXPECT_EQ(folder.read(u"liste.txt"_s), c.bytes) << int(c.encoding);
        EXPECT_EQ(ReadListFile(folder.file(u"liste.txt"_s)), c.readBack) << int(c.encoding);
    }
}

// Every UTF-16 unit but NUL (which ends a list's text) survives the encodings that can
// hold it all; a surrogate half without its partner is no character and is written as
// U+FFFD, so that no file is ill-formed. (The units in order hold one pair, DBFF DC00.)
TEST(SaveListFile, UnicodeEncodingsKeepEveryCharacter)
{
    QString text;
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        text.append(QChar(char16_t(u)));
    QString wellFormed = text;
    for (QChar& c : wellFormed) {
        if (c.isSurrogate() && c.unicode() != 0xDBFF && c.unicode() != 0xDC00)
            c = QChar::ReplacementCharacter;
    }
    for (const ListFileEncoding encoding :
        { ListFileEncoding::Utf16Le, ListFileEncoding::Utf16Be, ListFileEncoding::Utf8, ListFileEncoding::AnsiOrUtf8 })
        EXPECT_EQ(DecodeListFile(EncodeListFile(text, encoding)), wellFormed) << int(encoding);
    // UTF-7 is written for other programs; what they read is the signature and the text.
    const QByteArray utf7 = EncodeListFile(text, ListFileEncoding::Utf7);
    EXPECT_EQ(DecodeUtf7(utf7), std::optional<QString>(QChar(0xFEFF) + wellFormed));
}

// A lone surrogate leaves every writer as U+FFFD; the code pages, which lack U+FFFD,
// write their substitute for it, and a pair stays the character it is.
TEST(SaveListFile, ALoneSurrogateIsTheReplacementCharacterInEveryEncoding)
{
    const QString lone = u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00) + u"c😀"_s;
    const QString replaced = u"a\uFFFDb\uFFFDc😀"_s;
    const struct {
        ListFileEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        { ListFileEncoding::AnsiOrUtf8, "\xEF\xBB\xBF" + replaced.toUtf8() },
        { ListFileEncoding::Ansi, "a?b?c?" },
        { ListFileEncoding::Ascii, "a?b?c?" },
        { ListFileEncoding::Utf16Le,
            "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(replaced.utf16()), replaced.size() * 2) },
        { ListFileEncoding::Utf8, "\xEF\xBB\xBF" + replaced.toUtf8() },
        { ListFileEncoding::Utf7, "+/v8-a+//0-b+//0-c+2D3eAA-" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeListFile(lone, c.encoding), c.bytes) << int(c.encoding);
    EXPECT_EQ(DecodeListFile(EncodeListFile(lone, ListFileEncoding::Utf16Be)), replaced);
    // The question about substitutes is asked for the code pages, as for any character they lack.
    EXPECT_FALSE(HoldsEveryCharacter(lone, ListFileEncoding::Ansi));
    EXPECT_FALSE(HoldsEveryCharacter(lone, ListFileEncoding::Ascii));
}

TEST(SaveListFile, AsciiFoldsToPlainLettersAndQuestionMarks)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        { u"Grüße aus Köln"_s, "Gru?e aus Koln" },
        { u"„Zitat“ – ‚so‘ … ok"_s, "\"Zitat\" - 'so' ? ok" },
        { u"Ša\u0308 ÿ Ÿ ª²"_s, "Sa y Y a2" }, // decomposed letters too
        { u"Ａ ā ł 漢 😀"_s, "A a l ? ?" }, // the code page's substitutes, then "?"
        { u"a\u00A0b\u00ADc"_s, "a b-c" },
    };
    for (const auto& c : cases) {
        const QByteArray bytes = EncodeListFile(c.text, ListFileEncoding::Ascii);
        EXPECT_EQ(bytes, c.bytes) << c.text.toStdString();
        EXPECT_EQ(DecodeListFile(bytes), QString::fromLatin1(c.bytes));
    }
}

// The program's own list files stay in the code page as ever; a text the code page
// cannot hold is written as UTF-8 with its mark instead of losing characters.
TEST(SaveListFile, TheProgramsFilesTurnToUtf8OnlyWhereTheCodePageLacksACharacter)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        { u"kaffee\r\ntee"_s, "kaffee\r\ntee" },
        { u"Grüße, 5 € „so“"_s, "Gr\xFC\xDF" "e, 5 \x80 \x84so\x93" },
        { u"a\u0308"_s, "\xE4" }, // decomposed: the code page holds it composed
        { u"Łódź"_s, "\xEF\xBB\xBF\xC5\x81\xC3\xB3" "d\xC5\xBA" },
        { u"kaffee\r\n😀"_s, "\xEF\xBB\xBFkaffee\r\n\xF0\x9F\x98\x80" },
        { QString(), QByteArray() },
    };
    TestFolder folder;
    for (const auto& c : cases) {
        WriteListFile(folder.file(u"liste.txt"_s), c.text);
        EXPECT_EQ(folder.read(u"liste.txt"_s), c.bytes) << c.text.toStdString();
        EXPECT_EQ(ReadListFile(folder.file(u"liste.txt"_s)), c.text.normalized(QString::NormalizationForm_C));
    }
    // The user's choice of ANSI stays ANSI.
    EXPECT_EQ(EncodeListFile(u"Łódź"_s, ListFileEncoding::Ansi), QByteArray("L\xF3" "dz"));
    EXPECT_FALSE(HoldsEveryCharacter(u"Łódź"_s, ListFileEncoding::Ansi));
    EXPECT_TRUE(HoldsEveryCharacter(u"Grüße €"_s, ListFileEncoding::Ansi));
    EXPECT_FALSE(HoldsEveryCharacter(u"Grüße"_s, ListFileEncoding::Ascii));
    EXPECT_TRUE(HoldsEveryCharacter(u"😀"_s, ListFileEncoding::Utf16Le));
}

// Only a byte-order mark selects an encoding. A plain list that happens to begin like
// the UTF-7 signature, in any of its four forms, loads as the text it is.
TEST(LoadListFile, OnlyAByteOrderMarkSelectsAnEncoding)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        { "+/v8 kaffee", u"+/v8 kaffee"_s },
        { "+/v9-kaffee", u"+/v9-kaffee"_s },
        { "+/v+sAA-", u"+/v+sAA-"_s },
        { "+/v/YPd4A\r\ntee", u"+/v/YPd4A\r\ntee"_s },
        { "+/v8-a\xE4", u"+/v8-aä"_s },
        { "\xEF\xBB\xBF+/v8-a", u"+/v8-a"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeListFile(c.bytes), c.text) << c.bytes.toStdString();
}

// A folder that takes no new file (the user may not write it) holds a file the user
// may write: the save writes into that file in place. The same for a shared folder with
// the sticky bit, where another user's file cannot be replaced by a rename.
TEST(SaveListFile, AFileInAFolderWithoutWriteAccessIsWrittenInPlace)
{
    for (const mode_t folderMode : { mode_t(0755), mode_t(01777) }) {
        TestFolder folder;
        folder.write(u"liste.txt"_s, "alter Inhalt, länger als der neue");
        folder.write(u"geschuetzt.txt"_s, "bleibt");
        ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"liste.txt"_s)).constData(), 0666), 0);
        ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"geschuetzt.txt"_s)).constData(), 0444), 0);
        if (getuid() != 0 && folderMode == 0755)
            ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
        else
            ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), folderMode), 0);
        const QStringList before = entries(folder);

        const int code = InChild([&] {
            DropRoot();
            WriteListFile(folder.file(u"liste.txt"_s), u"neu\r\n"_s);
            // A file the user may not write stays refused, in German.
            const QString refused = messageOf([&] { WriteListFile(folder.file(u"geschuetzt.txt"_s), u"x"_s); });
            return refused
                    == u"Datei \"%1\" kann nicht erstellt werden. Zugriff verweigert"_s.arg(
                        folder.file(u"geschuetzt.txt"_s))
                ? 0
                : 1;
        });
        chmod(QFile::encodeName(folder.path()).constData(), 0700);
        EXPECT_EQ(code, 0) << folderMode;
        EXPECT_EQ(folder.read(u"liste.txt"_s), QByteArray("neu\r\n")) << folderMode;
        EXPECT_EQ(folder.read(u"geschuetzt.txt"_s), QByteArray("bleibt"));
        EXPECT_EQ(entries(folder), before) << folderMode; // no temporary file left
    }
}

} // namespace
