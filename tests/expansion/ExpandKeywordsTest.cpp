/*
 * Drives the expansion buttons and menu items on a whole form and checks the outcome in the
 * keyword list Memo1, in the requests that reached the loopback server, and in the caption and
 * active page. A test that brings its own word file writes it before f.start(), then fills the
 * memos and runs a click handler. The handler joins keywords and words to phrases, puts them into
 * Memo1 and harvests them. The checks follow directly on form.Run, so they rely on the harvest
 * being over when it returns.
 */
#include "app/FolderLayout.h"
#include "lists/TextBoxList.h"
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// "Fragen" and "Städte" with Google or Bing checked; the harvest they end with goes to
// a loopback server that answers every request with an empty list.
class ExpandKeywordsTest : public testing::Test {
protected:
    // The hosts are set here because the tests call f.start() in their bodies, after this
    // constructor. Without them the harvest would not be directed at the loopback server.
    ExpandKeywordsTest()
    {
        server.setHandler([](const QByteArray&) { return FakeHttpServer::Ok("<toplevel></toplevel>"); });
        f.settings.googleSuggestHost = server.address();
        f.settings.bingSuggestHost = server.address();
        f.settings.timeoutOverrideMs = 2000;
    }

    // Declared before the form fixture, so it is destroyed after it and the form never outlives
    // the server it talks to.
    FakeHttpServer server;
    FormFixture f;
};

