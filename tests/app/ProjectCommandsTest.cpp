/*
 * Drives saving, loading and clearing of keyword projects through the window's own button handlers
 * and checks the files, the drop-down, the text boxes, the questions and the errors. Saving checks
 * the name, asks before it replaces another project's file, writes the .keys file, then adds the
 * name to the drop-down and to projekte.txt. A failure therefore leaves the earlier steps in place
 * and the later ones undone. Answers must be queued before the command that asks for them.
 */
#include "lists/TextBoxList.h"
#include "support/ChildProcess.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// A test calls start() before save(), since save() works on the started window. Files that startup
// should see are written before start(), obstacles meant for a command after it.
class ProjectCommandsTest : public testing::Test {
protected:
    // Leaves two typed keywords in Memo1 that belong to no project, so they count as unsaved.
    // There is no line break after "tee", and the .keys files are expected without one too.
    TForm1& start()
    {
        TForm1& form = f.start();
        form.Memo1.setText(u"kaffee\r\ntee"_s);
        return form;
    }

    // Types the name as a user would, without picking or loading the project, so the name of an
    // existing project can lead to a question.
    void save(const QString& name)
    {
        f.form().Projekte.setEditText(name);
        f.form().Run(&TForm1::Button2Click);
    }

    QByteArray projectListFile() const { return f.folder.read(u"projekte/projekte.txt"_s); }

    FormFixture f;
};

// "Projekte" is saved, then "garten", then "Projekte" again. By then "garten" is the current
// project, so the third save has to ask, and the name keeps its first place instead of being added
// again.
TEST_F(ProjectCommandsTest, SpeichernRecordsTheNameOnceAndWritesTheKeywordFile)
{
    TForm1& form = start();
    form.Memo3.setText(u"alt"_s);

    save(u"Projekte"_s);
    save(u"garten"_s);
    form.Memo1.setText(u"neu"_s);
    // Only the project saved last is replaced unasked.
    f.questions.queue(Answer::Yes);
    save(u"Projekte"_s);
    EXPECT_EQ(f.questions.takeAsked(), std::vector<QString> { u"Das Projekt Projekte gibt es schon. Überschreiben?"_s });

    EXPECT_EQ(form.Projekte.items(), (QStringList{u"Projekte"_s, u"garten"_s}));
    EXPECT_EQ(projectListFile(), "Projekte\r\ngarten\r\n");
    // The keyword file holds the text box as it is, without a final line break, while projekte.txt
    // ends every name with CR LF.
    EXPECT_EQ(f.folder.read(u"projekte/Projekte.keys"_s), "neu");
    EXPECT_EQ(f.folder.read(u"projekte/garten.keys"_s), "kaffee\r\ntee");
    EXPECT_TRUE(form.Memo3.text().isEmpty());
    EXPECT_EQ(form.Memo3.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_EQ(form.Projekte.editText(), u"Projekte"_s);
    EXPECT_EQ(form.Memo1.text(), u"neu"_s);
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b"_s);
    EXPECT_TRUE(f.errors.shown().empty());
}

// Case and a blank at the end make different names, and the empty name is valid too. It is saved
// twice but listed once, as the empty line at the end of projekte.txt.
TEST_F(ProjectCommandsTest, NamesAreTakenExactlyAsTyped)
{
    TForm1& form = start();

    for (const QString& name : {u"Garten"_s, u"garten"_s, u"garten "_s, QString(), QString()})
        save(name);

    EXPECT_EQ(form.Projekte.items(), (QStringList{u"Garten"_s, u"garten"_s, u"garten "_s, QString()}));
    EXPECT_EQ(projectListFile(), "Garten\r\ngarten\r\ngarten \r\n\r\n");
    EXPECT_TRUE(f.folder.exists(u"projekte/garten .keys"_s));
    EXPECT_EQ(f.folder.read(u"projekte/.keys"_s), "kaffee\r\ntee");

    // The empty name survives a restart and loads its ".keys".
    TForm1& again = f.start();
    EXPECT_EQ(again.Projekte.items().last(), QString());
    again.Projekte.setEditText(QString());
    again.Run(&TForm1::Button3Click);
    // The restart did not go through the helper that types the two keywords, so this text can only
    // come from ".keys".
    EXPECT_EQ(again.Memo1.text(), u"kaffee\r\ntee"_s);
}

// The first place of a name counts: b, a, b, c, a becomes b, a, c, and the new name goes to the
// end. The drop-down and the file must agree afterwards.
TEST_F(ProjectCommandsTest, SpeichernRemovesDuplicatesOfAHandEditedList)
{
    f.folder.write(u"projekte/projekte.txt"_s, "b\r\na\r\nb\r\nc\r\na\r\n");
    TForm1& form = start();

    save(u"neu"_s);

    EXPECT_EQ(form.Projekte.items(), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"neu"_s}));
    EXPECT_EQ(projectListFile(), "b\r\na\r\nc\r\nneu\r\n");
}

