// The question harvest of the main window against a local feed server.

#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"
#include "support/LocalFeedServer.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

QByteArray fixture(const QString& name)
{
    return DataFileBytes(u"feeds/"_s + name);
}

// The scheme has to be the one the server was built with, and host, port and CA file come from
// that same server, so the form under test reaches nothing but the local feeds.
Settings feedSettings(const LocalFeedServer& server, LocalFeedServer::Scheme scheme)
{
    Settings settings;
    settings.questionFeedHost = {u"127.0.0.1"_s, server.port()};
    settings.questionFeedScheme = scheme == LocalFeedServer::Scheme::Https ? u"https"_s : u"http"_s;
    settings.extraCaFile = server.caFile();
    return settings;
}

class HarvestTest : public ::testing::TestWithParam<LocalFeedServer::Scheme> {
protected:
    // Both members get the test parameter, so the server and the settings agree on the scheme.
    // feedSettings reads the server's port and CA file, which is why server has to be built first.
    HarvestTest() : server(GetParam()), fixture_(feedSettings(server, GetParam()))
    {
        // hund and katze deliver the same two questions, so a harvest of both shows whether
        // repeated questions are kept. Paths not served here, such as fehlt or HUND, are answered
        // with 404, and the tests rely on that.
        server.serve(u"feed/neue/hund"_s, fixture(u"two-items.xml"_s));
        server.serve(u"feed/neue/katze"_s, fixture(u"two-items.xml"_s));
        server.serve(u"feed/neue/kaputt"_s, fixture(u"mixed-content.xml"_s));
        fixture_.start().Check(form().gutefrage);
    }

    TForm1& form() { return fixture_.form(); }
    // Takes the keywords as the text box holds them, one a line with CR LF between. The tests read
    // the grid and the boxes straight after the call, so Run may return only once the harvest has
    // ended.
    void harvest(const QString& keywords)
    {
        form().Memo1.setText(keywords);
        form().Run(&TForm1::Button5Click);
    }
    // Reads one column from top to bottom, header included. Index 0 is therefore the heading and
    // index n the question numbered n: column(2)[2] is the text of question 2.
    QStringList column(int col)
    {
        QStringList cells;
        for (int r = 0; r < form().StringGrid1.rowCount(); ++r)
            cells << form().StringGrid1.cell(col, r);
        return cells;
    }

    // Must stay declared before fixture_: members are built in the order of their declaration, and
    // fixture_ is initialised from this server's port and CA file. Destruction runs the other way
    // round, so the form goes before the server it talks to.
    LocalFeedServer server;
    FormFixture fixture_;
};

TEST_P(HarvestTest, KeywordFilterSkipsBlankAndLowerCaseUmlautsOnly)
{
    // Nine keywords and one blank line between them. Six are skipped, for a space, an ß or a small
    // umlaut; Übung and Ärger pass because their only umlaut is a capital. The line break at the
    // very end adds no further keyword.
    harvest(u"fußball\r\nhund katze\r\nübung\r\nÜbung\r\nÄrger\r\n\r\nStraße\r\nHUND\r\nöl\r\nhär\r\n"_s);

    // Capital umlauts go out as percent-encoded UTF-8, so Ü becomes %C3%9C. The blank line amid
    // the keywords is asked for too, as the bare path /feed/neue/, and counts as one of the four
    // failed feeds.
    EXPECT_EQ(server.requests(), (QStringList{u"/feed/neue/%C3%9Cbung"_s, u"/feed/neue/%C3%84rger"_s,
                                              u"/feed/neue/"_s, u"/feed/neue/HUND"_s}));
    // None of them has a feed: the header row alone, and the harvest still completes,
    // but says that nothing could be loaded.
    EXPECT_EQ(form().StringGrid1.rowCount(), 1);
    EXPECT_EQ(form().StringGrid1.colCount(), 4);
    // The work list takes over the whole title column at the end of a harvest, heading included,
    // so without questions only the heading is left.
    EXPECT_EQ(form().Memo2.text(), u"Titel\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b gutefrage.net: keine Feeds geladen"_s);
    // One box tells of the feeds and names the keywords never asked for.
    ASSERT_EQ(fixture_.errors.shown().size(), 1u);
    // The two counts are separate: 4 of 4 covers only the feeds asked for, and the 6 skipped
    // keywords are not part of it. Their names keep the order of the input.
    EXPECT_EQ(fixture_.errors.shown()[0].text,
        u"4 von 4 Feeds konnten nicht geladen werden (HTTP 404). 6 Keywords übersprungen (Leerzeichen oder Umlaut): "
        u"fußball, hund katze, übung, Straße, öl, här."_s);
}

