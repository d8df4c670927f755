/*
 * Drives the user settings through the form, with tarnel.ini in the fixture's folder as the store.
 * What a start is to read must lie in that folder before start() is called; StoreUserSettings then
 * runs inside form.Run, so that a refusal ends up in the fixture's list of shown errors. The
 * outcome is checked in three places: the messages, the settings the form holds, and the folder.
 * The proxy test adds a local HTTP server that records requests, to show whether a harvest sent
 * one.
 */
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// A valid set in which the language, the market and the number of connections differ from the
// defaults (empty texts and 1), so a value lost on the way would show.
UserSettings marketAndPace()
{
    UserSettings chosen;
    chosen.googleLanguage = u"en"_s;
    chosen.googleCountry = u"US"_s;
    chosen.bingMarket = u"de-AT"_s;
    chosen.parallelRequests = 3;
    chosen.pauseMs = 500;
    chosen.waitWhenThrottled = true;
    return chosen;
}

TEST(UserSettings, StoredChoicesHoldAtOnceAndAreReadAtTheNextStart)
{
    FormFixture first;
    TForm1& form = first.start();
    form.Run([&form] { form.StoreUserSettings(marketAndPace()); });
    EXPECT_TRUE(first.errors.shown().empty());
    // The form's own copy has changed already, without another start.
    EXPECT_EQ(form.userSettings().bingMarket, u"de-AT"_s);

    FormFixture next;
    // The second fixture has a folder of its own, so the bytes of tarnel.ini are what carries the
    // choices over. They must be there before start(), which reads them.
    next.folder.write(u"tarnel.ini"_s, first.folder.read(u"tarnel.ini"_s));
    const UserSettings read = next.start().userSettings();
    EXPECT_TRUE(next.errors.shown().empty());
    EXPECT_EQ(read.googleLanguage, u"en"_s);
    EXPECT_EQ(read.googleCountry, u"US"_s);
    EXPECT_EQ(read.bingMarket, u"de-AT"_s);
    EXPECT_EQ(read.parallelRequests, 3);
    EXPECT_EQ(read.pauseMs, 500);
    EXPECT_TRUE(read.waitWhenThrottled);
}

TEST(UserSettings, ABrokenEntryAtStartIsReportedItAloneKeepsItsDefaultAndTheWindowStarts)
{
    FormFixture f;
    f.folder.write(u"tarnel.ini"_s, "[Einstellungen]\nGoogleLanguage=de\nParallelRequests=12\n");
    TForm1& form = f.start();

    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].title, u"Tarnel"_s);
    // The path goes in with native separators, as the message shows it, so the comparison also
    // holds on Windows.
    EXPECT_EQ(f.errors.shown()[0].text,
        u"Die Einstellungsdatei %1 enthält fehlerhafte Einträge:\n"
        "tarnel.ini, Zeile 3: ParallelRequests=12 ist keine gültige Zahl gleichzeitiger Anfragen (1 bis 8); es gilt "
        "der Standardwert.\n"
        "OK in „Einstellungen“ schreibt die Datei neu; die bisherige bleibt als tarnel.ini.bak erhalten."_s.arg(
            QDir::toNativeSeparators(f.folder.file(u"tarnel.ini"_s))));
    EXPECT_EQ(form.userSettings().googleLanguage, u"de"_s);
    // The 12 is replaced by the default 1 and not cut down to 8, the nearest allowed number.
    EXPECT_EQ(form.userSettings().parallelRequests, 1);
    // The start went on as ever: the question words are written and shown.
    EXPECT_TRUE(f.folder.exists(u"fragen.txt"_s));
    EXPECT_EQ(form.Form1.caption(), u"Tarnel 0.2b"_s);
}

