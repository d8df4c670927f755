// "Abbrechen" while a feed download of the question harvest waits on the network.

#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"
#include "support/TestWorkProgress.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

TEST(HarvestCancel, EndsTheWaitingDownloadAtOnceAndFinishesTheHarvest)
{
    FakeHttpServer server;
    FakeHttpServer::Reply late
        = FakeHttpServer::Ok("<rss><channel><item><title>zu spät</title></item></channel></rss>");
    late.delayMs = 5000;
    server.push(late);
    FormFixture f;
    f.settings.questionFeedHost = server.address();
    f.settings.questionFeedScheme = u"http"_s;
    TForm1& form = f.start();
    form.Check(form.gutefrage);
    CancelWhileWaiting progress(0);
    form.setWorkProgress(progress);
    form.Memo1.setText(u"hund\r\nkatze\r\n"_s);

    QElapsedTimer clock;
    clock.start();
    form.Run(&TForm1::Button5Click);

    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(progress.steps, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(progress.ended, 1);
    // The cancelled download counts as a failed one: no rows, and the harvest ends as usual.
    EXPECT_EQ(form.StringGrid1.rowCount(), 1);
    EXPECT_EQ(form.Memo2.text(), u"Titel\r\n"_s);
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b gutefrage.net fertig gestellt ... "_s);
    EXPECT_FALSE(form.ScreenCursor.busy());
    EXPECT_FALSE(f.folder.exists(u"temp.adpheadlines.xml"_s));
    EXPECT_TRUE(f.errors.shown().empty());
}

} // namespace
} // namespace tarnel::test
