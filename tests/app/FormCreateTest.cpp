/*
 * Starts the window over a prepared program folder and checks what startup leaves behind: the text
 * and state of the controls, the files in the folder and the error messages shown. A test puts its
 * files, folders or links in place before it calls start(), because startup decides by them what
 * to read, write or report. A missing word file is written with its default words, an existing one
 * is kept even when empty, and a single failure is reported while the window still comes up.
 */
#include "app/FolderLayout.h"
#include "lists/TextBoxList.h"
#include "support/ChildProcess.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnel::test {
namespace {

// The expected bytes of a freshly written fragen.txt. The words come from the program's own list,
// so a change there needs no change here; each word, the last one too, ends with CR LF. Umlauts
// become one byte, as in "worüber".
QByteArray defaultWordsFile()
{
    QByteArray bytes;
    for (const QString& word : layout::DefaultQuestionWords())
        bytes += word.toLatin1() + "\r\n";
    return bytes;
}

TEST(FormCreate, FirstStartWritesTheQuestionWordsAndShowsThem)
{
    FormFixture f;
    TForm1& form = f.start();

    EXPECT_EQ(form.Form1.caption(), QStringLiteral("Tarnel 0.2b"));
    EXPECT_EQ(form.AppDir, f.folder.path());
    EXPECT_TRUE(QFileInfo(f.folder.file(QStringLiteral("projekte"))).isDir());
    EXPECT_EQ(f.folder.read(QStringLiteral("fragen.txt")), defaultWordsFile());
    const QStringList expectedStart{QStringLiteral("woran"), QStringLiteral("worin"), QStringLiteral("worauf")};
    // Stops the test on a wrong count, since the checks below read lines up to index 29, the last
    // of 30.
    ASSERT_EQ(Lines(form.Memo1).Count(), 30);
    for (int i = 0; i < expectedStart.size(); ++i)
        EXPECT_EQ(Lines(form.Memo1).Line(i), expectedStart[i]);
    EXPECT_EQ(Lines(form.Memo1).Line(13), QStringLiteral("worüber"));
    EXPECT_EQ(Lines(form.Memo1).Line(29), QStringLiteral("wem"));
    EXPECT_EQ(form.Memo2.text(), QStringLiteral("Quellcodes, TEMP"));
    EXPECT_TRUE(form.Memo3.text().isEmpty());
    EXPECT_TRUE(form.Memo4.text().isEmpty());
    EXPECT_EQ(form.Projekte.editText(), QStringLiteral("Projekte"));
    // "Projekte" is just the text in the edit field; the drop-down itself has no entries before a
    // project is saved.
    EXPECT_TRUE(form.Projekte.items().isEmpty());
    EXPECT_TRUE(form.Google.checked());
    EXPECT_TRUE(form.Button5.enabled());
    EXPECT_EQ(form.PageControl1.activePage(), &form.TabSheet1);
    EXPECT_EQ(form.PageControl2.activePage(), &form.Suchvorschläge);
    EXPECT_FALSE(form.TabSheet3.tabVisible());
    EXPECT_EQ(form.StringGrid1.rowCount(), 5);
    EXPECT_EQ(form.StringGrid1.colCount(), 5);
    EXPECT_EQ(form.StringGrid1.fixedRows(), 1);
    EXPECT_EQ(form.StringGrid1.fixedCols(), 1);
    EXPECT_EQ(form.StringGrid1.colWidth(4), 64);
    EXPECT_EQ(form.gutefrage.caption(), QStringLiteral("gutefrage.net (neue)"));
    EXPECT_TRUE(f.errors.shown().empty());
}

// The words appear in Memo1 when startup had to create fragen.txt. Here the file exists, though
// empty, so it stays empty and Memo1 keeps its start text.
TEST(FormCreate, NextStartKeepsAnEmptiedQuestionWordFileAndTheProjectsFolder)
{
    FormFixture f;
    f.folder.write(QStringLiteral("fragen.txt"), QByteArray());
    f.folder.write(QStringLiteral("projekte/alt.keys"), "x\r\n");
    f.folder.write(QStringLiteral("projekte/projekte.txt"), "b\r\na\r\nb\r\n\r\n");
    TForm1& form = f.start();

    EXPECT_EQ(form.Memo1.text(), QStringLiteral("Phrasen und Keywords"));
    EXPECT_EQ(f.folder.read(QStringLiteral("fragen.txt")), QByteArray());
    EXPECT_EQ(f.folder.read(QStringLiteral("projekte/alt.keys")), QByteArray("x\r\n"));
    // A hand-edited list keeps its duplicates and its empty name until the next save.
    EXPECT_EQ(form.Projekte.items(),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(form.Projekte.editText(), QStringLiteral("Projekte"));
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST(FormCreate, UnreadableProjectListSkipsTheRestAndTheWindowStillStarts)
{
    FormFixture f;
    f.folder.write(QStringLiteral("projekte/projekte.txt"), "a\r\n");
    // Read rights apply only to a process without the rights of root.
    for (const char* path : {"", "projekte"})
        ASSERT_EQ(chmod(QFile::encodeName(f.folder.file(QString::fromLatin1(path))).constData(), 0777), 0);
    // The file is there but cannot be opened, which is a different case from a missing one. Both
    // folders above it are open to everyone, so the child process can still reach the file and
    // could write beside it.
    ASSERT_EQ(chmod(QFile::encodeName(f.folder.file(QStringLiteral("projekte/projekte.txt"))).constData(), 0), 0);

    // Rights are dropped in the child alone, so the test process keeps its own. The return value
    // tells the first check that failed: 1 for the number or title of the errors, 2 for the text,
    // 3 for the controls, 4 for a missing rss_reader.
    const int code = InChild([&f] {
        DropRoot();
        TForm1& form = f.start();
        if (f.errors.shown().size() != 1 || f.errors.shown()[0].title != QStringLiteral("Tarnel"))
            return 1;
        if (f.errors.shown()[0].text
            != QStringLiteral("Datei %1 kann nicht geöffnet werden. Zugriff verweigert.")
                   .arg(f.folder.file(QStringLiteral("projekte/projekte.txt"))))
            return 2;
        if (form.Memo1.text() != QStringLiteral("Phrasen und Keywords") || !form.Projekte.items().isEmpty())
            return 3;
        return form.rss_reader != nullptr ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    // The child had the right to create this file, so its absence shows that startup skipped the
    // step after the failed read.
    EXPECT_FALSE(f.folder.exists(QStringLiteral("fragen.txt")));
}

// Only a file counts as "the file exists": a folder of that name is a missing file.
TEST(FormCreate, AFolderNamedLikeAListFileCountsAsMissing)
{
    FormFixture listFolder;
    ASSERT_TRUE(QDir().mkpath(listFolder.folder.file(QStringLiteral("projekte/projekte.txt"))));
    TForm1& first = listFolder.start();
    EXPECT_TRUE(listFolder.errors.shown().empty());
    EXPECT_TRUE(first.Projekte.items().isEmpty());
    // The words were still written, so the folder did not end startup early as an unreadable list
    // does.
    EXPECT_EQ(listFolder.folder.read(QStringLiteral("fragen.txt")), defaultWordsFile());

    // The words cannot be written over a folder: the create error, the words shown.
    FormFixture wordsFolder;
    ASSERT_TRUE(QDir().mkpath(wordsFolder.folder.file(QStringLiteral("fragen.txt"))));
    TForm1& second = wordsFolder.start();
    ASSERT_EQ(wordsFolder.errors.shown().size(), 1u);
    EXPECT_EQ(wordsFolder.errors.shown()[0].text,
              QStringLiteral("Datei \"%1\" kann nicht erstellt werden. Das ist ein Ordner.")
                  .arg(wordsFolder.folder.file(QStringLiteral("fragen.txt"))));
    EXPECT_EQ(Lines(second.Memo1).Count(), 30);
    EXPECT_TRUE(QFileInfo(wordsFolder.folder.file(QStringLiteral("fragen.txt"))).isDir());
}

// A failed write must not cost the user the words: Memo1 shows all 30 from memory although no file
// holds them.
TEST(FormCreate, QuestionWordFileThatCannotBeCreatedIsReportedAndTheWordsStayShown)
{
    FormFixture f;
    // A dangling link into a missing folder: the file is missing and cannot be created,
    // which stands in for a program folder without write access (root writes anywhere).
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-tarnel-folder/fragen.txt"), f.folder.file(QStringLiteral("fragen.txt"))));
    TForm1& form = f.start();

    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].text.contains(QStringLiteral("fragen.txt")));
    // The quotation mark tells the errors apart: the message for a failed creation puts the file
    // name in quotes, the one for a failed opening does not.
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(QStringLiteral("Datei \"")));
    EXPECT_EQ(Lines(form.Memo1).Count(), 30);
}

// The word lists of "Erweitern", in the program's file encoding (Windows-1252).
const QByteArray prepositionsFile = "f\xFCr\r\nmit\r\nohne\r\nbei\r\ngegen\r\nnach\r\nvon\r\nzu\r\naus\r\nin\r\nim\r\nam\r\nan\r\n"
                                    "auf\r\nab\r\nbis\r\nunter\r\n\xFC" "ber\r\nstatt\r\ntrotz\r\nwegen\r\nw\xE4hrend\r\n"
                                    "seit\r\num\r\n";
// A hex escape takes in every hex digit that follows. "\xE4" can stand right before "hnlich"
// because h is none, while "\xFC" before "ber" needs the split literal above, or b and e would
// become part of the number.
const QByteArray comparisonsFile = "vs\r\noder\r\nund\r\ngegen\r\nstatt\r\n\xE4hnlich\r\nwie\r\nbesser als\r\n"
                                   "alternative\r\nunterschied\r\n";

// Startup writes several word files, but Memo1 must show the question words alone: still 30 lines,
// beginning with "woran".
TEST(FormCreate, FirstStartWritesTheExpansionWordFilesWithoutShowingThemAndNoSettingsFile)
{
    FormFixture f;
    TForm1& form = f.start();

    EXPECT_EQ(f.folder.read(QStringLiteral("praepositionen.txt")), prepositionsFile);
    EXPECT_EQ(f.folder.read(QStringLiteral("vergleiche.txt")), comparisonsFile);
    EXPECT_EQ(Lines(form.Memo1).Count(), 30);
    EXPECT_EQ(Lines(form.Memo1).Line(0), QStringLiteral("woran"));
    EXPECT_FALSE(f.folder.exists(QStringLiteral("tarnel.ini")));
    EXPECT_TRUE(f.errors.shown().empty());
}

// Startup decides for each word file by itself. The empty vergleiche.txt stays empty and the
// missing praepositionen.txt is written, even though fragen.txt shows that this is not a first
// start.
TEST(FormCreate, AnExistingWordFileIsKeptAndAMissingOneWrittenBesideAnExistingQuestionFile)
{
    FormFixture f;
    f.folder.write(QStringLiteral("fragen.txt"), "wie\r\n");
    f.folder.write(QStringLiteral("vergleiche.txt"), QByteArray());
    TForm1& form = f.start();

    EXPECT_EQ(form.Memo1.text(), QStringLiteral("Phrasen und Keywords"));
    EXPECT_EQ(f.folder.read(QStringLiteral("praepositionen.txt")), prepositionsFile);
    EXPECT_EQ(f.folder.read(QStringLiteral("vergleiche.txt")), QByteArray());
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST(FormCreate, AWordFileThatCannotBeWrittenIsReportedAndTheWindowStarts)
{
    FormFixture f;
    ASSERT_TRUE(QDir().mkpath(f.folder.file(QStringLiteral("praepositionen.txt"))));
    TForm1& form = f.start();

    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text, QStringLiteral("Datei \"%1\" kann nicht erstellt werden. Das ist ein Ordner.")
                                             .arg(f.folder.file(QStringLiteral("praepositionen.txt"))));
    EXPECT_EQ(f.folder.read(QStringLiteral("fragen.txt")), defaultWordsFile());
    EXPECT_EQ(Lines(form.Memo1).Count(), 30);
    // Startup got past the failed file: rss_reader is set, as it is after an unreadable project
    // list.
    EXPECT_NE(form.rss_reader, nullptr);
}

} // namespace
} // namespace tarnel::test