TEST_F(ProjectCommandsTest, ANameLeadingIntoAFolderWritesThereOnlyWhenItExists)
{
    TForm1& form = start();
    // Writing a placeholder is how the test makes the folder "da"; "fehlt" below is left out on
    // purpose.
    f.folder.write(u"projekte/da/platzhalter"_s, QByteArray());

    save(u"da/garten"_s);
    EXPECT_EQ(f.folder.read(u"projekte/da/garten.keys"_s), "kaffee\r\ntee");
    EXPECT_TRUE(f.errors.shown().empty());

    save(u"fehlt/garten"_s);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString expected =
        u"Datei \""_s + f.folder.file(u"projekte/fehlt/garten.keys"_s) + u"\" kann nicht erstellt werden."_s;
    // Compares just the beginning, because the reason for the failure can follow in the message.
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(expected)) << f.errors.shown()[0].text.toStdString();
    // A name whose keyword file could not be written is listed nowhere.
    EXPECT_EQ(projectListFile(), "da/garten\r\n");
    EXPECT_EQ(form.Projekte.items(), QStringList { u"da/garten"_s });
}

// The name enters the drop-down before the list file is written, so it stays there for this run
// when the writing fails.
TEST_F(ProjectCommandsTest, AnUnwritableProjectListKeepsTheNameInTheDropDownOnly)
{
    TForm1& form = start();
    f.folder.write(u"projekte/projekte.txt/inhalt"_s, "x"); // a folder where the list belongs

    save(u"garten"_s);

    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString expected =
        u"Datei \""_s + f.folder.file(u"projekte/projekte.txt"_s) + u"\" kann nicht erstellt werden."_s;
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(expected)) << f.errors.shown()[0].text.toStdString();
    EXPECT_EQ(form.Projekte.items(), QStringList{u"garten"_s});
    // The keyword file came first and stays.
    EXPECT_EQ(f.folder.read(u"projekte/garten.keys"_s), "kaffee\r\ntee");
}

// The keyword file is the first thing to fail, so there is one error and not a second one for
// projekte.txt, and the name is not listed. The file in the folder's place must keep its content.
TEST_F(ProjectCommandsTest, AProjectsFolderThatIsAFileListsNothing)
{
    TForm1& form = start();
    // Startup has created the folder, so it has to be removed after start().
    ASSERT_TRUE(QDir(f.folder.file(u"projekte"_s)).removeRecursively());
    f.folder.write(u"projekte"_s, "kein Ordner"); // a file where the folder belongs

    save(u"garten"_s);

    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString expected
        = u"Datei \""_s + f.folder.file(u"projekte/garten.keys"_s) + u"\" kann nicht erstellt werden."_s;
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(expected)) << f.errors.shown()[0].text.toStdString();
    EXPECT_TRUE(form.Projekte.items().isEmpty());
    EXPECT_EQ(f.folder.read(u"projekte"_s), "kein Ordner");
}

// Saving creates the projects folder itself when it is gone, unlike a subfolder named in the
// project name, which must exist.
TEST_F(ProjectCommandsTest, SpeichernCreatesAMissingProjectsFolder)
{
    start();
    ASSERT_TRUE(QDir(f.folder.file(u"projekte"_s)).removeRecursively());

    save(u"garten"_s);

    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_EQ(f.folder.read(u"projekte/garten.keys"_s), "kaffee\r\ntee");
}

