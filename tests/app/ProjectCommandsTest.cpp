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

class ProjectCommandsTest : public testing::Test {
protected:
    TForm1& start()
    {
        TForm1& form = f.start();
        form.Memo1.setText(u"kaffee\r\ntee"_s);
        return form;
    }

    void save(const QString& name)
    {
        f.form().Projekte.setEditText(name);
        f.form().Run(&TForm1::Button2Click);
    }

    QByteArray projectListFile() const { return f.folder.read(u"projekte/projekte.txt"_s); }

    FormFixture f;
};

TEST_F(ProjectCommandsTest, SpeichernRecordsTheNameOnceAndWritesTheKeywordFile)
{
    TForm1& form = start();
    form.Memo3.setText(u"alt"_s);

    save(u"Projekte"_s);
    save(u"garten"_s);
    form.Memo1.setText(u"neu"_s);
    save(u"Projekte"_s);

    EXPECT_EQ(form.Projekte.items(), (QStringList{u"Projekte"_s, u"garten"_s}));
    EXPECT_EQ(projectListFile(), "Projekte\r\ngarten\r\n");
    EXPECT_EQ(f.folder.read(u"projekte/Projekte.keys"_s), "neu");
    EXPECT_EQ(f.folder.read(u"projekte/garten.keys"_s), "kaffee\r\ntee");
    EXPECT_TRUE(form.Memo3.text().isEmpty());
    EXPECT_EQ(form.Memo3.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_EQ(form.Projekte.editText(), u"Projekte"_s);
    EXPECT_EQ(form.Memo1.text(), u"neu"_s);
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b"_s);
    EXPECT_TRUE(f.errors.shown().empty());
}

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
    EXPECT_EQ(again.Memo1.text(), u"kaffee\r\ntee"_s);
}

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
    f.folder.write(u"projekte/da/platzhalter"_s, QByteArray());

    save(u"da/garten"_s);
    EXPECT_EQ(f.folder.read(u"projekte/da/garten.keys"_s), "kaffee\r\ntee");
    EXPECT_TRUE(f.errors.shown().empty());

    save(u"fehlt/garten"_s);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString expected =
        u"Datei \""_s + f.folder.file(u"projekte/fehlt/garten.keys"_s) + u"\" kann nicht erstellt werden."_s;
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(expected)) << f.errors.shown()[0].text.toStdString();
    // The list file was written before the keyword file failed.
    EXPECT_EQ(projectListFile(), "da/garten\r\nfehlt/garten\r\n");
    EXPECT_EQ(form.Projekte.items().size(), 2);
}

TEST_F(ProjectCommandsTest, AnUnwritableProjectListKeepsTheNameInTheDropDownOnly)
{
    TForm1& form = start();
    ASSERT_TRUE(QDir(f.folder.file(u"projekte"_s)).removeRecursively());
    f.folder.write(u"projekte"_s, "kein Ordner"); // a file where the folder belongs

    save(u"garten"_s);

    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString expected =
        u"Datei \""_s + f.folder.file(u"projekte/projekte.txt"_s) + u"\" kann nicht erstellt werden."_s;
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(expected)) << f.errors.shown()[0].text.toStdString();
    EXPECT_EQ(form.Projekte.items(), QStringList{u"garten"_s});
    EXPECT_EQ(f.folder.read(u"projekte"_s), "kein Ordner");
}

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

    form.Run(&TForm1::Button3Click);
    EXPECT_EQ(form.Memo1.text(), u"kaffee\r\ntee"_s);

    form.Projekte.setEditText(u"nie gespeichert"_s);
    form.Memo1.setText(u"bleibt"_s);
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
    ASSERT_EQ(chmod(QFile::encodeName(f.folder.file(u"projekte/geheim.keys"_s)).constData(), 0), 0);
    form.Projekte.setEditText(u"geheim"_s);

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
    f.folder.write(u"projekte/ordner.keys/inhalt"_s, "x\r\n");
    form.Projekte.setEditText(u"ordner"_s);

    form.Run(&TForm1::Button3Click);

    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_EQ(form.Memo1.text(), u"kaffee\r\ntee"_s);
}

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

} // namespace
} // namespace tarnel::test