TEST_P(HarvestTest, FilteredKeywordsAloneCompleteAndAreNamed)
{
    harvest(u"fußball\r\nhund katze"_s);

    EXPECT_TRUE(server.requests().isEmpty());
    // The caption reports completion although no request was made; only failed feeds change it,
    // not skipped keywords.
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b gutefrage.net fertig gestellt ... "_s);
    // Nothing failed: a notice, not an error.
    ASSERT_EQ(fixture_.errors.shown().size(), 1u);
    EXPECT_TRUE(fixture_.errors.shown()[0].notice);
    EXPECT_EQ(fixture_.errors.shown()[0].text,
        u"2 Keywords übersprungen (Leerzeichen oder Umlaut): fußball, hund katze."_s);
}

TEST_P(HarvestTest, OneSkippedKeywordIsNamedInTheSingular)
{
    harvest(u"müsli"_s);

    ASSERT_EQ(fixture_.errors.shown().size(), 1u);
    EXPECT_EQ(fixture_.errors.shown()[0].text, u"1 Keyword übersprungen (Leerzeichen oder Umlaut): müsli."_s);
}

TEST_P(HarvestTest, BlankLinesAloneAskForNoFeed)
{
    // An empty line, a space and a tab. A space inside a keyword gets it skipped and named, but
    // lines of nothing but white space are not reported, so no box appears.
    harvest(u"\r\n \r\n\t"_s);

    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(fixture_.errors.shown().empty());
}

TEST_P(HarvestTest, PastTwentySkippedKeywordsOnlyTheirNumberIsTold)
{
    // Builds "k 1", "k 2" and so on. The space in each gets it skipped, so however many there are,
    // no feed is asked for and the box tells of skipped keywords alone.
    const auto skipped = [](int count) {
        QStringList keywords;
        for (int i = 1; i <= count; ++i)
            keywords.append(u"k %1"_s.arg(i));
        return keywords;
    };
    struct Case {
        int count;
        QString told;
    };
    // Twenty names are the most that are listed. With 20 the sentence ends after the last name,
    // with 21 one is left over, and with 117 the remainder is 117 - 20 = 97. The number in front
    // is the full count in each case.
    const Case cases[] = {
        { 20, u"20 Keywords übersprungen (Leerzeichen oder Umlaut): "_s + skipped(20).join(u", "_s) + u"."_s },
        { 21, u"21 Keywords übersprungen (Leerzeichen oder Umlaut): "_s + skipped(20).join(u", "_s)
                + u" und 1 weitere."_s },
        { 117, u"117 Keywords übersprungen (Leerzeichen oder Umlaut): "_s + skipped(20).join(u", "_s)
                + u" und 97 weitere."_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        harvest(skipped(c.count).join(u"\r\n"_s));
        // The boxes have to be taken out in each round, since the next line expects exactly one.
        // Were they left in place, the second round would find two.
        const auto shown = fixture_.errors.takeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.told);
        EXPECT_TRUE(shown[0].notice);
    }
}

TEST_P(HarvestTest, FeedsThatCannotBeLoadedAreToldAfterTheHarvest)
{
    RecordingWorkProgress progress;
    form().setWorkProgress(progress);
    // fehlt is not served and gets a 404. It stands between two good feeds to show that a failed
    // download, unlike a feed that cannot be parsed, does not keep the next keyword from being
    // read.
    harvest(u"hund\r\nfehlt\r\nkatze"_s);

    // The feeds that came are read, the harvest ends as ever, then the box.
    EXPECT_EQ(form().StringGrid1.rowCount(), 5);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b gutefrage.net fertig gestellt ... "_s);
    ASSERT_EQ(fixture_.errors.shown().size(), 1u);
    EXPECT_EQ(fixture_.errors.shown()[0].text, u"1 von 3 Feeds konnte nicht geladen werden (HTTP 404)."_s);
    ASSERT_EQ(progress.steps().size(), 3u);
    // The failure is counted by the time the third step, katze, is reported: fehlt was the step
    // before it.
    EXPECT_EQ(progress.steps()[2].failed, 1);
    EXPECT_FALSE(fixture_.folder.exists(u"temp.adpheadlines.xml"_s));
}

