// Feeds that a server compressed although nobody asked: unpacked before they are read,
// in the download, the question harvest and the feed window's own refresh; or failed
// with a German reason and the file left as it was. The request is the same as ever,
// its Host header with the port the URL names.

#include "FeedReaderFixture.h"
#include "net/FetchFailure.h"
#include "net/UrlDownload.h"
#include "support/Compressed.h"
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;
using Reply = FakeHttpServer::Reply;

const QByteArray feed = DataFileBytes(u"feeds/two-items.xml"_s);

// The feed download's request, byte for byte: libcurl's own, whose Host header names a
// port that is not the scheme's.
QByteArray FeedRequest(const FakeHttpServer& server, const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
        + "\r\nUser-Agent: Mozilla/5.0 (compatible; Tarnel/0.2b)\r\nAccept: */*\r\n\r\n";
}

QString Url(const FakeHttpServer& server, const QString& path)
{
    return u"http://127.0.0.1:"_s + QString::number(server.port()) + path;
}

struct UnpackCase {
    const char* name;
    QByteArray answer;
};

class UnpackedFeed : public testing::TestWithParam<UnpackCase> { };

TEST_P(UnpackedFeed, IsStoredUnpackedAndTheRequestStaysAsItWas)
{
    FakeHttpServer server;
    server.push({ GetParam().answer });
    TestFolder folder;
    folder.write(u"ziel.xml"_s, "alter Inhalt");

    ASSERT_TRUE(DownloadUrlToFile(Url(server, u"/feed/neue/hund"_s), folder.file(u"ziel.xml"_s), DownloadOptions {}));
    EXPECT_EQ(folder.read(u"ziel.xml"_s), feed);
    EXPECT_EQ(server.requests(), QList<QByteArray> { FeedRequest(server, "/feed/neue/hund") });
}

INSTANTIATE_TEST_SUITE_P(Codings, UnpackedFeed,
    testing::Values(UnpackCase { "Gzip", CodedAnswer("gzip", Gzip(feed), "application/rss+xml") },
        UnpackCase { "XGzip", CodedAnswer("x-gzip", Gzip(feed), "application/rss+xml") },
        UnpackCase { "DeflateInZlibsFrame", CodedAnswer("deflate", ZlibDeflate(feed), "application/rss+xml") },
        UnpackCase { "DeflateRaw", CodedAnswer("deflate", RawDeflate(feed), "application/rss+xml") },
        UnpackCase { "GzipInChunks", ChunkedCodedAnswer("gzip", Gzip(feed), 7) },
        UnpackCase { "Identity", CodedAnswer("identity", feed, "application/rss+xml") }),
    [](const testing::TestParamInfo<UnpackCase>& param) { return param.param.name; });

struct FailCase {
    const char* name;
    QByteArray answer;
    QString reason;
};

class FailingFeed : public testing::TestWithParam<FailCase> { };

TEST_P(FailingFeed, FailsAndLeavesTheFileAsItWas)
{
    FakeHttpServer server;
    server.push({ GetParam().answer });
    TestFolder folder;
    folder.write(u"ziel.xml"_s, "alter Inhalt");
    DownloadOptions options;
    options.maxBodyBytes = feed.size();

    FetchFailure failure;
    EXPECT_FALSE(DownloadUrlToFile(Url(server, u"/feed/neue/hund"_s), folder.file(u"ziel.xml"_s), options, &failure));
    EXPECT_EQ(FailureReasonText(failure), GetParam().reason);
    EXPECT_EQ(folder.read(u"ziel.xml"_s), "alter Inhalt");
}

INSTANTIATE_TEST_SUITE_P(Codings, FailingFeed,
    testing::Values(
        FailCase { "Brotli", CodedAnswer("br", "\x1b\x1f"), u"Antwort von 127.0.0.1 mit unbekannter Kompression"_s },
        FailCase { "BrokenGzip", CodedAnswer("gzip", Gzip(feed).replace(12, 4, "XXXX")),
            u"Komprimierte Antwort von 127.0.0.1 fehlerhaft"_s },
        // The whole body came, but its stream had not ended.
        FailCase { "CutGzipStream", CodedAnswer("gzip", Gzip(feed).chopped(8)),
            u"Komprimierte Antwort von 127.0.0.1 fehlerhaft"_s },
        FailCase {
            "PlainFeedCalledGzip", CodedAnswer("gzip", feed), u"Komprimierte Antwort von 127.0.0.1 fehlerhaft"_s },
        // Unpacked one byte over the limit, as an uncompressed body one byte over.
        FailCase { "OverTheLimitOnceUnpacked", CodedAnswer("gzip", Gzip(QByteArray(feed + ' '))),
            u"Antwort von 127.0.0.1 zu groß"_s }),
    [](const testing::TestParamInfo<FailCase>& param) { return param.param.name; });