// A proxy entry that cannot be used sends nothing: every harvest says so before its
// first request (and before the cities take the keywords' place), until OK in
// "Einstellungen" stores valid choices.
TEST(UserSettings, ABrokenProxyEntryStopsEveryHarvestUntilValidChoicesAreStored)
{
    FakeHttpServer server;
    server.setHandler([](const QByteArray&) { return FakeHttpServer::Status("404 Not Found"); });
    FormFixture f;
    // Both hosts lead to the same local server, so a request from either kind of harvest would be
    // recorded there.
    f.settings.googleSuggestHost = server.address();
    f.settings.questionFeedHost = server.address();
    f.settings.questionFeedScheme = u"http"_s;
    f.settings.timeoutOverrideMs = 2000;
    f.folder.write(u"tarnel.ini"_s, "[Einstellungen]\nGoogleLanguage=de\nProxy=List\n");
    f.folder.write(u"staedte.txt"_s, "Jena\r\n");
    TForm1& form = f.start();
    // takeShown() also empties the list. Without taking the report from the start here, the first
    // harvest below would find two messages instead of one.
    ASSERT_EQ(f.errors.takeShown().size(), 1u);

    const QString refused = u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 3): Proxy=List ist weder "
                            "none noch system noch list. Es wurde keine Anfrage gesendet."_s;
    // The table holds references to the form's radio buttons and pointers to its handlers, so it
    // is usable only while the form lives.
    const struct {
        const char* what;
        RadioButtonModel& source;
        TForm1::Handler handler;
    } harvests[] = {
        { "Vorschläge", form.Google, &TForm1::Button1Click },
        { "Alphabet", form.Google, &TForm1::Alphabet1Click },
        { "Fragen (gutefrage)", form.gutefrage, &TForm1::Button5Click },
        { "Städte (gutefrage)", form.gutefrage, &TForm1::Button6Click },
    };
    for (const auto& harvest : harvests) {
        SCOPED_TRACE(harvest.what);
        form.Check(harvest.source);
        // Set anew for each pass, so the check after the loop speaks of the last harvest, the one
        // with the cities.
        form.Memo1.setText(u"kaffee"_s);
        form.Run(harvest.handler);
        const auto shown = f.errors.takeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, refused);
        // The server's list is not cleared between passes: a request sent by an earlier harvest
        // would still be found here.
        EXPECT_TRUE(server.requests().empty());
    }
    EXPECT_EQ(form.Memo1.text(), u"kaffee"_s); // the cities did not take its place

    // OK with what "Einstellungen" shows: the entries that could be read, the default
    // (no proxy) for the broken one.
    form.Check(form.Google);
    form.Run([&form] { form.StoreUserSettings(form.userSettings()); });
    form.Memo1.setText(u"kaffee"_s);
    form.Run(&TForm1::Button1Click);
    // Exactly one request for the one keyword. As the refused harvests sent nothing, index 0 is
    // the request of this click.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].startsWith("GET /complete/search?output=toolbar&q=kaffee&hl=de HTTP/1.1"))
        << server.requests()[0].toStdString();
}

TEST(UserSettings, BadInputIsRefusedWithAGermanMessageAndNothingIsStored)
{
    FormFixture f;
    TForm1& form = f.start();
    UserSettings bad = marketAndPace();
    // Five characters are well within the limit of 16; the "_" alone makes the market invalid.
    bad.bingMarket = u"de_DE"_s;

    form.Run([&form, &bad] { form.StoreUserSettings(bad); });

    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_EQ(f.errors.shown()[0].text,
        u"Ungültige Angabe für den Markt (Bing): \"de_DE\". Erlaubt sind "
        "Buchstaben, Ziffern und \"-\", höchstens 16 Zeichen."_s);
    // One bad field refuses the whole set: the valid "en" and 3 that came with it are not taken
    // over either, and no file is written.
    EXPECT_TRUE(form.userSettings().googleLanguage.isEmpty());
    EXPECT_EQ(form.userSettings().parallelRequests, 1);
    EXPECT_FALSE(f.folder.exists(u"tarnel.ini"_s));
}

TEST(UserSettings, AnUnwritableFileIsReportedAndTheChoicesHoldForTheRun)
{
    FormFixture f;
    // A folder in place of the file, which not even root can write as a file.
    ASSERT_TRUE(QDir().mkpath(f.folder.file(u"tarnel.ini"_s)));
    TForm1& form = f.start();
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].text.endsWith(u"kann nicht gelesen werden. Es gelten die "
                                                  "Standardeinstellungen."_s));

    form.Run([&form] { form.StoreUserSettings(marketAndPace()); });

    // shown() keeps the message from the start, so the failed write is the second one, at index 1.
    ASSERT_EQ(f.errors.shown().size(), 2u);
    EXPECT_EQ(f.errors.shown()[1].text,
        u"Die Einstellungen können nicht in %1 gespeichert werden. Sie gelten bis zum Ende des Programms."_s.arg(
            QDir::toNativeSeparators(f.folder.file(u"tarnel.ini"_s))));
    // The failed write does not undo the choices; they stay in memory.
    EXPECT_EQ(form.userSettings().bingMarket, u"de-AT"_s);
    EXPECT_EQ(form.userSettings().pauseMs, 500);
}

} // namespace
} // namespace tarnel::test
