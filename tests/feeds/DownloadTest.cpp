// DownloadToFile against a local HTTPS server with a certificate made by the test.

#include "feeds/rssreader.h"
#include "net/UrlDownload.h"
#include "support/LocalFeedServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Runs real downloads over HTTPS against a server inside the test and compares both the result and
// the file on disk. Each test starts from a target file holding "alter Inhalt", so a failed
// download shows itself by leaving that text and a good one by replacing it with the served body.
// The options carry the server's certificate file; tests change single options before they
// download. Members are initialised in the order they are declared, so the folder has to stay
// ahead of the target path taken from it.
class DownloadTest : public ::testing::Test {
protected:
    DownloadTest()
    {
        server.serve(u"feed/neue/hund"_s, body);
        options.extraCaFile = server.caFile();
        folder.write(u"ziel.xml"_s, "alter Inhalt");
    }

    bool download(const QString& path) { return DownloadUrlToFile(server.baseUrl() + path, target, options); }
    // The reason a failed download gives, or "ok" when it went through.
    QString reasonOf(const QString& url, const QString& file)
    {
        FetchFailure failure;
        // The reason is read only after a failure; a success never looks at the failure object.
        return DownloadUrlToFile(url, file, options, &failure) ? u"ok"_s : FailureReasonText(failure);
    }
    QString reasonOf(const QString& path) { return reasonOf(server.baseUrl() + path, target); }
    QByteArray targetBytes() const { return folder.read(u"ziel.xml"_s); }

    LocalFeedServer server;
    TestFolder folder;
    QString target = folder.file(u"ziel.xml"_s);
    DownloadOptions options;
    // Not text in any encoding: the body must arrive byte for byte.
    const QByteArray body = QByteArray("<rss>\r\n\0\xff\xfe</rss>", 16);
};

TEST_F(DownloadTest, StoresTheBodyByteForByteReplacingTheFile)
{
    ASSERT_TRUE(download(u"/feed/neue/hund"_s));
    EXPECT_EQ(targetBytes(), body);
}

TEST_F(DownloadTest, FailedDownloadsLeaveTheFileAsItWas)
{
    // Bounds the stalled reply to 1.5 seconds; the limit of 1000 bytes below makes the 1001-byte
    // bodies exactly one byte too long.
    options.totalTimeoutMs = 1500;
    options.maxBodyBytes = 1000;
    const struct {
        QString path;
        QString reason;
    } failing[] = {
        { u"/status/404"_s, u"HTTP 404"_s },
        { u"/status/500"_s, u"HTTP 500"_s },
        // Not followed: six redirects are one too many.
        { u"/redirect/6/feed/neue/hund"_s, u"Keine gültige Antwort von 127.0.0.1"_s },
        // Only http and https are fetched, also at the end of a redirect.
        { u"/goto?file%3A%2F%2F%2Fetc%2Fhostname"_s, u"Ungültige Adresse"_s },
        { u"/stall"_s, u"Zeitüberschreitung bei 127.0.0.1"_s },
        { u"/stream/1001"_s, u"Antwort von 127.0.0.1 zu groß"_s },
        { u"/declared/1001"_s, u"Antwort von 127.0.0.1 zu groß"_s },
    };
    for (const auto& [path, reason] : failing) {
        EXPECT_EQ(reasonOf(path), reason) << path.toStdString();
        // Checked after every case, so a download that touched the file is reported under its own
        // path.
        EXPECT_EQ(targetBytes(), "alter Inhalt") << path.toStdString();
    }
}

TEST_F(DownloadTest, FollowsUpToFiveRedirects)
{
    ASSERT_TRUE(download(u"/redirect/5/feed/neue/hund"_s));
    EXPECT_EQ(targetBytes(), body);
}

TEST_F(DownloadTest, BodyUpToTheLimitArrivesWhole)
{
    // The accepted side of the boundary: 1000 bytes pass here, while 1001 fail among the failing
    // downloads.
    options.maxBodyBytes = 1000;
    ASSERT_TRUE(download(u"/stream/1000"_s));
    EXPECT_EQ(targetBytes(), QByteArray(1000, '<'));
    ASSERT_TRUE(download(u"/declared/1000"_s));
    EXPECT_EQ(targetBytes().size(), 1000);
}

