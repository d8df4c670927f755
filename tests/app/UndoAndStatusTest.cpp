/*
 * Clicks through the window's handlers and checks what the user gets to read afterwards: the lists
 * after an undo, the status bar and the about box. The fixture starts a window that talks to a
 * local fake server and works in a test folder, then fills three lists and picks project kunde.
 * Where a test runs a table of handlers, all rows share that one window, so the order of the rows
 * matters: files, list texts and queued answers carry over from one click to the next.
 */
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// A started window whose four lists hold texts of their own.
class UndoAndStatusTest : public testing::Test {
protected:
    UndoAndStatusTest()
    {
        // Set before the window starts, so that its suggestion requests go to the fake server and
        // not to the real service.
        f.settings.googleSuggestHost = server.address();
        f.settings.timeoutOverrideMs = 2000;
        f.start();
        set(form().Memo1, u"kaffee"_s);
        set(form().Memo2, u"arbeit"_s);
        set(form().Memo4, u"tee\r\nkakao\r\n"_s);
        form().Projekte.setEditText(u"kunde"_s);
    }

    TForm1& form() { return f.form(); }

    // What a user's typing does: one undo step.
    static void set(TextBoxModel& box, const QString& text)
    {
        box.beginUndoStep();
        box.setText(text);
        box.endUndoStep();
    }

    // Declared before the window's fixture: members are built in this order and destroyed in
    // reverse, so the server outlives the window that uses it.
    FakeHttpServer server;
    FormFixture f;
};

// Needs a window of its own, because the fixture's constructor has already put undo steps into the
// shared one.
TEST_F(UndoAndStatusTest, StartTextsAreNoStepToUndo)
{
    FormFixture fresh;
    TForm1& started = fresh.start();
    for (TextBoxModel* box : { &started.Memo1, &started.Memo2, &started.Memo3, &started.Memo4 })
        EXPECT_FALSE(box->canUndo());
}

// Every handler that replaces a list can be undone in that list, back to the text the
// list had before the click, whatever the handler did in between.
TEST_F(UndoAndStatusTest, EveryReplacementByAClickIsOneUndoStep)
{
    f.folder.write(u"fragen.txt"_s, "wie\r\n");
    // Differs from the "kaffee" in the keyword list, so that loading it is a visible change.
    f.folder.write(u"projekte/kunde.keys"_s, "geladen\r\n");
    struct Case {
        const char* name;
        TForm1::Handler handler;
        std::vector<TextBoxModel*> replaced;
    };
    // Each row undoes its own changes, so the next one finds the listed boxes with their first
    // texts again.
    const Case cases[] = {
        { "Löschen", &TForm1::Button4Click, { &form().Memo1, &form().Memo2 } },
        { "Laden", &TForm1::Button3Click, { &form().Memo1 } },
        { "Übertrag", &TForm1::bertrag1Click, { &form().Memo1 } },
        { "Fragen", &TForm1::Button5Click, { &form().Memo1, &form().Memo2, &form().Memo4 } },
        { "Vorschläge", &TForm1::Button1Click, { &form().Memo2, &form().Memo4 } },
    };
    // "Nein" goes on without saving. Saving would put "kaffee" into kunde.keys, and the load would
    // bring back the text already there.
    f.questions.queue(Answer::No); // "Laden" asks about the changed keywords first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pushed for each row, whether or not its handler sends a request. The replies are
        // identical, so leftovers from earlier rows do no harm.
        server.push(FakeHttpServer::Ok(R"(<?xml version="1.0"?><results><entry><suggestion data="neu"/>)"
                                       R"(</entry></results>)",
            "text/xml"));
        std::vector<QString> before;
        for (TextBoxModel* box : c.replaced)
            before.push_back(box->text());

        form().Run(c.handler);
        for (size_t i = 0; i < c.replaced.size(); ++i) {
            // Without a change the comparison after undo() would prove nothing, so the test stops
            // here.
            ASSERT_NE(c.replaced[i]->text(), before[i]) << i;
            c.replaced[i]->undo();
            EXPECT_EQ(c.replaced[i]->text(), before[i]) << i;
        }
    }
}

TEST_F(UndoAndStatusTest, UndoGoesBackThroughClicksAndTyping)
{
    // The keyword list runs through kaffee, empty, getippt, empty. Three undos therefore give
    // getippt, empty, kaffee.
    form().Run(&TForm1::Button4Click);
    set(form().Memo1, u"getippt"_s);
    form().Run(&TForm1::Button4Click);

    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        form().Memo1.undo();
        seen << form().Memo1.text();
    }
    EXPECT_EQ(seen, (QStringList { u"getippt"_s, QString(), u"kaffee"_s }));
}