TEST_F(ProjectCommandsTest, LadenReplacesTheKeywordsOrDoesNothingWithoutAFile)
{
    TForm1& form = start();
    save(u"garten"_s);
    form.Memo1.setText(u"bearbeitet"_s);

    // The edited list is unsaved, so loading asks first; "Nein" means not to save it and to go on
    // loading.
    f.questions.queue(Answer::No); // drop the edit
    form.Run(&TForm1::Button3Click);
    EXPECT_EQ(form.Memo1.text(), u"kaffee\r\ntee"_s);

    form.Projekte.setEditText(u"nie gespeichert"_s);
    form.Memo1.setText(u"bleibt"_s);
    // No file belongs to this name, so the text stays and no error appears.
    form.Run(&TForm1::Button3Click);
    EXPECT_EQ(form.Memo1.text(), u"bleibt"_s);
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST_F(ProjectCommandsTest, LadenOfAnUnreadableKeywordFileShowsTheOpenError)
{
    TForm1& form = start();
    f.folder.write(u"projekte/geheim.keys"_s, "x\r\n");
    // Read rights apply only to a process without the rights of root.
    for (const QString& path : {f.folder.path(), f.folder.file(u"projekte"_s)})
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0777), 0);
    // The folders were opened to everyone, so the one thing that stops the child is the file
    // itself, which it may not read.
    ASSERT_EQ(chmod(QFile::encodeName(f.folder.file(u"projekte/geheim.keys"_s)).constData(), 0), 0);
    form.Projekte.setEditText(u"geheim"_s);
    f.questions.queue(Answer::No); // the typed keywords may go

    // The window was started with full rights; just the loading runs without them. The child
    // returns 1 for a wrong error and 2 when the failed loading touched the keywords.
    const int code = InChild([&] {
        DropRoot();
        form.Run(&TForm1::Button3Click);
        if (f.errors.shown().size() != 1
            || f.errors.shown()[0].text
                != u"Datei "_s + f.folder.file(u"projekte/geheim.keys"_s)
                    + u" kann nicht geöffnet werden. Zugriff verweigert."_s)
            return 1;
        return form.Memo1.text() == u"kaffee\r\ntee"_s ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(ProjectCommandsTest, LadenTakesAFolderNamedLikeTheKeywordFileForNoFile)
{
    TForm1& form = start();
    // Writing a file inside makes "ordner.keys" a folder. It must count as a missing file, with
    // neither an error nor a change to the text.
    f.folder.write(u"projekte/ordner.keys/inhalt"_s, "x\r\n");
    form.Projekte.setEditText(u"ordner"_s);

    form.Run(&TForm1::Button3Click);

    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_EQ(form.Memo1.text(), u"kaffee\r\ntee"_s);
}

// Clearing empties the two text boxes but leaves the project, its file and the name in the edit
// field alone, so loading needs no new choice.
TEST_F(ProjectCommandsTest, LoeschenThenLadenBringsTheSavedKeywordsBack)
{
    TForm1& form = start();
    save(u"garten"_s);
    form.Memo2.setText(u"Antwort"_s);

    form.Run(&TForm1::Button4Click);
    EXPECT_TRUE(form.Memo1.text().isEmpty());
    EXPECT_TRUE(form.Memo2.text().isEmpty());
    EXPECT_EQ(form.Projekte.items(), QStringList{u"garten"_s});
    EXPECT_TRUE(f.folder.exists(u"projekte/garten.keys"_s));

    form.Run(&TForm1::Button3Click);
    EXPECT_EQ(form.Memo1.text(), u"kaffee\r\ntee"_s);
    EXPECT_TRUE(form.Memo2.text().isEmpty());
}


// "Speichern" replaces the keyword file of a project loaded or saved in this run without
// a question; another project's file only after "Ja".
TEST_F(ProjectCommandsTest, SpeichernAsksBeforeReplacingAnotherProject)
{
    // Both files exist before startup, so "kunde" is known from the list but has not been loaded
    // or saved in this run.
    f.folder.write(u"projekte/kunde.keys"_s, "alt");
    f.folder.write(u"projekte/projekte.txt"_s, "kunde\r\n");
    TForm1& form = start();

    // Picked from the list, not loaded: "Nein" (also the answer when none is given)
    // writes nothing at all.
    save(u"kunde"_s);
    // takeAsked() also empties the record, so the later checks count just the questions asked
    // since.
    EXPECT_EQ(f.questions.takeAsked(), std::vector<QString>{u"Das Projekt kunde gibt es schon. Überschreiben?"_s});
    EXPECT_EQ(f.folder.read(u"projekte/kunde.keys"_s), "alt");
    EXPECT_EQ(projectListFile(), "kunde\r\n");
    EXPECT_TRUE(form.StatusBar1.text().isEmpty());

    f.questions.queue(Answer::Yes);
    save(u"kunde"_s);
    EXPECT_EQ(f.folder.read(u"projekte/kunde.keys"_s), "kaffee\r\ntee");

    // Saved in this run now, and a new project: no question.
    form.Memo1.setText(u"neu"_s);
    save(u"kunde"_s);
    save(u"garten"_s);
    // The count covers three saves: the one answered "Ja" and the two silent ones after it.
    EXPECT_TRUE(f.questions.takeAsked().size() == 1u); // the one answered "Ja" above
    EXPECT_EQ(f.folder.read(u"projekte/kunde.keys"_s), "neu");

    // A loaded project is this run's too.
    f.folder.write(u"projekte/tee.keys"_s, "gruen");
    // The project is in no list; loading needs just the .keys file. Memo1 was saved as "neu"
    // before, so loading has nothing unsaved to ask about, and the empty record below covers both
    // loading and saving.
    form.Projekte.setEditText(u"tee"_s);
    form.Run(&TForm1::Button3Click);
    form.Memo1.setText(u"schwarz"_s);
    save(u"tee"_s);
    EXPECT_TRUE(f.questions.takeAsked().empty());
    EXPECT_EQ(f.folder.read(u"projekte/tee.keys"_s), "schwarz");
}

// A name that leads out of the projects folder or holds a control character is refused
// before anything is written; subfolders and the empty name stay allowed.
TEST_F(ProjectCommandsTest, ANameOutsideTheProjectsFolderIsRefused)
{
    TForm1& form = start();
    const QString outside = f.folder.file(u"draussen"_s);
    // The first four names leave the folder: an absolute path, a direct step up, a detour where
    // "a/../.." ends one level above, and a bare "../". The others hold a line feed, a tab, a zero
    // character and DEL.
    for (const QString& name : QStringList{outside, u"../draussen"_s, u"a/../../draussen"_s, u"../"_s, u"zeile\neins"_s,
             u"tab\tname"_s, QString(u"nul"_s + QChar(0) + u"x"_s), u"del\u007f"_s}) {
        save(name);
        ASSERT_EQ(f.errors.shown().size(), 1u) << name.toStdString();
        // The message repeats the name unchanged, zero character included. Taking the errors here
        // resets the count, so the next name must again give exactly one.
        EXPECT_EQ(f.errors.takeShown()[0].text, u"Ungültiger Projektname: "_s + name + u'.');
    }
    // A step up from the projects folder would have put the file here, beside it.
    EXPECT_FALSE(f.folder.exists(u"draussen.keys"_s));
    EXPECT_FALSE(f.folder.exists(u"projekte/projekte.txt"_s));
    EXPECT_TRUE(form.Projekte.items().isEmpty());

    // The subfolder must exist first, since saving does not create it.
    f.folder.write(u"projekte/kunde/platzhalter"_s, QByteArray());
    // Two dots are refused as a path step of their own, not inside a name: "a..b" and "..." stay
    // ordinary file names.
    for (const QString& name : {u"kunde/2024"_s, QString(), u"a..b"_s, u"..."_s})
        save(name);
    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_TRUE(f.folder.exists(u"projekte/kunde/2024.keys"_s));
    EXPECT_TRUE(f.folder.exists(u"projekte/a..b.keys"_s));
}

} // namespace
} // namespace tarnel::test