TEST(CompressedFeed, ABombFailsAtTheProgramsLimit)
{
    FakeHttpServer server;
    server.push({ CodedAnswer("gzip", Gzip(QByteArray(DownloadOptions {}.maxBodyBytes + 1, '<'))) });
    TestFolder folder;
    FetchFailure failure;
    EXPECT_FALSE(
        DownloadUrlToFile(Url(server, u"/feed/neue/hund"_s), folder.file(u"ziel.xml"_s), DownloadOptions {}, &failure));
    EXPECT_EQ(failure.kind, FetchFailure::Kind::TooLarge);
    EXPECT_FALSE(folder.exists(u"ziel.xml"_s));
}

// The harvest reads the unpacked feeds, counts one that does not unpack as a feed not
// loaded and goes on; every request names the feed host's port in its Host header.
TEST(CompressedFeed, TheHarvestReadsUnpackedFeedsAndGoesOnPastBrokenOnes)
{
    FakeHttpServer server;
    server.setHandler([](const QByteArray& request) -> Reply {
        if (request.startsWith("GET /feed/neue/hund "))
            return { CodedAnswer("gzip", Gzip(feed), "application/rss+xml") };
        if (request.startsWith("GET /feed/neue/katze "))
            return { CodedAnswer("deflate", RawDeflate(feed), "application/rss+xml") };
        return { CodedAnswer("gzip", "kein gzip") };
    });
    Settings settings;
    settings.questionFeedHost = { u"127.0.0.1"_s, server.port() };
    settings.questionFeedScheme = u"http"_s;
    FormFixture fixture(settings);
    TForm1& form = fixture.start();
    form.Check(form.gutefrage);
    form.Memo1.setText(u"hund\r\nkaputt\r\nkatze"_s);

    form.Run(&TForm1::Button5Click);

    EXPECT_EQ(form.StringGrid1.rowCount(), 5);
    EXPECT_EQ(form.StringGrid1.cell(1, 3), u"Wie alt werden Hunde?"_s);
    ASSERT_EQ(fixture.errors.shown().size(), 1u);
    EXPECT_EQ(fixture.errors.shown()[0].text,
        u"1 von 3 Feeds konnte nicht geladen werden (Komprimierte Antwort von 127.0.0.1 fehlerhaft)."_s);
    EXPECT_EQ(server.requests(),
        (QList<QByteArray> { FeedRequest(server, "/feed/neue/hund"), FeedRequest(server, "/feed/neue/kaputt"),
            FeedRequest(server, "/feed/neue/katze") }));
}

TEST(CompressedFeed, TheFeedWindowsRefreshUnpacksToo)
{
    FakeHttpServer server;
    server.push({ CodedAnswer("gzip", Gzip(feed), "application/rss+xml") });
    server.push({ CodedAnswer("br", "\x1b\x1f", "application/rss+xml") });
    FeedReaderFixture f;
    f.reader.Edit1.setText(Url(server, u"/feed/neue/hund"_s));

    f.reader.btnRefreshClick();
    EXPECT_EQ(f.listViewRows().size(), 2u);
    EXPECT_EQ(f.workList.text(), u"Wie alt werden Hunde?\r\nWarum bellt er?\r\n"_s);

    try {
        f.reader.btnRefreshClick();
        ADD_FAILURE() << "a feed that cannot be unpacked must be said";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.message(),
            u"Der Feed konnte nicht geladen werden (Antwort von 127.0.0.1 mit unbekannter Kompression)."_s);
    }
    EXPECT_TRUE(f.reader.lv.items().empty());
    EXPECT_EQ(f.grid.rowCount(), 3);
}

} // namespace
} // namespace tarnel::test
