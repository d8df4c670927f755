#include "app/FolderLayout.h"
#include "lists/ComboItemList.h"
#include "lists/TextBoxList.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

TEST(FormCreate, FirstStartWritesTheQuestionWordsAndShowsThem)
{
    FormFixture f;
    TForm1& form = f.start();

    EXPECT_EQ(form.Form1.caption(), QStringLiteral("Tarnel 0.2b"));
    EXPECT_TRUE(f.folder.exists(QStringLiteral("projekte")));
    QByteArray expected;
    for (const QString& word : layout::DefaultQuestionWords())
        expected += word.toLatin1() + "\r\n";
    EXPECT_EQ(f.folder.read(QStringLiteral("fragen.txt")), expected);
    EXPECT_EQ(Lines(form.Memo1).Count(), 30);
    EXPECT_EQ(Lines(form.Memo1).Line(13), QStringLiteral("worüber"));
    EXPECT_EQ(form.Memo2.text(), QStringLiteral("Quellcodes, TEMP"));
    EXPECT_EQ(form.Projekte.editText(), QStringLiteral("Projekte"));
    EXPECT_TRUE(form.Projekte.items().isEmpty());
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST(FormCreate, NextStartKeepsAnEmptiedQuestionWordFileAndLoadsTheProjectList)
{
    FormFixture f;
    f.folder.write(QStringLiteral("fragen.txt"), QByteArray());
    f.folder.write(QStringLiteral("projekte/projekte.txt"), "b\r\na\r\nb\r\n");
    TForm1& form = f.start();

    EXPECT_EQ(form.Memo1.text(), QStringLiteral("Phrasen und Keywords"));
    EXPECT_EQ(f.folder.read(QStringLiteral("fragen.txt")), QByteArray());
    EXPECT_EQ(form.Projekte.items(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(form.Projekte.editText(), QStringLiteral("Projekte"));
}

} // namespace
} // namespace tarnel::test