TEST_F(DownloadTest, ProgramLimitRefusesABodyOverSixtyFourMebibytes)
{
    const DownloadOptions program;
    // Only the size limit is taken from the defaults. The certificate file stays set, otherwise
    // the download would fail at the connection and prove nothing about size.
    options.maxBodyBytes = program.maxBodyBytes;
    EXPECT_FALSE(download(u"/stream/"_s + QString::number(64 * 1024 * 1024 + 1)));
    EXPECT_EQ(targetBytes(), "alter Inhalt");
}

TEST_F(DownloadTest, UntrustedCertificateFails)
{
    options.extraCaFile.clear();
    EXPECT_EQ(reasonOf(u"/feed/neue/hund"_s), u"Keine sichere Verbindung zu 127.0.0.1"_s);
    // No request reached the server, so the connection was refused before the URL's path was sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DownloadTest, SettingsCarryTheExtraCertificateAndTheTimeOut)
{
    Settings settings;
    settings.extraCaFile = server.caFile();
    EXPECT_TRUE(DownloadToFile(server.baseUrl() + u"/feed/neue/hund"_s, target, settings));
    settings.timeoutOverrideMs = 500;
    EXPECT_FALSE(DownloadToFile(server.baseUrl() + u"/stall"_s, target, settings));
    settings.extraCaFile.clear();
    // Takes the 500 ms away again, so that the last failure comes from the missing certificate and
    // not from the short time.
    settings.timeoutOverrideMs = 0;
    EXPECT_FALSE(DownloadToFile(server.baseUrl() + u"/feed/neue/hund"_s, target, settings));
}

TEST_F(DownloadTest, UnreachableOrMalformedUrlsFailSilently)
{
    EXPECT_FALSE(DownloadUrlToFile(u"https://127.0.0.1:1/feed"_s, target, options));
    EXPECT_FALSE(DownloadUrlToFile(u"kein url"_s, target, options));
    EXPECT_FALSE(DownloadUrlToFile(u"file:///etc/hostname"_s, target, options));
    // The URL is the one that works elsewhere; only the missing folder "fehlt" makes this fail.
    EXPECT_FALSE(DownloadUrlToFile(server.baseUrl() + u"/feed/neue/hund"_s, folder.file(u"fehlt/ziel.xml"_s), options));
}

TEST_F(DownloadTest, FailuresBeforeAnyAnswerSayWhy)
{
    EXPECT_EQ(reasonOf(u"https://127.0.0.1:1/feed"_s, target), u"Keine Verbindung zu 127.0.0.1"_s);
    EXPECT_EQ(reasonOf(u"file:///etc/hostname"_s, target), u"Ungültige Adresse"_s);
    EXPECT_EQ(reasonOf(server.baseUrl() + u"/feed/neue/hund"_s, folder.file(u"fehlt/ziel.xml"_s)),
        u"Zieldatei nicht schreibbar"_s);
}

TEST(WireUrl, EncodesWhatCannotStandInAUrlAndNothingElse)
{
    EXPECT_EQ(WireUrl(u"https://h/feed/neue/Übung"_s), "https://h/feed/neue/%C3%9Cbung");
    // Blank and tab become %20 and %09, while the existing %41 is neither decoded to "A" nor
    // escaped again to %2541.
    EXPECT_EQ(WireUrl(u"https://h/a b\t%41?x=1#y"_s), "https://h/a%20b%09%41?x=1#y");
}

TEST_F(DownloadTest, KeepAliveRunsWhileWaitingAndFalseEndsTheDownloadAtOnce)
{
    UrlDownloader downloader;
    int calls = 0;
    int allowed = 3;
    // Both counters are captured by reference, so raising the allowance later also affects this
    // callback.
    downloader.setKeepAlive([&] { return ++calls <= allowed; });

    QElapsedTimer clock;
    clock.start();
    FetchFailure failure;
    EXPECT_FALSE(downloader.download(server.baseUrl() + u"/stall"_s, target, options, &failure));
    EXPECT_EQ(failure.kind, FetchFailure::Kind::Cancelled);
    EXPECT_LT(clock.elapsed(), 2000);
    // Calls 1 to 3 return true and the fourth returns false, which makes 4; a further call after
    // the refusal would break this.
    EXPECT_EQ(calls, allowed + 1);
    EXPECT_EQ(targetBytes(), "alter Inhalt");

    // The same downloader goes on with the next URL.
    allowed = 1000;
    EXPECT_TRUE(downloader.download(server.baseUrl() + u"/feed/neue/hund"_s, target, options));
    EXPECT_EQ(targetBytes(), body);
}

} // namespace
} // namespace tarnel::test
