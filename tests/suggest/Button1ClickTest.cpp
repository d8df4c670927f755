/*
 * Clicks Button1 on a real main window and follows the result all the way: a test queues replies
 * or sets a handler on the loopback server, harvest() fills Memo1 and runs the handler, and the
 * checks look at the request lines received, Memo4, the caption's count, the saved file below
 * projekte and the recorded error boxes. Replies must be in place before harvest(), since the
 * results are checked as soon as it returns. Several tests put in a failure, such as a bad status,
 * a redirect or a removed folder, and pin down what the harvest still delivers.
 */
#include "lists/TextBoxList.h"
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The main window on a fresh folder, both suggestion services on one loopback server.
class Button1ClickTest : public testing::Test {
protected:
    // Both services get the same address, so a test tells them apart by the path in the request
    // line. The settings are filled in before start().
    Button1ClickTest()
    {
        f.settings.googleSuggestHost = server.address();
        f.settings.bingSuggestHost = server.address();
        f.settings.timeoutOverrideMs = 2000;
        f.start();
    }

    TForm1& form() { return f.form(); }

    void harvest(const QString& keywords)
    {
        form().Memo1.setText(keywords);
        form().Run(&TForm1::Button1Click);
    }

    // Cuts the i-th request at its first line break. If fewer requests came, value() gives an
    // empty array, so the comparison fails instead of reading past the end of the list.
    QByteArray requestLine(int i) const
    {
        const QByteArray request = server.requests().value(i);
        return request.left(request.indexOf("\r\n"));
    }

    bool pagesSwitched()
    {
        return form().PageControl1.activePage() == &form().TabSheet2
            && form().PageControl2.activePage() == &form().Suchvorschläge;
    }

    // Declared before the fixture: members are built in this order and destroyed in reverse, so
    // the constructor can read the server's address and the server outlives the form.
    FakeHttpServer server;
    FormFixture f;
};