TEST_F(ExpandKeywordsTest, FragenCombinesEveryKeywordWithTheDefaultWordsInOrderAndHarvests)
{
    TForm1& form = f.start();
    form.Memo1.setText(u"garten\r\npool\r\nküche"_s);
    // Old text, so that an empty Memo3 afterwards proves it was cleared.
    form.Memo3.setText(u"alt"_s);

    form.Run(&TForm1::Button5Click);

    // The keyword is the outer loop: the phrases of "garten" with all words come first, then those
    // of "pool", then those of "küche".
    QStringList expected;
    for (const QString& keyword : {u"garten"_s, u"pool"_s, u"küche"_s})
        for (const QString& word : layout::DefaultQuestionWords())
            expected.append(word + u' ' + keyword);
    // 3 keywords times 30 default words. A change in the number of default words shows up here and
    // also moves the index of the last request below.
    ASSERT_EQ(expected.size(), 90);
    EXPECT_EQ(form.Memo1.text(), expected.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_TRUE(form.Memo3.text().isEmpty());
    EXPECT_EQ(form.Memo3.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_TRUE(f.errors.shown().empty());
    // The harvest ran on the phrases: one request each, then its caption and page.
    EXPECT_EQ(server.requests().size(), 90);
    // Index 89 is the last phrase, 2 * 30 + 29: "wem küche", with the blank sent as "+" and "ü" as
    // its UTF-8 bytes C3 BC. The blank after the query makes sure nothing follows the phrase.
    // value() returns an empty array for a missing request, so the check fails without reading out
    // of range.
    EXPECT_TRUE(server.requests().value(89).startsWith("GET /complete/search?output=toolbar&q=wem+k%C3%BCche "));
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b 0 gefunden"_s);
    EXPECT_EQ(form.PageControl1.activePage(), &form.TabSheet2);
}

TEST_F(ExpandKeywordsTest, StaedteWithBingUsesTheCityFile)
{
    // The file is in a one-byte code page, where F6 is "ö". Its repeated city and the repeated
    // keyword below make 3 * 2 = 6 combinations but two distinct phrases, hence two requests.
    f.folder.write(u"staedte.txt"_s, "Berlin\r\nK\xF6ln\r\nBerlin\r\n");
    TForm1& form = f.start();
    form.Check(form.Bing);
    form.Memo1.setText(u"zoo\r\nzoo"_s);

    form.Run(&TForm1::Button6Click);

    EXPECT_EQ(form.Memo1.text(), u"Berlin zoo\r\nKöln zoo\r\n"_s);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().value(0).startsWith("GET /osjson.aspx?query=Berlin+zoo "));
}

// "Nein" to the shipped city list: every list stays as it was, nothing is asked.
TEST_F(ExpandKeywordsTest, RefusingTheShippedCitiesKeepsEverythingAndRunsNoHarvest)
{
    TForm1& form = f.start();
    form.Memo1.setText(u"garten"_s);
    form.Memo2.setText(u"alt"_s);
    form.Memo3.setText(u"alt"_s);

    form.Run(&TForm1::Button6Click);

    EXPECT_EQ(f.questions.takeAsked().size(), 1u);
    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_FALSE(f.folder.exists(u"staedte.txt"_s));
    EXPECT_EQ(form.Memo1.text(), u"garten"_s);
    EXPECT_EQ(form.Memo2.text(), u"alt"_s);
    EXPECT_EQ(form.Memo3.text(), u"alt"_s);
    EXPECT_TRUE(server.requests().isEmpty());
    // The caption has no count, unlike after a harvest that found nothing, which ends with "0
    // gefunden".
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b"_s);
    EXPECT_EQ(form.PageControl1.activePage(), &form.TabSheet1);
}

TEST_F(ExpandKeywordsTest, EmptyWordFileEmptiesTheKeywordsAndHarvestsNothing)
{
    // The file exists but holds no words, so 2 keywords times 0 words leave no phrases. This is no
    // error: the old keywords go, and the caption still gets its count.
    f.folder.write(u"fragen.txt"_s, QByteArray());
    TForm1& form = f.start();
    form.Memo1.setText(u"garten\r\npool"_s);

    form.Run(&TForm1::Button5Click);

    EXPECT_TRUE(form.Memo1.text().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b 0 gefunden"_s);
    EXPECT_TRUE(f.errors.shown().empty());
}

// The items of "Erweitern": the word goes after the keyword, the rest is as "Fragen".
struct MenuExpansion {
    const char* name;
    TForm1::Handler click;
    QString wordFile; // empty: the words are built in
    // In the order in which the phrases are expected, since the test compares the whole text.
    QStringList defaultWords;
};

// 26 letters, 3 umlauts and 10 digits make 39 words; with two distinct keywords the menu item
// gives 78 phrases and as many requests.
QStringList alphabet()
{
    QStringList letters;
    for (const char* c : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r",
                          "s", "t", "u", "v", "w", "x", "y", "z"})
        letters.append(QString::fromLatin1(c));
    letters << u"ä"_s << u"ö"_s << u"ü"_s;
    for (int digit = 0; digit <= 9; ++digit)
        letters.append(QString::number(digit));
    return letters;
}

// ExpandKeywordsTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class MenuExpansionTest : public ExpandKeywordsTest, public testing::WithParamInterface<MenuExpansion> {};

TEST_P(MenuExpansionTest, PutsEachWordAfterEveryKeywordThenHarvestsThePhrases)
{
    const MenuExpansion& c = GetParam();
    TForm1& form = f.start();
    // The repeated "kaffee" must add nothing: the expected phrases below use it once, in its first
    // place.
    form.Memo1.setText(u"kaffee\r\ntee\r\nkaffee"_s);
    form.Memo3.setText(u"alt"_s);

    form.Run(c.click);

    QStringList expected;
    for (const QString& keyword : {u"kaffee"_s, u"tee"_s})
        for (const QString& word : c.defaultWords)
            expected.append(keyword + u' ' + word);
    EXPECT_EQ(form.Memo1.text(), expected.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_TRUE(form.Memo3.text().isEmpty());
    EXPECT_TRUE(f.errors.shown().empty());
    ASSERT_EQ(server.requests().size(), expected.size());
    // toPercentEncoding writes a blank as %20 while the requests use "+", so this comparison needs
    // a first default word without a blank.
    EXPECT_TRUE(server.requests().value(0).startsWith(QByteArray(
        "GET /complete/search?output=toolbar&q=kaffee+" + QUrl::toPercentEncoding(c.defaultWords.value(0)) + " ")))
        << server.requests().value(0).toStdString();
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b 0 gefunden"_s);
    EXPECT_EQ(form.PageControl1.activePage(), &form.TabSheet2);
}

// The two items whose words come from a file.
class MenuWordFileTest : public MenuExpansionTest {};

TEST_P(MenuWordFileTest, AMissingWordFileTellsTheOpenErrorAndKeepsTheKeywords)
{
    const MenuExpansion& c = GetParam();
    TForm1& form = f.start();
    // Removed after the start, because the file is there by then; the assertion fails if it is
    // not. Removing it earlier would not test a file that disappears while the form is open.
    ASSERT_TRUE(QFile::remove(f.folder.file(c.wordFile)));
    form.Memo1.setText(u"kaffee"_s);

    form.Run(c.click);

    // Stops the test when no message was shown, since the next line reads the first one.
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(u"Datei "_s + f.folder.file(c.wordFile)
                                                    + u" kann nicht geöffnet werden."_s))
        << f.errors.shown()[0].text.toStdString();
    EXPECT_EQ(form.Memo1.text(), u"kaffee"_s);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Both suites below share these entries: the phrase test uses the default words, the missing file
// test uses the file name.
const MenuExpansion prepositions{"Praepositionen", &TForm1::Praepositionen1Click, u"praepositionen.txt"_s,
                                 layout::DefaultPrepositions()};
const MenuExpansion comparisons{"Vergleiche", &TForm1::Vergleiche1Click, u"vergleiche.txt"_s,
                                layout::DefaultComparisons()};
std::string nameOf(const testing::TestParamInfo<MenuExpansion>& param)
{
    return param.param.name;
}

// "Alphabet" has no word file to remove, so it takes part in this suite but not in the next.
INSTANTIATE_TEST_SUITE_P(Items, MenuExpansionTest,
                         testing::Values(MenuExpansion{"Alphabet", &TForm1::Alphabet1Click, {}, alphabet()},
                                         prepositions, comparisons),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(Items, MenuWordFileTest, testing::Values(prepositions, comparisons), nameOf);

TEST_F(ExpandKeywordsTest, AnEditedWordFileIsUsedAsItStandsEmptyLinesAndDuplicatesIncluded)
{
    // Four lines give "kaffee vs", "kaffee " with its trailing blank, "kaffee vs" again and
    // "kaffee besser als". The repeated phrase is dropped, which leaves three lines and three
    // requests.
    f.folder.write(u"vergleiche.txt"_s, "vs\r\n\r\nvs\r\nbesser als\r\n");
    TForm1& form = f.start();
    form.Memo1.setText(u"kaffee"_s);

    form.Run(&TForm1::Vergleiche1Click);

    EXPECT_EQ(form.Memo1.text(), u"kaffee vs\r\nkaffee \r\nkaffee besser als\r\n"_s);
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(server.requests().value(2).startsWith("GET /complete/search?output=toolbar&q=kaffee+besser+als "));
}

// With Bing the expansions by a word list are off ("Fragen" and the menu items); with
// the question site "Fragen" harvests questions, while "Vorschläge" and the menu items,
// which would ask for suggestions, are off.
TEST_F(ExpandKeywordsTest, TheExpansionsAreEnabledWhereTheSourceHasThem)
{
    TForm1& form = f.start();
    // Reads the form anew at each call. The order is Button1, "Fragen", then the three menu items,
    // and the lists below depend on it.
    const auto states = [&form] {
        return QList<bool>{form.Button1.enabled(), form.Button5.enabled(), form.Alphabet1.enabled(),
                           form.Praepositionen1.enabled(), form.Vergleiche1.enabled()};
    };
    const QList<bool> all(5, true);
    EXPECT_EQ(states(), all);
    // The sources are changed in both directions, so a state left over from the previous source
    // would show.
    form.Check(form.Bing);
    EXPECT_EQ(states(), (QList<bool>{true, false, false, false, false}));
    form.Check(form.gutefrage);
    EXPECT_EQ(states(), (QList<bool>{false, true, false, false, false}));
    form.Check(form.Bing);
    EXPECT_EQ(states(), (QList<bool>{true, false, false, false, false}));
    form.Check(form.Google);
    EXPECT_EQ(states(), all);
    form.Check(form.gutefrage);
    form.Check(form.Google);
    EXPECT_EQ(states(), all);
}

} // namespace
} // namespace tarnel::test
