// "Projekt löschen …": which files go, which stay, and what the question says.

#include "app/ProjectDeletion.h"

#include "support/FormFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

using Kept = std::vector<std::pair<QString, QString>>; // file, the other project named

// Turns the kept entries into pairs, which bring their own ==, so a whole list compares with one
// EXPECT_EQ. The order is preserved and therefore checked too.
Kept keptOf(const ProjectDeletion& plan)
{
    Kept kept;
    for (const ProjectDeletion::Kept& k : plan.kept)
        kept.emplace_back(k.file, k.otherProject);
    return kept;
}

// A file stays when its name fits another project of the list; only listed projects
// count, and the project's own line (once or more) protects nothing.
TEST(ProjectDeletionPlan, LeavesFilesWhoseNamesFitAnotherListedProject)
{
    // Stands in for the folder: a name in this list exists, any other does not. tabelle_x.keys and
    // tabelle_x.html show that x owns neither, since they appear in no expected list of x, deleted
    // or kept.
    const QStringList files { u"x.keys"_s, u"x.csv"_s, u"tabelle_x.keys"_s, u"tabelle_x.csv"_s, u"tabelle_x.xlsx"_s,
        u"tabelle_x.html"_s, u"vorschlaege_google_x.xlsx"_s, u"vorschlaege_x.xlsx"_s, u"verlauf_x.csv"_s };
    struct Case {
        QString name;
        QStringList projects;
        QStringList deleted;
        Kept kept;
    };
    // tabelle_x.csv can be read two ways: as the table of project x (tabelle_ + x) or as the plain
    // export of project tabelle_x. With both listed it stays whichever of them is deleted, and the
    // entry names the other one. In the case with four projects, vorschlaege_google_x.xlsx fits x,
    // vorschlaege_google_x and google_x; vorschlaege_google_x stands before google_x in the list
    // and is reported. Kept files follow the plan's order of file names, not that of the projects:
    // verlauf_x is listed first, its file comes last.
    const Case cases[] = {
        { u"x"_s, { u"x"_s, u"tabelle_x"_s },
            { u"x.keys"_s, u"vorschlaege_google_x.xlsx"_s, u"vorschlaege_x.xlsx"_s, u"x.csv"_s, u"verlauf_x.csv"_s },
            { { u"tabelle_x.csv"_s, u"tabelle_x"_s }, { u"tabelle_x.xlsx"_s, u"tabelle_x"_s } } },
        { u"tabelle_x"_s, { u"x"_s, u"tabelle_x"_s }, { u"tabelle_x.keys"_s, u"tabelle_x.html"_s },
            { { u"tabelle_x.csv"_s, u"x"_s }, { u"tabelle_x.xlsx"_s, u"x"_s } } },
        // Not listed, tabelle_x owns nothing.
        { u"x"_s, { u"x"_s },
            { u"x.keys"_s, u"vorschlaege_google_x.xlsx"_s, u"vorschlaege_x.xlsx"_s, u"x.csv"_s, u"tabelle_x.csv"_s,
                u"verlauf_x.csv"_s, u"tabelle_x.xlsx"_s },
            {} },
        { u"x"_s, { u"x"_s, u"x"_s, u"X"_s }, // names differ by case: different files
            { u"x.keys"_s, u"vorschlaege_google_x.xlsx"_s, u"vorschlaege_x.xlsx"_s, u"x.csv"_s, u"tabelle_x.csv"_s,
                u"verlauf_x.csv"_s, u"tabelle_x.xlsx"_s },
            {} },
        // Three projects may share a name; the first listed one is named.
        { u"x"_s, { u"verlauf_x"_s, u"vorschlaege_google_x"_s, u"google_x"_s, u"x"_s },
            { u"x.keys"_s, u"vorschlaege_x.xlsx"_s, u"x.csv"_s, u"tabelle_x.csv"_s, u"tabelle_x.xlsx"_s },
            { { u"vorschlaege_google_x.xlsx"_s, u"vorschlaege_google_x"_s }, { u"verlauf_x.csv"_s, u"verlauf_x"_s } } },
        // The older workbook without the source is also project vorschlaege_x's grid export.
        { u"vorschlaege_x"_s, { u"x"_s }, {}, { { u"vorschlaege_x.xlsx"_s, u"x"_s } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.name + u" of "_s + c.projects.join(u',')).toStdString());
        // The predicate answers from the list above instead of the disk. contains() compares
        // case-sensitively by default, so X.keys would not be found.
        const ProjectDeletion plan
            = ProjectDeletion::Plan(c.name, c.projects, [&](const QString& file) { return files.contains(file); });
        // Compared as lists, so the order counts: for x alone the keys file comes first, then the
        // suggestion workbooks, then the exports, although the file list above has another order.
        EXPECT_EQ(plan.deleted, c.deleted);
        EXPECT_EQ(keptOf(plan), c.kept);
    }
}

