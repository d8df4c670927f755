// The suggestion harvest's progress: its steps, a cancel between keywords and a cancel
// while a request waits. Whatever was gathered before the cancel is finished and saved.

#include "lists/TextBoxList.h"
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"
#include "support/TestWorkProgress.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The keyword of a Google request line "GET /complete/search?output=toolbar&q=KW HTTP/1.1".
QByteArray keywordOf(const QByteArray& request)
{
    const QByteArray target = request.split(' ').value(1);
    return target.mid(target.indexOf("&q=") + 3);
}

// Every keyword gets its own suggestion and one that all keywords share.
FakeHttpServer::Reply answerFor(const QByteArray& request)
{
    const QByteArray keyword = keywordOf(request);
    return FakeHttpServer::Ok(R"(<?xml version="1.0"?><results><entry><suggestion data=")" + keyword
            + R"( eins"/></entry><entry><suggestion data="gemeinsam"/></entry></results>)",
        "text/xml; charset=ISO-8859-1");
}

class HarvestProgressTest : public testing::Test {
protected:
    HarvestProgressTest()
    {
        server.setHandler(answerFor);
        f.settings.googleSuggestHost = server.address();
        f.settings.timeoutOverrideMs = 10'000;
        f.start();
        form().Projekte.setEditText(u"kaffee"_s);
        form().Memo1.setText(u"a\r\nb\r\nc\r\nd\r\n"_s);
    }

    TForm1& form() { return f.form(); }
    QByteArray savedFile() { return f.folder.read(u"projekte/vorschlaege_google_kaffee.txt"_s); }
    bool pagesSwitched()
    {
        return form().PageControl1.activePage() == &form().TabSheet2
            && form().PageControl2.activePage() == &form().Suchvorschläge;
    }

    FakeHttpServer server;
    FormFixture f;
};

struct CancelCase {
    int cancelAfter;
    int requests;
    QString suggestions;
    QString caption;
    QString box; // what the box after the harvest says; empty: no box
};

// Each case runs one request at a time and with four at once: a cancel keeps the same.
class CancelBetweenKeywords : public HarvestProgressTest,
                              public testing::WithParamInterface<std::tuple<CancelCase, int>> { };

TEST_P(CancelBetweenKeywords, FinishesWithTheFirstKeywordsOnly)
{
    const auto& [c, parallel] = GetParam();
    UserSettings settings = form().userSettings();
    settings.parallelRequests = parallel;
    form().StoreUserSettings(settings);
    RecordingWorkProgress progress;
    progress.setCancelAfter(c.cancelAfter);
    form().setWorkProgress(progress);

    form().Run(&TForm1::Button1Click);

    EXPECT_EQ(server.requests().size(), c.requests);
    // Duplicate removal, caption, save and page switch ran on what was gathered.
    EXPECT_EQ(form().Memo4.text(), c.suggestions);
    EXPECT_EQ(QString::fromLatin1(savedFile()), c.suggestions);
    EXPECT_EQ(form().Form1.caption(), c.caption);
    EXPECT_TRUE(pagesSwitched());
    EXPECT_EQ(progress.total(), 4);
    EXPECT_EQ(progress.cancelled(), c.cancelAfter < 4);
    std::vector<QString> boxes;
    for (const RecordingErrorBox::Shown& box : f.errors.shown())
        boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.box.isEmpty() ? std::vector<QString> {} : std::vector<QString> { c.box });
}

INSTANTIATE_TEST_SUITE_P(Counts, CancelBetweenKeywords,
    testing::Combine(
        testing::Values(CancelCase { 0, 0, u""_s, u"Tarnel 0.2b 0 gefunden"_s, u"Abgebrochen nach 0 von 4 Keywords."_s },
            CancelCase { 1, 1, u"a eins\r\ngemeinsam\r\n"_s, u"Tarnel 0.2b 2 gefunden"_s,
                u"Abgebrochen nach 1 von 4 Keywords."_s },
            CancelCase { 2, 2, u"a eins\r\ngemeinsam\r\nb eins\r\n"_s, u"Tarnel 0.2b 3 gefunden"_s,
                u"Abgebrochen nach 2 von 4 Keywords."_s },
            CancelCase {
                4, 4, u"a eins\r\ngemeinsam\r\nb eins\r\nc eins\r\nd eins\r\n"_s, u"Tarnel 0.2b 5 gefunden"_s, {} }),
        testing::Values(1, 4)));