TEST_F(Button1ClickTest, BingWorkedExample)
{
    form().Check(form().Bing);
    server.push(FakeHttpServer::Ok(
        R"(["kaffee maschine",["kaffee maschine","kaffee maschine test","kaffee maschine k\u00fcche"]])",
        "application/json; charset=utf-8"));

    harvest(u"kaffee maschine"_s);

    EXPECT_EQ(requestLine(0), "GET /osjson.aspx?query=kaffee+maschine HTTP/1.1");
    EXPECT_EQ(form().Memo4.text(), u"kaffee maschine\r\nkaffee maschine test\r\nkaffee maschine küche\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b 3 gefunden"_s);
    // The file holds ü as the single byte FC, not as UTF-8. The literal is split after it because
    // the c of "che" is a hex digit too and would be read as part of the escape.
    EXPECT_EQ(f.folder.read(u"projekte/vorschlaege_bing_Projekte.txt"_s),
              "kaffee maschine\r\nkaffee maschine test\r\nkaffee maschine k\xFC" "che\r\n");
    EXPECT_TRUE(pagesSwitched());
    EXPECT_EQ(form().Memo2.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_EQ(form().Memo4.scrollBars(), TextBoxModel::ScrollBars::Both);
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST_F(Button1ClickTest, GoogleWorkedExample)
{
    server.push(FakeHttpServer::Ok(R"(<?xml version="1.0"?><results><entry><suggestion data="kaffee"/></entry>)"
                                   R"(<entry><suggestion data="kaffee &amp; kuchen"/></entry></results>)",
                                   "text/xml; charset=ISO-8859-1"));

    harvest(u"kaffee"_s);

    EXPECT_EQ(requestLine(0), "GET /complete/search?output=toolbar&q=kaffee HTTP/1.1");
    EXPECT_EQ(Lines(form().Memo2).Count(), 18);
    // The entity from the XML attribute is not decoded: &amp; appears in Memo4, and below in the
    // file, just as the service sent it.
    EXPECT_EQ(form().Memo4.text(), u"kaffee\r\nkaffee &amp; kuchen\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b 2 gefunden"_s);
    EXPECT_EQ(f.folder.read(u"projekte/vorschlaege_google_Projekte.txt"_s), "kaffee\r\nkaffee &amp; kuchen\r\n");
    EXPECT_TRUE(pagesSwitched());
}

TEST_F(Button1ClickTest, FailingKeywordsAmongGoodOnesCostOnlyTheirOwnSuggestions)
{
    server.setHandler([](const QByteArray& request) {
        // Takes what stands between "q=" and the next space: "GET
        // /complete/search?output=toolbar&q=eins HTTP/1.1" gives "eins".
        const QByteArray query = request.mid(request.indexOf("q=") + 2).split(' ').first();
        if (query == "fehlt")
            return FakeHttpServer::Status("404 Not Found");
        if (query == "umgeleitet") {
            // A redirect counts as a failed request. Together with the 404 it makes the 2 of 5 in
            // the message, and neither keyword adds a line to Memo4.
            FakeHttpServer::Reply reply = FakeHttpServer::Status("302 Found", "Location: http://127.0.0.1/x\r\n");
            reply.then = FakeHttpServer::Then::Close;
            return reply;
        }
        return FakeHttpServer::Ok("<r><suggestion data=\"" + query + " tipp\"/></r>");
    });

    harvest(u"eins\r\nfehlt\r\nzwei\r\numgeleitet\r\ndrei"_s);

    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_EQ(form().Memo4.text(), u"eins tipp\r\nzwei tipp\r\ndrei tipp\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b 3 gefunden"_s);
    EXPECT_EQ(f.folder.read(u"projekte/vorschlaege_google_Projekte.txt"_s), "eins tipp\r\nzwei tipp\r\ndrei tipp\r\n");
    EXPECT_TRUE(pagesSwitched());
    // Once all is done, one box says what failed; of two reasons met once each, the first.
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text, u"2 von 5 Anfragen sind fehlgeschlagen (HTTP 404)."_s);
}

TEST_F(Button1ClickTest, UmlautAndAmpersandStayInsideTheQuery)
{
    server.setHandler([](const QByteArray&) { return FakeHttpServer::Ok(""); });

    harvest(u"küche\r\na&b\r\n"_s);

    // The ü goes out as its two UTF-8 bytes C3 BC. The & of the second keyword must become %26, or
    // the server would see q=a followed by a parameter b.
    EXPECT_EQ(requestLine(0), "GET /complete/search?output=toolbar&q=k%C3%BCche HTTP/1.1");
    EXPECT_EQ(requestLine(1), "GET /complete/search?output=toolbar&q=a%26b HTTP/1.1");
}

TEST_F(Button1ClickTest, QuestionSiteCheckedOnlySwitchesThePages)
{
    form().Check(form().gutefrage);
    // Marker texts: they are still there afterwards only if the click neither cleared nor filled
    // the two memos.
    form().Memo4.setText(u"bleibt"_s);
    form().Memo2.setText(u"auch"_s);

    harvest(u"kaffee"_s);

    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(form().Memo4.text(), u"bleibt"_s);
    EXPECT_EQ(form().Memo2.text(), u"auch"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b"_s);
    EXPECT_FALSE(f.folder.exists(u"projekte/vorschlaege_google_Projekte.txt"_s));
    EXPECT_TRUE(pagesSwitched());
}

TEST_F(Button1ClickTest, EmptyKeywordListAndEmptyProjectNameWriteAnEmptyFile)
{
    form().Projekte.setEditText(QString());

    harvest(QString());

    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b 0 gefunden"_s);
    EXPECT_TRUE(form().Memo2.text().isEmpty());
    // The project name forms the end of the file name, so an empty one leaves nothing between the
    // last underscore and .txt.
    EXPECT_EQ(f.folder.read(u"projekte/vorschlaege_google_.txt"_s), QByteArray());
    EXPECT_TRUE(pagesSwitched());
}

// An empty keyword list sends nothing and keeps the suggestions of an earlier harvest.
TEST_F(Button1ClickTest, EmptyKeywordListKeepsAnEarlierSuggestionFile)
{
    f.folder.write(u"projekte/vorschlaege_google_Projekte.txt"_s, "kaffee maschine\r\n");

    harvest(QString());

    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(f.folder.read(u"projekte/vorschlaege_google_Projekte.txt"_s), "kaffee maschine\r\n");
    // An empty list is told in the status bar only; no error box appears.
    EXPECT_EQ(form().StatusBar1.text(), u"Die Keyword-Liste ist leer."_s);
    EXPECT_TRUE(f.errors.shown().empty());
}

// One box tells both: the file that could not be saved and the requests that failed.
TEST_F(Button1ClickTest, AnUnsavableFileAndFailedRequestsAreToldTogether)
{
    ASSERT_TRUE(QDir(f.folder.file(u"projekte"_s)).removeRecursively());
    // Replies are queued in keyword order: kaffee gets the suggestion, tee the 503.
    server.push(FakeHttpServer::Ok(R"(<r><suggestion data="kaffee"/></r>)"));
    server.push(FakeHttpServer::Status("503 Service Unavailable"));

    harvest(u"kaffee\r\ntee"_s);

    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString text = f.errors.shown()[0].text;
    const QString file = u"Datei \""_s + f.folder.file(u"projekte/vorschlaege_google_Projekte.txt"_s)
        + u"\" kann nicht erstellt werden. Die Datei oder der Ordner wurde nicht gefunden. "_s;
    // The sentence about the file comes first, then the count of failed requests. Only the
    // beginning is compared, so the reason in brackets is left open.
    EXPECT_TRUE(text.startsWith(file + u"1 von 2 Anfragen ist fehlgeschlagen"_s)) << text.toStdString();
    EXPECT_EQ(form().Memo4.text(), u"kaffee\r\n"_s);
}

TEST_F(Button1ClickTest, UnwritableProjectsFolderShowsTheErrorAndKeepsTheResult)
{
    ASSERT_TRUE(QDir(f.folder.file(u"projekte"_s)).removeRecursively());
    server.push(FakeHttpServer::Ok(R"(<r><suggestion data="kaffee"/></r>)"));

    harvest(u"kaffee"_s);

    ASSERT_EQ(f.errors.shown().size(), 1u);
    const QString expected =
        u"Datei \""_s + f.folder.file(u"projekte/vorschlaege_google_Projekte.txt"_s) + u"\" kann nicht erstellt werden."_s;
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(expected)) << f.errors.shown()[0].text.toStdString();
    EXPECT_EQ(form().Memo4.text(), u"kaffee\r\n"_s);
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b 1 gefunden"_s);
    // After a failed save TabSheet1 is the active page, although Memo4 and the caption already
    // hold the result.
    EXPECT_EQ(form().PageControl1.activePage(), &form().TabSheet1);
}

TEST_F(Button1ClickTest, ParallelRequestsGiveTheFileCaptionAndMessageOfOneAtATime)
{
    // Later keywords answer sooner, so that the answers arrive out of order; "c" fails.
    server.setHandler([](const QByteArray& request) {
        // The search for a space starts behind the four characters of "GET ", so it finds the one
        // after the target. What follows the last = is then the keyword.
        const QByteArray line = request.left(request.indexOf(' ', 4));
        const QByteArray keyword = line.mid(line.lastIndexOf('=') + 1);
        if (keyword == "c")
            return FakeHttpServer::Status("502 Bad Gateway");
        FakeHttpServer::Reply reply = FakeHttpServer::Ok(R"(<?xml version="1.0"?><results><entry><suggestion data=")"
                + keyword + R"("/></entry><entry><suggestion data="kaffee"/></entry></results>)",
            "text/xml; charset=ISO-8859-1");
        // The delay falls by 10 ms a letter: a waits 60 ms, b 50, d 30 and f 10. With several
        // requests under way, a later keyword can thus overtake an earlier one.
        reply.delayMs = 60 - 10 * (keyword.at(0) - 'a');
        return reply;
    });
    const QString keywords = u"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"_s;
    const QString file = u"projekte/vorschlaege_google_Projekte.txt"_s;

    harvest(keywords);
    const QByteArray sequentialFile = f.folder.read(file);
    const QString sequentialCaption = form().Form1.caption();
    const auto sequentialErrors = f.errors.takeShown();
    // Every good answer brings its keyword and "kaffee". The repeated "kaffee" is kept only where
    // it first came, behind a, and c adds nothing because it failed. The parallel run has to
    // reproduce this order whatever order the answers arrive in.
    ASSERT_EQ(sequentialFile, "a\r\nkaffee\r\nb\r\nd\r\ne\r\nf\r\n");
    ASSERT_EQ(sequentialErrors.size(), 1U);

    UserSettings parallel = form().userSettings();
    // Four of the six keywords may now be asked at once. The rest of the settings stay as they
    // were, so a difference between the two runs can only come from the parallel requests.
    parallel.parallelRequests = 4;
    form().StoreUserSettings(parallel);
    harvest(keywords);
    EXPECT_EQ(f.folder.read(file), sequentialFile);
    EXPECT_EQ(form().Form1.caption(), sequentialCaption);
    const auto parallelErrors = f.errors.takeShown();
    ASSERT_EQ(parallelErrors.size(), 1U);
    EXPECT_EQ(parallelErrors[0].text, sequentialErrors[0].text);
}

} // namespace
} // namespace tarnel::test