TEST(ProjectDeletionPlan, EveryWorkbookOfTheSuggestionListIsTheProjects)
{
    // Four names carry a source, the last one none. The expected result is this same list, so the
    // plan must yield google, bing, youtube, amazon and then the workbook without a source.
    const QStringList workbooks { u"vorschlaege_google_kunde.xlsx"_s, u"vorschlaege_bing_kunde.xlsx"_s,
        u"vorschlaege_youtube_kunde.xlsx"_s, u"vorschlaege_amazon_kunde.xlsx"_s, u"vorschlaege_kunde.xlsx"_s };
    // With an empty project list no other project can claim a file, and kunde need not be listed
    // itself for its files to be planned.
    const ProjectDeletion plan
        = ProjectDeletion::Plan(u"kunde"_s, {}, [&](const QString& file) { return workbooks.contains(file); });
    EXPECT_EQ(plan.deleted, workbooks);
}

// The plans are filled by hand, not by Plan(), so that each mix of empty and filled lists can be
// tried on the wording.
TEST(ProjectDeletionPlan, TheQuestionListsWhatGoesAndWhatStays)
{
    struct Case {
        QStringList deleted;
        std::vector<ProjectDeletion::Kept> kept;
        QString question;
    };
    // A blank line stands before each filled block, a single line break between the entries within
    // it. An empty list adds no break at all, so the last case ends right after the question mark.
    const Case cases[] = {
        { { u"x.keys"_s, u"x.csv"_s }, { { u"tabelle_x.csv"_s, u"tabelle_x"_s } },
            u"Projekt x mit seinen Dateien löschen?\n\nx.keys\nx.csv\n\n"
            "tabelle_x.csv gehört vielleicht zum Projekt tabelle_x und bleibt."_s },
        { { u"x.keys"_s }, {}, u"Projekt x mit seinen Dateien löschen?\n\nx.keys"_s },
        { {}, { { u"tabelle_x.csv"_s, u"tabelle_x"_s }, { u"tabelle_x.xlsx"_s, u"tabelle_x"_s } },
            u"Projekt x mit seinen Dateien löschen?\n\n"
            "tabelle_x.csv gehört vielleicht zum Projekt tabelle_x und bleibt.\n"
            "tabelle_x.xlsx gehört vielleicht zum Projekt tabelle_x und bleibt."_s },
        { {}, {}, u"Projekt x mit seinen Dateien löschen?"_s },
    };
    for (const Case& c : cases) {
        ProjectDeletion plan;
        plan.deleted = c.deleted;
        // QList does not convert from std::vector, hence the iterator range.
        plan.kept = QList<ProjectDeletion::Kept>(c.kept.begin(), c.kept.end());
        EXPECT_EQ(plan.Question(u"x"_s), c.question);
    }
}

