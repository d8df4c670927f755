// A suggestion harvest whose requests fail: it runs to its end, then one error box says
// how many failed and why; when nothing came at all, an earlier suggestion file stays.

#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

const QString savedFile = u"projekte/vorschlaege_google_kunde.txt"_s;

// The keyword of a Google request line "GET /complete/search?output=toolbar&q=KW HTTP/1.1".
QByteArray keywordOf(const QByteArray& request)
{
    const QByteArray target = request.split(' ').value(1);
    return target.mid(target.indexOf("&q=") + 3);
}

FakeHttpServer::Reply suggestionFor(const QByteArray& keyword)
{
    return FakeHttpServer::Ok(R"(<r><suggestion data=")" + keyword + R"( tipp"/></r>)");
}

// The main window on a fresh folder with project "kunde", Google on the given host.
struct Harvest {
    explicit Harvest(const HostAddress& google)
    {
        f.settings.googleSuggestHost = google;
        // Short, so that a silent server times out quickly (libcurl's stall limit is 1 s).
        f.settings.timeoutOverrideMs = 500;
        f.start();
    }
    TForm1& run(const QString& keywords)
    {
        f.form().Projekte.setEditText(u"kunde"_s);
        f.form().Memo1.setText(keywords);
        f.form().Run(&TForm1::Button1Click);
        return f.form();
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const RecordingErrorBox::Shown& box : f.errors.shown())
            texts << box.text;
        return texts;
    }

    FormFixture f;
};

struct ReasonCase {
    const char* name;
    // How the server answers every request; none: nothing listens on the port.
    std::optional<FakeHttpServer::Reply> reply;
    QString reason;
};

class EveryRequestFails : public testing::TestWithParam<ReasonCase> { };