TEST_P(HarvestTest, KeywordsSharingAQuestionGiveRowsNumberedOn)
{
    harvest(u"hund\r\nkatze"_s);

    const TForm1& f = form();
    // The heading plus two questions from each of the two feeds; the repeated questions are not
    // merged.
    EXPECT_EQ(f.StringGrid1.rowCount(), 5);
    EXPECT_EQ(f.StringGrid1.fixedRows(), 0);
    EXPECT_EQ(f.StringGrid1.fixedCols(), 1);
    EXPECT_EQ(column(0), (QStringList{u"Nr."_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(column(1), (QStringList{u"Titel"_s, u"Wie alt werden Hunde?"_s, u"Warum bellt er?"_s,
                                      u"Wie alt werden Hunde?"_s, u"Warum bellt er?"_s}));
    EXPECT_EQ(column(2)[2], u"Nachts, immer um drei."_s);
    EXPECT_EQ(column(3)[4], u"https://example.invalid/frage/2"_s);
    // Headless 7 px a code unit: "Nr." fits within 40 and keeps 64; the others get
    // their widest cell + 6.
    EXPECT_EQ(f.StringGrid1.colWidth(0), 64);
    // The widest title, "Wie alt werden Hunde?", has 21 code units, which gives 21 * 7 + 6 = 153
    // pixels. The longest text has 22 and the links have 31, giving 160 and 223.
    EXPECT_EQ(f.StringGrid1.colWidth(1), 21 * 7 + 6);
    EXPECT_EQ(f.StringGrid1.colWidth(2), 22 * 7 + 6);
    EXPECT_EQ(f.StringGrid1.colWidth(3), 31 * 7 + 6);
    EXPECT_EQ(f.Memo2.text(), column(1).join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_EQ(f.Memo2.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_FALSE(f.ScreenCursor.busy());
}

TEST_P(HarvestTest, SecondHarvestStartsAtOneAgain)
{
    harvest(u"hund\r\nkatze"_s);
    harvest(u"katze"_s);

    // The second harvest replaces the rows of the first. Had it appended to them, the numbers
    // would run on to 6.
    EXPECT_EQ(column(0), (QStringList{u"Nr."_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(form().Memo2.text(), u"Titel\r\nWie alt werden Hunde?\r\nWarum bellt er?\r\n"_s);
}

TEST_P(HarvestTest, FeedErrorEndsTheWholeHarvestAndKeepsWhatWasDone)
{
    // Sets a known caption beforehand, so that the check below can tell an untouched caption from
    // one rewritten at the end of a harvest.
    form().Form1.setCaption(u"Tarnel 0.2b"_s);
    harvest(u"hund\r\nkaputt\r\nkatze"_s);

    ASSERT_EQ(fixture_.errors.shown().size(), 1u);
    EXPECT_EQ(fixture_.errors.shown()[0].text, u"Element \"description\" enthält keinen einzelnen Textknoten."_s);
    EXPECT_EQ(server.requests(), (QStringList{u"/feed/neue/hund"_s, u"/feed/neue/kaputt"_s}));
    // hund's two rows and the item of the broken feed before the fault.
    EXPECT_EQ(column(0), (QStringList{u"Nr."_s, u"1"_s, u"2"_s, u"3"_s}));
    // Titles are added while the feeds are read, and the heading "Titel" comes in only when the
    // end of the harvest copies the whole column. The error skips that end, so the heading is
    // missing here and the columns keep their default width.
    EXPECT_EQ(form().Memo2.text(), u"Wie alt werden Hunde?\r\nWarum bellt er?\r\nGut\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b"_s);
    EXPECT_EQ(form().StringGrid1.colWidth(1), StringGridModel::DefaultColWidth);
    EXPECT_FALSE(form().ScreenCursor.busy());
    EXPECT_FALSE(fixture_.folder.exists(u"temp.adpheadlines.xml"_s));
}

TEST_P(HarvestTest, CancelAfterStepsFinishesWithTheFeedsReadSoFar)
{
    RecordingWorkProgress progress;
    progress.setCancelAfter(3);
    form().setWorkProgress(progress);
    harvest(u"hund\r\nhund katze\r\nkatze\r\nhund"_s);

    // The third step is still carried out, so katze is loaded, and the cancel takes effect before
    // the fourth keyword. The repeated hund is therefore not asked for again.
    EXPECT_EQ(server.requests(), (QStringList { u"/feed/neue/hund"_s, u"/feed/neue/katze"_s }));
    // A skipped keyword is a step too; found counts the questions before each step.
    ASSERT_EQ(progress.steps().size(), 3u);
    EXPECT_EQ(progress.steps()[1].keyword, u"hund katze"_s);
    // hund's two questions are in by the second step. The skipped keyword adds none, so the third
    // step still reports 2, although four questions stand in the grid at the end.
    EXPECT_EQ(progress.steps()[1].found, 2);
    EXPECT_EQ(progress.steps()[2].found, 2);
    EXPECT_TRUE(progress.cancelled());
    EXPECT_FALSE(progress.running());
    // The end of the harvest ran: widening, titles in the work list, caption.
    EXPECT_EQ(column(0), (QStringList { u"Nr."_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s }));
    EXPECT_EQ(form().StringGrid1.colWidth(1), 21 * 7 + 6);
    EXPECT_EQ(form().Memo2.text(), column(1).join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b gutefrage.net fertig gestellt ... "_s);
}

// A feed with an undeclared namespace prefix is read like any other and the harvest
// goes on to the next keyword.
TEST_P(HarvestTest, UndeclaredPrefixDoesNotStopTheHarvest)
{
    server.serve(u"feed/neue/napf"_s, fixture(u"undeclared-prefix.xml"_s));
    harvest(u"hund\r\nnapf\r\nkatze"_s);

    EXPECT_TRUE(fixture_.errors.shown().empty());
    EXPECT_EQ(server.requests(), (QStringList{u"/feed/neue/hund"_s, u"/feed/neue/napf"_s, u"/feed/neue/katze"_s}));
    EXPECT_EQ(column(1), (QStringList{u"Titel"_s, u"Wie alt werden Hunde?"_s, u"Warum bellt er?"_s,
                                      u"Wer hat den Napf?"_s, u"Wie alt werden Hunde?"_s, u"Warum bellt er?"_s}));
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b gutefrage.net fertig gestellt ... "_s);
}

TEST_P(HarvestTest, AFeedErrorEndsTheProgressRunToo)
{
    RecordingWorkProgress progress;
    form().setWorkProgress(progress);
    harvest(u"hund\r\nkaputt\r\nkatze"_s);

    EXPECT_EQ(fixture_.errors.shown().size(), 1u);
    // The steps are hund and kaputt. The error ends the run within the second, so katze is never
    // announced, and the progress must not be left running.
    EXPECT_EQ(progress.steps().size(), 2u);
    EXPECT_FALSE(progress.running());
}

TEST_P(HarvestTest, CitiesReplaceTheKeywordsAndAreHarvested)
{
    // The file holds single-byte text in which F6 is ö, not UTF-8. In both names the letter l
    // follows the escape and ends it; a hex digit there would be taken as part of the escape.
    fixture_.folder.write(u"staedte.txt"_s, "Bad T\xF6lz\r\nhund\r\nK\xF6ln\r\nkatze\r\n");
    form().Run(&TForm1::Button6Click);

    EXPECT_EQ(form().Memo1.text(), u"Bad Tölz\r\nhund\r\nKöln\r\nkatze\r\n"_s);
    // Bad Tölz and Köln stay in the keyword box but are skipped by the same filter as typed
    // keywords, so only two feeds are asked for.
    EXPECT_EQ(server.requests(), (QStringList{u"/feed/neue/hund"_s, u"/feed/neue/katze"_s}));
    EXPECT_EQ(form().StringGrid1.rowCount(), 5);
}

TEST_P(HarvestTest, RefusingTheShippedCitiesStopsBeforeTheHarvest)
{
    form().Memo1.setText(u"hund"_s);
    // No staedte.txt was written this time, so the click has to ask first, and exactly one
    // question is expected.
    form().Run(&TForm1::Button6Click);

    EXPECT_EQ(fixture_.questions.takeAsked().size(), 1u);
    EXPECT_TRUE(fixture_.errors.shown().empty());
    EXPECT_EQ(form().Memo1.text(), u"hund"_s);
    EXPECT_TRUE(server.requests().isEmpty());
    // These five rows are not harvested ones but the count the grid had before. A harvest that
    // finds nothing would have left 1.
    EXPECT_EQ(form().StringGrid1.rowCount(), 5);
}

// Runs each TEST_P above once over HTTPS and once over HTTP. The lambda's result becomes the end
// of the test name, where googletest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Schemes, HarvestTest,
                         ::testing::Values(LocalFeedServer::Scheme::Https, LocalFeedServer::Scheme::Http),
                         [](const auto& testInfo) {
                             return testInfo.param == LocalFeedServer::Scheme::Https ? "https" : "http";
                         });

TEST(QuestionHarvestOffline, StopsAfterTheFirstThreeFeedsFoundNoWayToTheSite)
{
    Settings settings;
    // Nothing listens on this port, so each connection fails at once without an HTTP status. That
    // is what sets this case apart from the 404 answers above.
    settings.questionFeedHost = { u"127.0.0.1"_s, FakeHttpServer::ClosedPort() };
    settings.questionFeedScheme = u"http"_s;
    FormFixture f(settings);
    f.start().Check(f.form().gutefrage);
    RecordingWorkProgress progress;
    f.form().setWorkProgress(progress);
    f.form().Memo1.setText(u"hund\r\nkatze\r\nmaus\r\npferd\r\nesel\r\nkaffee maschine"_s);

    f.form().Run(&TForm1::Button5Click);

    // Five of the six keywords would ask for a feed, but the harvest gives up after the third.
    // "kaffee maschine" is never reached, so the single box does not list it as skipped.
    EXPECT_EQ(progress.steps().size(), 3u);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text, u"Keine Verbindung zu 127.0.0.1. Bitte die Internetverbindung prüfen."_s);
}

} // namespace
} // namespace tarnel::test
