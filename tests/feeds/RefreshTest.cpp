// The refresh of the feed window: download, reading and the clean-up on every path.

#include "FeedReaderFixture.h"
#include "net/FetchFailure.h"
#include "platform/AppError.h"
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

class RefreshTest : public ::testing::Test {
protected:
    RefreshTest() { f.settings.extraCaFile = server.caFile(); }

    // The path needs its leading slash here, while serve() takes it without one. The click handler
    // is called directly, so its exceptions reach the test, which the failure tests below depend
    // on.
    void refresh(const QString& path)
    {
        f.reader.Edit1.setText(server.baseUrl() + path);
        f.reader.btnRefreshClick();
    }
    bool temporaryFileExists() const { return f.folder.exists(u"temp.adpheadlines.xml"_s); }

    LocalFeedServer server;
    FeedReaderFixture f;
};

TEST_F(RefreshTest, ReadsTheFeedAndCleansUp)
{
    server.serve(u"feed/neue/hund"_s, fixture(u"two-items.xml"_s));
    refresh(u"/feed/neue/hund"_s);

    EXPECT_EQ(f.gridRows().size(), 2u);
    EXPECT_EQ(f.listViewRows(), f.gridRows());
    // Unlike the main window's finished harvest, a refresh puts the titles alone into the work
    // list, without the heading.
    EXPECT_EQ(f.workList.text(), u"Wie alt werden Hunde?\r\nWarum bellt er?\r\n"_s);
    EXPECT_FALSE(temporaryFileExists());
    EXPECT_FALSE(f.cursor.busy());
    EXPECT_EQ(server.requests(), QStringList{u"/feed/neue/hund"_s});
}

TEST_F(RefreshTest, TwoRefreshesOfOneFeedAppendItTwiceNumberedOn)
{
    server.serve(u"feed/neue/hund"_s, fixture(u"two-items.xml"_s));
    refresh(u"/feed/neue/hund"_s);
    refresh(u"/feed/neue/hund"_s);

    // The heading and twice two questions. Row 3 is the first question again, so a repeated feed
    // is appended and numbered on rather than merged.
    ASSERT_EQ(f.grid.rowCount(), 5);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(f.grid.cell(0, r), QString::number(r));
    EXPECT_EQ(f.grid.cell(1, 3), f.grid.cell(1, 1));
    // The list view shows the last feed only.
    EXPECT_EQ(f.reader.lv.items().size(), 2u);
}

TEST_F(RefreshTest, FailedDownloadAddsNothingAndEmptiesTheListView)
{
    // One good refresh first, so that there are grid rows to keep and list view entries to clear
    // when the next one fails.
    server.serve(u"feed/neue/hund"_s, fixture(u"two-items.xml"_s));
    refresh(u"/feed/neue/hund"_s);
    // A file left over from an interrupted run is not taken for the feed.
    f.folder.write(u"temp.adpheadlines.xml"_s, fixture(u"two-items.xml"_s));

    try {
        refresh(u"/status/404"_s);
        // Reached only when refresh() returns normally, so a failure that is swallowed fails the
        // test instead of passing unnoticed.
        ADD_FAILURE() << "a failed download must be said";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.message(), u"Der Feed konnte nicht geladen werden (HTTP 404)."_s);
    }

    // The heading and the two rows of the first refresh. Had the leftover file been read as the
    // feed, its two items would make this 5. The failed refresh removes that file as well.
    EXPECT_EQ(f.grid.rowCount(), 3);
    EXPECT_TRUE(f.reader.lv.items().empty());
    EXPECT_EQ(f.workList.lineCount(), 2);
    EXPECT_FALSE(temporaryFileExists());
    EXPECT_FALSE(f.cursor.busy());
}

TEST_F(RefreshTest, ParseErrorPassesToTheCallerAfterTheCleanUp)
{
    server.serve(u"feed/neue/kaputt"_s, fixture(u"broken.xml"_s));
    EXPECT_THROW(refresh(u"/feed/neue/kaputt"_s), AppError);
    // Only the heading is left: the broken document adds no row, not even a partial one.
    EXPECT_EQ(f.grid.rowCount(), 1);
    EXPECT_FALSE(temporaryFileExists());
    EXPECT_FALSE(f.cursor.busy());
}

TEST_F(RefreshTest, AnErrorPageIsAFailedDownloadNotAParseError)
{
    try {
        refresh(u"/status/500"_s);
        ADD_FAILURE() << "a failed download must be said";
    } catch (const FetchError& error) {
        // The kind and the status are checked apart from the message, since an error page has a
        // body that could otherwise be handed to the parser and end as a parse error.
        EXPECT_EQ(error.failure().kind, FetchFailure::Kind::HttpStatus);
        EXPECT_EQ(error.failure().status, 500);
    }
    EXPECT_EQ(f.grid.rowCount(), 1);
}

TEST_F(RefreshTest, ExternalEntityDoesNotRevealTheProgramFolder)
{
    // The feed lands beside secret.txt, which its entity names relative to itself.
    f.folder.write(u"secret.txt"_s, "GEHEIM");
    server.serve(u"feed/neue/xxe"_s, fixture(u"external-entity.xml"_s));
    refresh(u"/feed/neue/xxe"_s);

    ASSERT_EQ(f.grid.rowCount(), 2);
    // Looks through all four columns, because the entity's content would be a leak in whichever
    // cell it turned up.
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(f.grid.cell(c, 1).contains(u"GEHEIM"_s)) << c;
    // There are two spaces between the words: the entity that stood there has come out as nothing,
    // while the text around it is kept.
    EXPECT_EQ(f.grid.cell(1, 1), u"Vorher  nachher"_s);
    EXPECT_EQ(f.grid.cell(3, 1), QString());
}

} // namespace
} // namespace tarnel::test