TEST_P(EveryRequestFails, TheBoxNamesTheReasonAfterTheHarvestRanThrough)
{
    const ReasonCase& c = GetParam();
    FakeHttpServer server;
    HostAddress google = server.address();
    if (c.reply)
        server.setHandler([&c](const QByteArray&) { return *c.reply; });
    else
        google.port = FakeHttpServer::ClosedPort();
    Harvest h(google);

    TForm1& form = h.run(u"kaffee\r\ntee"_s);

    EXPECT_EQ(h.messages(), QStringList { u"2 von 2 Anfragen sind fehlgeschlagen ("_s + c.reason + u")."_s });
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b 0 gefunden"_s);
    EXPECT_EQ(form.PageControl1.activePage(), &form.TabSheet2);
    // With no earlier file to keep, the empty result is written as after any harvest.
    EXPECT_EQ(h.f.folder.read(savedFile), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Reasons, EveryRequestFails,
    testing::Values(ReasonCase { "refused", std::nullopt, u"Keine Verbindung zu 127.0.0.1"_s },
        ReasonCase {
            "silent", FakeHttpServer::Reply { {}, FakeHttpServer::Then::Hang }, u"Zeitüberschreitung bei 127.0.0.1"_s },
        ReasonCase { "status503", FakeHttpServer::Status("503 Service Unavailable"), u"HTTP 503"_s },
        ReasonCase { "closedUnanswered", FakeHttpServer::Reply { {}, FakeHttpServer::Then::Close },
            u"Keine gültige Antwort von 127.0.0.1"_s },
        ReasonCase { "cutChunkedBody",
            FakeHttpServer::Reply { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nnur ein Teil",
                FakeHttpServer::Then::Close },
            u"Keine gültige Antwort von 127.0.0.1"_s },
        ReasonCase { "endlessBody",
            FakeHttpServer::Reply { "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", FakeHttpServer::Then::Endless },
            u"Antwort von 127.0.0.1 zu groß"_s }),
    [](const testing::TestParamInfo<ReasonCase>& param) { return std::string(param.param.name); });

struct CountCase {
    const char* name;
    // The keywords, one a line; each is answered by the status in its name ("s404")
    // or with one suggestion.
    QString keywords;
    QString message;
};

class SomeRequestsFail : public testing::TestWithParam<CountCase> { };

TEST_P(SomeRequestsFail, CountAndMostFrequentReason)
{
    const CountCase& c = GetParam();
    FakeHttpServer server;
    server.setHandler([](const QByteArray& request) {
        const QByteArray keyword = keywordOf(request);
        return keyword.startsWith('s') ? FakeHttpServer::Status(keyword.mid(1) + " Fehler") : suggestionFor(keyword);
    });
    Harvest h(server.address());

    h.run(c.keywords);

    EXPECT_EQ(h.messages(), c.message.isEmpty() ? QStringList() : QStringList { c.message });
}

INSTANTIATE_TEST_SUITE_P(Counts, SomeRequestsFail,
    testing::Values(CountCase { "allGood", u"kaffee\r\ntee"_s, {} },
        CountCase { "one", u"s503"_s, u"Die Anfrage ist fehlgeschlagen (HTTP 503)."_s },
        CountCase { "oneOfThree", u"kaffee\r\ns404\r\ntee"_s, u"1 von 3 Anfragen ist fehlgeschlagen (HTTP 404)."_s },
        CountCase { "mostFrequent", u"s404\r\ns503\r\nkaffee\r\ns503"_s,
            u"3 von 4 Anfragen sind fehlgeschlagen (HTTP 503)."_s },
        CountCase {
            "tieGoesToTheFirst", u"s502\r\ns503\r\nkaffee"_s, u"2 von 3 Anfragen sind fehlgeschlagen (HTTP 502)."_s }),
    [](const testing::TestParamInfo<CountCase>& param) { return std::string(param.param.name); });

TEST(KeptSuggestionFile, NothingCameSoTheEarlierFileStays)
{
    Harvest h({ u"127.0.0.1"_s, FakeHttpServer::ClosedPort() });
    h.f.folder.write(savedFile, "kaffee kaufen\r\nkaffee online\r\n");

    TForm1& form = h.run(u"kaffee\r\ntee"_s);

    EXPECT_EQ(h.f.folder.read(savedFile), "kaffee kaufen\r\nkaffee online\r\n");
    EXPECT_EQ(h.messages(),
        QStringList { u"2 von 2 Anfragen sind fehlgeschlagen (Keine Verbindung zu 127.0.0.1). "
                      u"Die bisherige Datei vorschlaege_google_kunde.txt wurde behalten."_s });
    // Everything else of the harvest ran as ever.
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b 0 gefunden"_s);
    EXPECT_TRUE(form.Memo4.text().isEmpty());
    EXPECT_EQ(form.PageControl2.activePage(), &form.Suchvorschläge);
}

struct NoNetworkCase {
    const char* name;
    int parallel; // requests at once
    bool earlierFile;
    QString message;
};

class NoNetwork : public testing::TestWithParam<NoNetworkCase> { };

TEST_P(NoNetwork, StopsAfterTheFirstThreeRequestsAndSaysSo)
{
    const NoNetworkCase& c = GetParam();
    Harvest h({ u"127.0.0.1"_s, FakeHttpServer::ClosedPort() });
    UserSettings settings = h.f.form().userSettings();
    settings.parallelRequests = c.parallel;
    h.f.form().StoreUserSettings(settings);
    RecordingWorkProgress progress;
    h.f.form().setWorkProgress(progress);
    if (c.earlierFile)
        h.f.folder.write(savedFile, "kaffee kaufen\r\n");

    h.run(u"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj"_s);

    EXPECT_EQ(h.messages(), QStringList { c.message });
    // One request at a time asks three keywords; four at once may have begun a fourth.
    EXPECT_GE(progress.steps().size(), 3u);
    EXPECT_LE(progress.steps().size(), static_cast<size_t>(std::max(3, c.parallel)));
    EXPECT_EQ(h.f.folder.read(savedFile), c.earlierFile ? QByteArray("kaffee kaufen\r\n") : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Pacing, NoNetwork,
    testing::Values(NoNetworkCase { "oneAtATime", 1, false,
                        u"Keine Verbindung zu 127.0.0.1. Bitte die Internetverbindung prüfen."_s },
        NoNetworkCase { "fourAtOnce", 4, false, u"Keine Verbindung zu 127.0.0.1. Bitte die Internetverbindung prüfen."_s },
        NoNetworkCase { "earlierFileKept", 1, true,
            u"Keine Verbindung zu 127.0.0.1. Bitte die Internetverbindung prüfen. "
            u"Die bisherige Datei vorschlaege_google_kunde.txt wurde behalten."_s }),
    [](const testing::TestParamInfo<NoNetworkCase>& param) { return std::string(param.param.name); });

TEST(KeptSuggestionFile, AnyAnswerReplacesTheEarlierFile)
{
    FakeHttpServer server;
    server.setHandler([](const QByteArray& request) {
        // "leer" is answered without suggestions, "fehlt" not at all.
        return keywordOf(request) == "leer" ? FakeHttpServer::Ok("<r></r>") : FakeHttpServer::Status("404 Not Found");
    });
    Harvest h(server.address());
    h.f.folder.write(savedFile, "alt\r\n");

    h.run(u"leer\r\nfehlt"_s);

    // The service answered that there is nothing: that is the new result.
    EXPECT_EQ(h.f.folder.read(savedFile), QByteArray());
    EXPECT_EQ(h.messages(), QStringList { u"1 von 2 Anfragen ist fehlgeschlagen (HTTP 404)."_s });
}

} // namespace
} // namespace tarnel::test