TEST_F(HarvestProgressTest, StepsReportEachKeywordWithTheLinesFoundBeforeIt)
{
    RecordingWorkProgress progress;
    form().setWorkProgress(progress);

    form().Run(&TForm1::Button1Click);

    ASSERT_EQ(progress.steps().size(), 4u);
    const QStringList keywords { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(progress.steps()[i].index, i);
        EXPECT_EQ(progress.steps()[i].keyword, keywords[i]);
        // Two lines per answer; the shared one is removed only at the end.
        EXPECT_EQ(progress.steps()[i].found, 2 * i);
    }
    EXPECT_FALSE(progress.cancelled());
}

TEST_F(HarvestProgressTest, CancelDuringALateAnswerEndsItAtOnceAndKeepsWhatCameBefore)
{
    server.setHandler([](const QByteArray& request) {
        FakeHttpServer::Reply reply = answerFor(request);
        if (keywordOf(request) == "b")
            reply.delayMs = 5000;
        return reply;
    });
    CancelWhileWaiting progress(1);
    form().setWorkProgress(progress);

    QElapsedTimer clock;
    clock.start();
    form().Run(&TForm1::Button1Click);

    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_GE(progress.keepAlives, 1);
    // The step for "c" is refused, so "c" and "d" are never asked for.
    EXPECT_EQ(progress.steps, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(form().Memo4.text(), u"a eins\r\ngemeinsam\r\n"_s);
    EXPECT_EQ(savedFile(), "a eins\r\ngemeinsam\r\n");
    EXPECT_EQ(form().Form1.caption(), u"Tarnel 0.2b 2 gefunden"_s);
    EXPECT_TRUE(pagesSwitched());
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text, u"Abgebrochen nach 1 von 4 Keywords."_s);
}

TEST_F(HarvestProgressTest, ACancelBeforeAnyAnswerKeepsTheEarlierFile)
{
    f.folder.write(u"projekte/vorschlaege_google_kaffee.txt"_s, "von letzter Woche\r\n");
    RecordingWorkProgress progress;
    progress.setCancelAfter(0);
    form().setWorkProgress(progress);

    form().Run(&TForm1::Button1Click);

    EXPECT_EQ(savedFile(), "von letzter Woche\r\n");
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text,
        u"Abgebrochen nach 0 von 4 Keywords. Die bisherige Datei vorschlaege_google_kaffee.txt wurde behalten."_s);
}

TEST_F(HarvestProgressTest, EachStepCarriesTheFailuresBeforeIt)
{
    server.setHandler([](const QByteArray& request) {
        const QByteArray keyword = keywordOf(request);
        return keyword == "b" || keyword == "c" ? FakeHttpServer::Status("503 Service Unavailable")
                                                : answerFor(request);
    });
    RecordingWorkProgress progress;
    form().setWorkProgress(progress);

    form().Run(&TForm1::Button1Click);

    ASSERT_EQ(progress.steps().size(), 4u);
    std::vector<int> failedBefore;
    for (const RecordingWorkProgress::Step& step : progress.steps())
        failedBefore.push_back(step.failed);
    EXPECT_EQ(failedBefore, (std::vector<int> { 0, 0, 1, 2 }));
    EXPECT_EQ(progress.failures(), 2);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text, u"2 von 4 Anfragen sind fehlgeschlagen (HTTP 503)."_s);
}

TEST_F(HarvestProgressTest, ACancelledHarvestCountsOnlyTheRequestsItMade)
{
    server.setHandler([](const QByteArray& request) {
        const QByteArray keyword = keywordOf(request);
        if (keyword == "a")
            return FakeHttpServer::Status("503 Service Unavailable");
        FakeHttpServer::Reply reply = answerFor(request);
        reply.delayMs = 5000;
        return reply;
    });
    // "b" waits and is cancelled: neither a failure nor a request that counts.
    CancelWhileWaiting progress(1);
    form().setWorkProgress(progress);

    form().Run(&TForm1::Button1Click);

    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(progress.failures, 1);
    ASSERT_EQ(f.errors.shown().size(), 1u);
    // The box says how far the harvest came before it tells of the failure.
    EXPECT_EQ(f.errors.shown()[0].text,
        u"Abgebrochen nach 1 von 4 Keywords. Die Anfrage ist fehlgeschlagen (HTTP 503)."_s);
}

} // namespace
} // namespace tarnel::test
