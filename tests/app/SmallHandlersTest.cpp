#include "app/AppDir.h"
#include "app/ErrorBoxText.h"
#include "lists/TextBoxList.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarnel::test {
namespace {

TEST(SourceButtons, EnableFragenAndClearTheWorkListOnlyOnAChange)
{
    FormFixture f;
    TForm1& form = f.start();

    form.Check(form.Bing);
    EXPECT_TRUE(form.Bing.checked());
    EXPECT_FALSE(form.Google.checked());
    EXPECT_FALSE(form.Button5.enabled());
    EXPECT_TRUE(form.Button6.enabled());
    EXPECT_EQ(form.Memo2.text(), QStringLiteral("Quellcodes, TEMP"));

    form.Check(form.gutefrage);
    EXPECT_TRUE(form.Button5.enabled());
    EXPECT_TRUE(form.Memo2.text().isEmpty());
    EXPECT_FALSE(form.Bing.checked());

    form.Memo2.setText(QStringLiteral("bleibt"));
    form.Check(form.gutefrage); // already checked: no handler runs
    EXPECT_EQ(form.Memo2.text(), QStringLiteral("bleibt"));

    form.Check(form.Bing);
    form.Button5.setEnabled(false);
    form.Check(form.Google);
    EXPECT_TRUE(form.Button5.enabled());
    EXPECT_EQ(form.Memo2.text(), QStringLiteral("bleibt"));
}

TEST(SourceButtons, CheckingTheCheckedGoogleRunsNothing)
{
    FormFixture f;
    TForm1& form = f.start();
    form.Button5.setEnabled(false); // would be re-enabled if GoogleClick ran
    form.Check(form.Google);
    EXPECT_FALSE(form.Button5.enabled());
}

TEST(Uebertrag, CopiesTheSuggestionsIntoTheKeywordList)
{
    struct Case {
        QString suggestions;
        QString keywords;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")},
        // Through the list, lone breaks become CR LF.
        {QStringLiteral("a\nb"), QStringLiteral("a\r\nb")},
    };
    for (const Case& c : cases) {
        FormFixture f;
        TForm1& form = f.start();
        form.Memo4.setText(c.suggestions);
        form.Run(&TForm1::bertrag1Click);
        EXPECT_EQ(form.Memo1.text(), c.keywords);
        EXPECT_EQ(form.Memo4.text(), c.suggestions);
    }
}

TEST(Beenden, EndsTheRunAtOnceWhenTheKeywordsAreAsStored)
{
    FormFixture f;
    TForm1& form = f.start();
    form.Memo1.setText(QStringLiteral("geladen"));
    form.Run(&TForm1::Button2Click);
    form.Run(&TForm1::Beenden1Click);
    EXPECT_TRUE(f.terminated);
    EXPECT_TRUE(f.questions.takeAsked().empty());
}

// A changed keyword list is asked about; "Abbrechen" (also when nobody answers) keeps
// the program running, "Nein" ends it without saving, "Ja" saves and ends it.
TEST(Beenden, AChangedKeywordListIsAskedAbout)
{
    const struct {
        std::optional<Answer> answer;
        bool ends;
        bool saved;
    } cases[] = {
        { std::nullopt, false, false },
        { Answer::Cancel, false, false },
        { Answer::No, true, false },
        { Answer::Yes, true, true },
    };
    for (const auto& c : cases) {
        FormFixture f;
        TForm1& form = f.start();
        form.Memo1.setText(QStringLiteral("ungespeichert"));
        if (c.answer)
            f.questions.queue(*c.answer);
        form.Run(&TForm1::Beenden1Click);
        EXPECT_EQ(f.questions.takeAsked(), std::vector<QString>{QStringLiteral("Änderungen am Projekt Projekte speichern?")});
        EXPECT_EQ(f.terminated, c.ends);
        EXPECT_EQ(f.folder.exists(QStringLiteral("projekte/Projekte.keys")), c.saved);
    }
}

// "Ja" to saving ends the program only when the save happened: a refused replacement
// or a failed write keeps it open, with the list as it was.
TEST(Beenden, ASaveThatDoesNotHappenKeepsTheProgramOpen)
{
    FormFixture f;
    f.folder.write(QStringLiteral("projekte/kunde.keys"), "alt");
    TForm1& form = f.start();
    form.Projekte.setEditText(QStringLiteral("kunde"));
    form.Memo1.setText(QStringLiteral("neu"));
    f.questions.queue(Answer::Yes); // save the changes ...
    f.questions.queue(Answer::No); // ... but not over the other project "kunde"
    form.Run(&TForm1::Beenden1Click);
    EXPECT_FALSE(f.terminated);
    EXPECT_EQ(f.folder.read(QStringLiteral("projekte/kunde.keys")), "alt");

    form.Projekte.setEditText(QStringLiteral("fehlt/kunde"));
    f.questions.queue(Answer::Yes);
    form.Run(&TForm1::Beenden1Click);
    EXPECT_FALSE(f.terminated);
    EXPECT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(form.Memo1.text(), QStringLiteral("neu"));
}

TEST(ErrorBox, TextGetsAFullStopOnlyAfterCharactersAboveIt)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Stream-Schreibfehler"), QStringLiteral("Stream-Schreibfehler.")},
        {QStringLiteral("Ende."), QStringLiteral("Ende.")},
        {QStringLiteral("Zeile: 3"), QStringLiteral("Zeile: 3.")}, // '3' is above '.'
        {QStringLiteral("Frage?"), QStringLiteral("Frage?.")},
        {QStringLiteral("a-"), QStringLiteral("a-")}, // '-' is below '.'
        {QStringLiteral("Text "), QStringLiteral("Text ")},
        {QString(), QString()},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorBoxText(message), shown) << message.toStdString();
}

// Whichever executable runs the window (the program, the driver), its boxes carry the
// program's name.
TEST(ErrorBox, TitleIsTheProgramsName)
{
    FormFixture f;
    TForm1& form = f.start();
    form.Projekte.setEditText(QStringLiteral("../fremd"));
    form.Run(&TForm1::ProjektLoeschen1Click); // a name that leads out of the projects folder
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].title, QStringLiteral("Tarnel"));
}

TEST(AppDir, KeepsExactlyOneTrailingSeparator)
{
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/a/b//")), QStringLiteral("/a/b/"));
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(AppDir, UsesTheProgramFolderWhenWritable)
{
    TestFolder folder;
    EXPECT_EQ(ResolveAppDir(folder.path()), folder.path());
}

} // namespace
} // namespace tarnel::test