// "Projekt löschen …" removes exactly the project's own files and list line, after "Ja".
TEST(ProjektLoeschen, RemovesTheProjectsFilesAfterAQuestion)
{
    FormFixture f;
    // Fifteen files, in the order in which the question must list them. Not every source has one
    // here, so names without a file, such as vorschlaege_youtube_kunde.txt, must be missing from
    // the question.
    const QStringList own { u"kunde.keys"_s, u"vorschlaege_google_kunde.txt"_s, u"vorschlaege_bing_kunde.txt"_s,
        u"vorschlaege_google_kunde.xlsx"_s, u"vorschlaege_amazon_kunde.xlsx"_s, u"vorschlaege_kunde.xlsx"_s,
        u"kunde.csv"_s, u"kunde.html"_s, u"kunde.xlsx"_s, u"uebersicht_kunde.png"_s, u"uebersicht_kunde.svg"_s,
        u"uebersicht_kunde.csv"_s, u"uebersicht_kunde.xlsx"_s, u"tabelle_kunde.csv"_s, u"tabelle_kunde.xlsx"_s };
    // Near misses: kunde2 begins with the project's name, kunde.txt has the name but an ending
    // that is not the project's, and garten is another listed project.
    const QStringList others { u"kunde2.keys"_s, u"vorschlaege_google_kunde2.txt"_s, u"kunde.txt"_s, u"garten.csv"_s };
    for (const QString& file : own + others)
        f.folder.write(u"projekte/"_s + file, "x");
    f.folder.write(u"projekte/projekte.txt"_s, "garten\r\nkunde\r\nkunde2\r\n");
    TForm1& form = f.start();
    // Typed text that the deletion must leave alone; it is compared again once the files are gone.
    form.Memo1.setText(u"kaffee\r\ntee"_s);
    form.Projekte.setEditText(u"kunde"_s);

    // No answer is queued for this click, which has to count as a refusal: the question is
    // recorded, the files stay.
    form.Run(&TForm1::ProjektLoeschen1Click);
    const QString question
        = u"Projekt kunde mit seinen Dateien löschen?\n\nkunde.keys\nvorschlaege_google_kunde.txt\n"
          "vorschlaege_bing_kunde.txt\nvorschlaege_google_kunde.xlsx\nvorschlaege_amazon_kunde.xlsx\n"
          "vorschlaege_kunde.xlsx\nkunde.csv\nkunde.html\nkunde.xlsx\nuebersicht_kunde.png\n"
          "uebersicht_kunde.svg\nuebersicht_kunde.csv\nuebersicht_kunde.xlsx\ntabelle_kunde.csv\n"
          "tabelle_kunde.xlsx"_s;
    // takeAsked() also empties the record, so the count of 1 after the next click covers that
    // click alone.
    EXPECT_EQ(f.questions.takeAsked(), std::vector<QString> { question });
    for (const QString& file : own)
        EXPECT_TRUE(f.folder.exists(u"projekte/"_s + file)) << file.toStdString();

    // The answer has to be waiting before the click, because the handler asks while Run() is under
    // way.
    f.questions.queue(Answer::Yes);
    form.Run(&TForm1::ProjektLoeschen1Click);
    EXPECT_EQ(f.questions.takeAsked().size(), 1u);
    EXPECT_TRUE(f.errors.shown().empty());
    for (const QString& file : own)
        EXPECT_FALSE(f.folder.exists(u"projekte/"_s + file)) << file.toStdString();
    for (const QString& file : others)
        EXPECT_TRUE(f.folder.exists(u"projekte/"_s + file)) << file.toStdString();
    // The line kunde goes, while kunde2 stays despite the common beginning; order and CR LF are as
    // before. The 15 in the status text counts files, not this line.
    EXPECT_EQ(f.folder.read(u"projekte/projekte.txt"_s), "garten\r\nkunde2\r\n");
    EXPECT_EQ(form.Projekte.items(), (QStringList { u"garten"_s, u"kunde2"_s }));
    EXPECT_EQ(form.StatusBar1.text(), u"Gelöscht: Projekt kunde (15 Dateien)"_s);
    EXPECT_EQ(form.Memo1.text(), u"kaffee\r\ntee"_s);

    // Nothing left of it: nothing to ask.
    form.Run(&TForm1::ProjektLoeschen1Click);
    EXPECT_TRUE(f.questions.takeAsked().empty());
    EXPECT_EQ(form.StatusBar1.text(), u"Nicht gefunden: projekte/kunde.keys"_s);

    form.Projekte.setEditText(u"../garten"_s);
    form.Run(&TForm1::ProjektLoeschen1Click);
    // ASSERT, because the next line reads element 0. The earlier clicks showed no error, so the
    // one entry stems from this name.
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text, u"Ungültiger Projektname: ../garten."_s);
}

// A listed project whose every file may be another's still asks, and goes from the
// list alone; an unlisted one with only such files is not found.
TEST(ProjektLoeschen, AProjectWithOnlySharedFilesLeavesThemAll)
{
    FormFixture f;
    // tabelle_x.csv is the doubtful file, the table of x or the export of tabelle_x. x.keys
    // belongs to x and must be neither deleted nor mentioned.
    for (const char* file : { "projekte/tabelle_x.csv", "projekte/x.keys" })
        f.folder.write(QString::fromLatin1(file), "x");
    f.folder.write(u"projekte/projekte.txt"_s, "x\r\ntabelle_x\r\n");
    TForm1& form = f.start();

    form.Projekte.setEditText(u"tabelle_x"_s);
    f.questions.queue(Answer::Yes);
    form.Run(&TForm1::ProjektLoeschen1Click);
    // With nothing to delete, the question goes straight to the kept file. The "Ja" still has an
    // effect: the list line is removed, while the file count stays 0.
    EXPECT_EQ(f.questions.takeAsked(),
        std::vector<QString> { u"Projekt tabelle_x mit seinen Dateien löschen?\n\n"
                               "tabelle_x.csv gehört vielleicht zum Projekt x und bleibt."_s });
    EXPECT_TRUE(f.folder.exists(u"projekte/tabelle_x.csv"_s));
    EXPECT_EQ(f.folder.read(u"projekte/projekte.txt"_s), "x\r\n");
    EXPECT_EQ(form.StatusBar1.text(), u"Gelöscht: Projekt tabelle_x (0 Dateien)"_s);

    // Once more, no longer listed: nothing of its own is left.
    form.Run(&TForm1::ProjektLoeschen1Click);
    // projekte.txt now holds just x, which still claims tabelle_x.csv. With neither a list line
    // nor a file of its own, tabelle_x is reported as not found.
    EXPECT_TRUE(f.questions.takeAsked().empty());
    EXPECT_EQ(form.StatusBar1.text(), u"Nicht gefunden: projekte/tabelle_x.keys"_s);
    EXPECT_TRUE(f.folder.exists(u"projekte/tabelle_x.csv"_s));
    EXPECT_TRUE(f.folder.exists(u"projekte/x.keys"_s));
}

} // namespace
} // namespace tarnel::test