TEST_F(UndoAndStatusTest, StatusBarSaysWhatWasDoneAndWhere)
{
    form().StringGrid1.setCell(1, 1, u"Titel"_s);
    // Lies outside the program's folder, so the status shows the full path; liste.txt inside it
    // appears by its relative name. The dialog's answers are used up in the order given here.
    const QString outside = QDir::tempPath() + u"/tarnel-status-test.txt"_s;
    f.saveDialog.answerOk(outside);
    f.saveDialog.answerOk(f.folder.file(u"liste.txt"_s));
    struct Case {
        TForm1::Handler handler;
        QString status;
    };
    // Saving comes first so that loading finds a file and no unsaved change to ask about; clearing
    // comes last because it empties the keywords. The HTML export has 2 table tags and 5 rows of 2
    // tags and 5 cells: 2 + 5 * 7 = 37 lines. "tee" and "kakao" make 2 lines, as the closing line
    // break adds none.
    const Case cases[] = {
        { &TForm1::Button2Click, u"Gespeichert: projekte/kunde.keys (1 Zeile)"_s },
        { &TForm1::Button3Click, u"Geladen: projekte/kunde.keys (1 Zeile)"_s },
        { &TForm1::CSV1Click, u"Exportiert: projekte/kunde.csv (5 Zeilen)"_s },
        // the table tags, and per row its tags and five cells
        { &TForm1::XLS1Click, u"Exportiert: projekte/kunde.html (37 Zeilen)"_s },
        { &TForm1::Speichernunter1Click, u"Gespeichert: "_s + outside + u" (2 Zeilen)"_s },
        { &TForm1::Speichernunter1Click, u"Gespeichert: liste.txt (2 Zeilen)"_s },
        { &TForm1::Button4Click, u"Gelöscht: Keywords und Arbeitsliste (Strg+Z in der Liste holt sie zurück)"_s },
    };
    for (const Case& c : cases) {
        form().Run(c.handler);
        EXPECT_EQ(form().StatusBar1.text(), c.status) << form().StatusBar1.text().toStdString();
    }
    // This file is not in the test folder and has to be removed by hand.
    QFile::remove(outside);
    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b"_s);
}

TEST_F(UndoAndStatusTest, FailureOrNothingToLoadDoesNotClaimSuccess)
{
    // A successful save fills the bar first; otherwise finding it empty after the failure would
    // prove nothing.
    form().Run(&TForm1::Button2Click);
    ASSERT_FALSE(form().StatusBar1.text().isEmpty());

    // A keyword file that cannot be written: the error box speaks, the bar is emptied.
    ASSERT_TRUE(QFile::remove(f.folder.file(u"projekte/kunde.keys"_s)));
    // A directory in the file's place makes opening it for writing fail, whatever rights the test
    // runs with.
    ASSERT_TRUE(QDir(f.folder.path()).mkpath(u"projekte/kunde.keys"_s));
    form().Run(&TForm1::Button2Click);
    EXPECT_EQ(f.errors.takeShown().size(), 1u);
    EXPECT_EQ(form().StatusBar1.text(), QString());

    form().Projekte.setEditText(u"neu"_s);
    form().Run(&TForm1::Button3Click);
    EXPECT_EQ(form().StatusBar1.text(), u"Nicht gefunden: projekte/neu.keys"_s);
    // A project without a keyword file leaves the list as it was instead of emptying it.
    EXPECT_EQ(form().Memo1.text(), u"kaffee"_s);
}

TEST_F(UndoAndStatusTest, AboutBoxNamesVersionLicenceAndLibraries)
{
    form().Run(&TForm1::berTarnel1Click);
    const QString about = form().AboutText;
    // Line breaks around an entry make it match a whole line. The libcurl and libxml2 entries stop
    // after the major version, and Qt's number is asked at run time, so library updates within
    // these bounds pass.
    const QString expectedParts[] = { u"Tarnel\n"_s, u"\nVersion 0.2b\n"_s, u"\nLizenz: MIT\n"_s,
        QString(u"\nQt "_s + QString::fromLatin1(qVersion()) + u'\n'), u"\nlibcurl 7."_s, u"\nlibxml2 2."_s };
    for (const QString& expected : expectedParts)
        EXPECT_TRUE(about.contains(expected)) << expected.toStdString() << " in " << about.toStdString();
}

} // namespace
} // namespace tarnel::test
