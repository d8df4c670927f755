/*
 * Checks how user settings go to and from an INI file: what is written, what is read back, and
 * what the user is told about entries that do not hold. A test writes bytes or settings into a
 * folder of its own, calls ReadUserSettings or WriteUserSettings there, and compares the settings,
 * the message and the bytes left on disk. The table-driven cases start from one sound file and
 * break a single line of it, so the expected result is the sound settings with one change. A fault
 * that may concern the proxy must also fill proxyProblem, which says that no request was sent. The
 * last table checks UserSettingsProblem, which judges settings without a file.
 */
#include "platform/UserSettingsFile.h"

#include "platform/AppError.h"
#include "platform/WindowPlaceFile.h"
#include "support/ChildProcess.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Whole settings are compared field by field here, proxyProblem included. A new member of
// UserSettings needs its own term, or the tests would pass although the member was lost on the way
// to the file and back.
bool operator==(const UserSettings& a, const UserSettings& b)
{
    // The strings compare equal when both are empty, whether null or not, since QString's == makes
    // no difference between the two.
    return a.googleLanguage == b.googleLanguage && a.googleCountry == b.googleCountry && a.bingMarket == b.bingMarket
        && a.parallelRequests == b.parallelRequests && a.pauseMs == b.pauseMs
        && a.waitWhenThrottled == b.waitWhenThrottled && a.depth == b.depth
        && a.maxRequestsPerRound == b.maxRequestsPerRound && a.youTubeUrl == b.youTubeUrl
        && a.amazonUrl == b.amazonUrl && a.proxyMode == b.proxyMode && a.proxyList == b.proxyList
        && a.proxyProblem == b.proxyProblem && a.https == b.https;
}

// The settings of a file that reading found nothing wrong with.
UserSettings readClean(const QString& file)
{
    const UserSettingsReading reading = ReadUserSettings(file);
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function with a result cannot
    // do. An unwanted message marks the test as failed, and the settings still go back to the
    // caller for its own check.
    EXPECT_EQ(reading.message, QString());
    return reading.settings;
}

// A round trip in two steps: first with values that differ from the defaults, then with the
// defaults over the same file. The second step shows that a choice taken back does not survive in
// the file.
TEST(UserSettingsFile, WhatIsWrittenIsReadBack)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    UserSettings chosen;
    chosen.googleLanguage = u"de"_s;
    chosen.googleCountry = u"AT"_s;
    chosen.bingMarket = u"de-CH"_s;
    // 8 parallel requests and a pause of 60000 ms are the highest values allowed, so the round
    // trip also shows that the upper limits count as valid.
    chosen.parallelRequests = 8;
    chosen.pauseMs = 60000;
    chosen.waitWhenThrottled = true;
    chosen.https = true;

    WriteUserSettings(file, chosen);
    EXPECT_TRUE(readClean(file) == chosen);

    // Writing again replaces everything, the empty choices included; a sound file is
    // replaced without a copy.
    WriteUserSettings(file, UserSettings {});
    EXPECT_TRUE(readClean(file) == UserSettings {});
    // The copy is made for files with faults; one made here would mean that the program took its
    // own output for broken.
    EXPECT_FALSE(folder.exists(u"tarnel.ini.bak"_s));
}

// The rounds are written only when chosen, so a file of the default choices stays as
// it always was; chosen ones come back as they were.
TEST(UserSettingsFile, TheRoundsAreWrittenOnlyWhenChosen)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    WriteUserSettings(file, UserSettings {});
    // These bytes are the measure for the end of the test: once the rounds are back at their
    // defaults, the file must be the same byte for byte.
    const QByteArray defaults = folder.read(u"tarnel.ini"_s);
    EXPECT_FALSE(defaults.contains("Depth")) << defaults.toStdString();
    EXPECT_FALSE(defaults.contains("MaxRequestsPerRound")) << defaults.toStdString();

    UserSettings chosen;
    // 3 and 10000 are the upper limits of the two entries, so readClean would fail on a message if
    // the reader drew its limits one lower.
    chosen.depth = 3;
    chosen.maxRequestsPerRound = 10000;
    WriteUserSettings(file, chosen);
    const UserSettings read = readClean(file);
    EXPECT_EQ(read.depth, 3);
    EXPECT_EQ(read.maxRequestsPerRound, 10000);
    WriteUserSettings(file, UserSettings {});
    // Comparing bytes catches more than comparing settings: a left-over Depth=1 would read back as
    // the default and go unnoticed, but it would change the file.
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), defaults);
}

// Likewise the proxy: a list is kept also while another mode is chosen.
TEST(UserSettingsFile, TheProxyIsWrittenOnlyWhenChosen)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    WriteUserSettings(file, UserSettings {});
    const QByteArray defaults = folder.read(u"tarnel.ini"_s);
    // The search for "Proxy" covers both entries at once, because ProxyList begins with the same
    // word.
    EXPECT_FALSE(defaults.contains("Proxy")) << defaults.toStdString();

    // With System and None the list is not in use and must still come back whole. readClean also
    // demands that such an idle list brings no message.
    for (const ProxyMode mode : { ProxyMode::List, ProxyMode::System, ProxyMode::None }) {
        UserSettings chosen;
        chosen.proxyMode = mode;
        // Two proxies and not one, so that the separator between them in the single ProxyList
        // entry is tested as well.
        chosen.proxyList = QStringList { u"http://10.0.0.5:3128"_s, u"socks5h://proxy.example:1080"_s };
        WriteUserSettings(file, chosen);
        EXPECT_TRUE(readClean(file) == chosen) << folder.read(u"tarnel.ini"_s).toStdString();
    }
    WriteUserSettings(file, UserSettings {});
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), defaults);
}

// "Verschlüsselt (HTTPS)": the file holds Https=1 only while it is chosen, and what a
// hand may write is read as the driver takes it, 0 or 1.
TEST(UserSettingsFile, HttpsIsWrittenOnlyWhenChosen)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    WriteUserSettings(file, UserSettings {});
    const QByteArray defaults = folder.read(u"tarnel.ini"_s);
    EXPECT_FALSE(defaults.contains("Https")) << defaults.toStdString();

    UserSettings chosen;
    chosen.https = true;
    WriteUserSettings(file, chosen);
    const QByteArray written = folder.read(u"tarnel.ini"_s);
    // The line breaks on both sides pin the whole line: no blanks around the sign, nothing after
    // the 1 and no carriage return. Hand-written variants are for the reader alone, below.
    EXPECT_TRUE(written.contains("\nHttps=1\n")) << written.toStdString();
    EXPECT_TRUE(readClean(file).https);
    WriteUserSettings(file, UserSettings {});
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), defaults);

    struct Case {
        QByteArray entry;
        bool https;
        QString told; // the start's line for it; empty: read without a word
    };
    // An entry without a value is a fault, not the same as a missing entry: "Https=" gives the
    // default as a missing one would, but it is told. Blanks around the equals sign are accepted.
    const Case cases[] = {
        { "Https=1", true, {} },
        { "Https=0", false, {} },
        { "Https = 1", true, {} },
        { "Https=ja", false, u"tarnel.ini, Zeile 3: Https=ja ist weder 0 noch 1; es gilt der Standardwert."_s },
        { "Https=2", false, u"tarnel.ini, Zeile 3: Https=2 ist weder 0 noch 1; es gilt der Standardwert."_s },
        { "Https=", false, u"tarnel.ini, Zeile 3: Https= ist weder 0 noch 1; es gilt der Standardwert."_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        // A folder of its own: QSettings keeps what it read of a path and takes a file
        // rewritten within the same clock tick at the same size for unchanged.
        TestFolder own;
        // The entry stands on the third line, after the section and PauseMs, which is why the
        // expected messages say "Zeile 3". PauseMs is there to show that a bad neighbour does not
        // touch it.
        own.write(u"tarnel.ini"_s, "[Einstellungen]\nPauseMs=250\n" + c.entry + "\n");
        const UserSettingsReading reading = ReadUserSettings(own.file(u"tarnel.ini"_s));
        EXPECT_EQ(reading.settings.https, c.https);
        EXPECT_EQ(reading.settings.pauseMs, 250);
        // The first line of a message is its heading and the second is about the entry. For an
        // empty message split gives one empty part, so value(1) falls back to an empty string,
        // which equals the empty told of the sound cases; an index would be out of range there.
        EXPECT_EQ(reading.message.split(u'\n').value(1), c.told) << reading.message.toStdString();
    }
}

// No file is the normal state before the first save: no message, the defaults, and reading must
// not create the file.
TEST(UserSettingsFile, AMissingFileGivesTheDefaultsAndIsNotWritten)
{
    TestFolder folder;
    EXPECT_TRUE(readClean(folder.file(u"tarnel.ini"_s)) == UserSettings {});
    EXPECT_FALSE(folder.exists(u"tarnel.ini"_s));
}

TEST(UserSettingsFile, AHandWrittenFileWithSomeSettingsKeepsTheDefaultsOfTheOthers)
{
    TestFolder folder;
    // What an editor may leave behind, all in one file: a comment before the section, CR LF line
    // ends, and blanks around one equals sign but not the other. None of it may bring a message or
    // end up in a value.
    folder.write(u"tarnel.ini"_s, "; mine\r\n[Einstellungen]\r\nBingMarket = en-US\r\nPauseMs=250\r\n");
    const UserSettings read = readClean(folder.file(u"tarnel.ini"_s));
    EXPECT_EQ(read.bingMarket, u"en-US"_s);
    EXPECT_EQ(read.pauseMs, 250);
    // The two entries that are absent stand for the rest: a number falls back to its default of 1,
    // a code to the empty string.
    EXPECT_EQ(read.parallelRequests, 1);
    EXPECT_TRUE(read.googleLanguage.isEmpty());
}

// A file of sound entries, as a user might keep it; each case below breaks one line.
const QList<QByteArray> SoundLines {
    "; von Hand bearbeitet", // 1
    "[Einstellungen]", // 2
    "GoogleLanguage=de", // 3
    "GoogleCountry=AT", // 4
    "BingMarket=de-CH", // 5
    "ParallelRequests=3", // 6
    "PauseMs=250", // 7
    "WaitWhenThrottled=1", // 8
    "Depth=2", // 9
    "MaxRequestsPerRound=500", // 10
    "Proxy=list", // 11
    "ProxyList=http://10.0.0.5:3128\\nsocks5h://proxy.example:1080", // 12
    "[Quellen]", // 13
    "YouTubeUrl=https://yt.example/s?q=%s", // 14
    "AmazonUrl=https://az.example/s?prefix=%s", // 15
    "[Fenster]", // 16
    "Left=40",
    "Top=30",
    "Width=720",
    "Height=520",
    "Maximised=0",
};

// What the sound file holds.
UserSettings soundSettings()
{
    // Must be kept in step with SoundLines by hand. Https is not in that file and stays at its
    // default, and the entries under [Fenster] have no field here, as ReadWindowPlace reads them.
    // The \n written inside ProxyList parts the two proxies.
    UserSettings s;
    s.googleLanguage = u"de"_s;
    s.googleCountry = u"AT"_s;
    s.bingMarket = u"de-CH"_s;
    s.parallelRequests = 3;
    s.pauseMs = 250;
    s.waitWhenThrottled = true;
    s.depth = 2;
    s.maxRequestsPerRound = 500;
    s.proxyMode = ProxyMode::List;
    s.proxyList = QStringList { u"http://10.0.0.5:3128"_s, u"socks5h://proxy.example:1080"_s };
    s.youTubeUrl = u"https://yt.example/s?q=%s"_s;
    s.amazonUrl = u"https://az.example/s?prefix=%s"_s;
    return s;
}

// One way to spoil the sound file and what must follow from it. fileWith turns it into bytes, and
// reset turns soundSettings into the expected result. The line numbers within told and
// proxyProblem are those of the finished file, so a line added to SoundLines means going through
// them again.
struct BrokenEntry {
    // Also becomes part of the test's name, so it has to be unique within the table and made of
    // letters and digits.
    const char* name;
    QByteArray line; // replaces the sound line of its name, or goes in at insertAt
    void (*reset)(UserSettings&); // the broken entry's default in place of the sound value
    QString told; // its line of the start's message
    QString proxyProblem = {}; // what a harvest is refused with; empty: requests go out
    int insertAt = 0; // the line number it gets as a line of its own; 0: it replaces
    bool keptOnWrite = false; // an unknown entry stays in the file, and no copy is made for it
    const char* lineEnd = "\n";
};

// GoogleTest finds this by the argument's type and uses it to show the parameter. Without it the
// raw bytes of the struct would be printed.
void PrintTo(const BrokenEntry& entry, std::ostream* out)
{
    *out << entry.name;
}

// Builds the file from a copy of SoundLines, so the cases do not affect each other. An entry
// without an equals sign needs insertAt: when replacing, its search text would be empty, which
// every line starts with, and the whole file would be overwritten with it.
QByteArray fileWith(const BrokenEntry& entry)
{
    QList<QByteArray> lines = SoundLines;
    if (entry.insertAt > 0) {
        // Line numbers count from 1 and list positions from 0. 13 puts the line before [Quellen]
        // and so at the end of [Einstellungen], 16 puts it at the end of [Quellen], and 1 puts it
        // before any section. Later lines move down by one.
        lines.insert(entry.insertAt - 1, entry.line);
    } else {
        // The equals sign belongs to the search text: "Proxy=" matches the mode's line but not
        // "ProxyList=", which a search for the bare name would replace too.
        const QByteArray name = entry.line.first(entry.line.indexOf('=') + 1);
        for (QByteArray& line : lines) {
            if (line.startsWith(name))
                line = entry.line;
        }
    }
    // join puts the line end only between lines; the last line gets its own here.
    return lines.join(entry.lineEnd) + entry.lineEnd;
}

// The reset for cases in which no sound value is lost: the line is unknown or no entry at all, or,
// as with Https, the sound file does not set it and the default is expected anyway.
void keep(UserSettings&) { }

// The ending told when a fault may concern the proxy. Falling back to a default would then mean
// sending requests in a way the user did not choose, so they stop instead.
const QString NoRequest = u"es wird keine Anfrage gesendet, bis gültige Einstellungen gespeichert sind."_s;
const QString CodeRule = u"(Buchstaben, Ziffern und \"-\", höchstens 16 Zeichen); es gilt der Standardwert."_s;
const QString Schemes = u"Erlaubt sind http://HOST:PORT, socks5://HOST:PORT und socks5h://HOST:PORT"_s;

class BrokenEntryTest : public testing::TestWithParam<BrokenEntry> { };

// One bad line changes one thing: its entry keeps the default, every other entry its
// value, and the start names the entry and its line. The file stays as it is.
TEST_P(BrokenEntryTest, KeepsItsDefaultAndTheOthersTheirValues)
{
    // The expected settings are built by the same steps for each case: start from the sound ones,
    // put one field back to its default, then set the proxy problem. A field that changes without
    // being named by the case makes the comparison fail.
    const BrokenEntry& entry = GetParam();
    TestFolder folder;
    const QByteArray bytes = fileWith(entry);
    folder.write(u"tarnel.ini"_s, bytes);

    const UserSettingsReading reading = ReadUserSettings(folder.file(u"tarnel.ini"_s));
    UserSettings expected = soundSettings();
    entry.reset(expected);
    expected.proxyProblem = entry.proxyProblem;
    EXPECT_TRUE(reading.settings == expected) << reading.settings.proxyProblem.toStdString();
    // Already part of the comparison above, but on failure this one prints both texts, whereas the
    // other only tells that the settings differ.
    EXPECT_EQ(reading.settings.proxyProblem, entry.proxyProblem);
    QStringList expectedMessage {
        u"Die Einstellungsdatei %1 enthält fehlerhafte Einträge:"_s.arg(
            QDir::toNativeSeparators(folder.file(u"tarnel.ini"_s))),
        entry.told,
    };
    // The closing line announces the backup copy, so it is expected only where saving would lose
    // something. An unknown entry stays in the file, and then the message ends after the entry's
    // own line.
    if (!entry.keptOnWrite)
        expectedMessage.append(
            u"OK in „Einstellungen“ schreibt die Datei neu; die bisherige bleibt als tarnel.ini.bak erhalten."_s);
    EXPECT_EQ(reading.message, expectedMessage.join(u'\n'));
    // Reading must not repair the file. The user's text stays until settings are saved.
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenEntryTest,
    testing::Values(
        BrokenEntry { "LanguageAsList", "GoogleLanguage=de, en", [](UserSettings& s) { s.googleLanguage.clear(); },
            u"tarnel.ini, Zeile 3: GoogleLanguage=de, en ist keine gültige Sprache "_s + CodeRule },
        BrokenEntry { "CountryWithAmpersand", "GoogleCountry=DE&x=1", [](UserSettings& s) { s.googleCountry.clear(); },
            u"tarnel.ini, Zeile 4: GoogleCountry=DE&x=1 ist kein gültiges Land "_s + CodeRule },
        BrokenEntry { "MarketWithBlank", "BingMarket=de DE", [](UserSettings& s) { s.bingMarket.clear(); },
            u"tarnel.ini, Zeile 5: BingMarket=de DE ist kein gültiger Markt "_s + CodeRule },
        BrokenEntry { "WordForANumber", "ParallelRequests=abc", [](UserSettings& s) { s.parallelRequests = 1; },
            u"tarnel.ini, Zeile 6: ParallelRequests=abc ist keine gültige Zahl gleichzeitiger Anfragen (1 bis 8); "
            "es gilt der Standardwert."_s },
        BrokenEntry { "TooManyRequests", "ParallelRequests=9", [](UserSettings& s) { s.parallelRequests = 1; },
            u"tarnel.ini, Zeile 6: ParallelRequests=9 ist keine gültige Zahl gleichzeitiger Anfragen (1 bis 8); "
            "es gilt der Standardwert."_s },
        BrokenEntry { "NoRequests", "ParallelRequests=0", [](UserSettings& s) { s.parallelRequests = 1; },
            u"tarnel.ini, Zeile 6: ParallelRequests=0 ist keine gültige Zahl gleichzeitiger Anfragen (1 bis 8); "
            "es gilt der Standardwert."_s },
        BrokenEntry { "NegativePause", "PauseMs=-5", [](UserSettings& s) { s.pauseMs = 0; },
            u"tarnel.ini, Zeile 7: PauseMs=-5 ist keine gültige Pause (0 bis 60000 ms); es gilt der Standardwert."_s },
        BrokenEntry { "PauseTooLong", "PauseMs=60001", [](UserSettings& s) { s.pauseMs = 0; },
            u"tarnel.ini, Zeile 7: PauseMs=60001 ist keine gültige Pause (0 bis 60000 ms); es gilt der "
            "Standardwert."_s },
        BrokenEntry { "HugeNumber", "PauseMs=99999999999999999999", [](UserSettings& s) { s.pauseMs = 0; },
            u"tarnel.ini, Zeile 7: PauseMs=99999999999999999999 ist keine gültige Pause (0 bis 60000 ms); es gilt "
            "der Standardwert."_s },
        BrokenEntry { "WaitNeitherZeroNorOne", "WaitWhenThrottled=ja",
            [](UserSettings& s) { s.waitWhenThrottled = false; },
            u"tarnel.ini, Zeile 8: WaitWhenThrottled=ja ist weder 0 noch 1; es gilt der Standardwert."_s },
        BrokenEntry { "HttpsNeitherZeroNorOne", "Https=ja", keep,
            u"tarnel.ini, Zeile 13: Https=ja ist weder 0 noch 1; es gilt der Standardwert."_s, {}, 13 },
        BrokenEntry { "DepthSeven", "Depth=7", [](UserSettings& s) { s.depth = 1; },
            u"tarnel.ini, Zeile 9: Depth=7 ist keine gültige Tiefe (1 bis 3); es gilt der Standardwert."_s },
        // Lines end in CR LF when a Windows editor wrote the file; they count once.
        BrokenEntry { "DepthSevenWithCarriageReturns", "Depth=7", [](UserSettings& s) { s.depth = 1; },
            u"tarnel.ini, Zeile 9: Depth=7 ist keine gültige Tiefe (1 bis 3); es gilt der Standardwert."_s, {}, 0,
            false, "\r\n" },
        // The last of two lines of one entry counts, as QSettings reads it, even when the
        // first was sound.
        BrokenEntry { "RepeatedEntry", "Depth=7", [](UserSettings& s) { s.depth = 1; },
            u"tarnel.ini, Zeile 13: Depth=7 ist keine gültige Tiefe (1 bis 3); es gilt der Standardwert."_s, {},
            13 },
        BrokenEntry { "NoRequestsPerRound", "MaxRequestsPerRound=0",
            [](UserSettings& s) { s.maxRequestsPerRound = 1000; },
            u"tarnel.ini, Zeile 10: MaxRequestsPerRound=0 ist keine gültige Zahl von Anfragen je Runde (1 bis 10000); "
            "es gilt der Standardwert."_s },
        BrokenEntry { "TooManyRequestsPerRound", "MaxRequestsPerRound=10001",
            [](UserSettings& s) { s.maxRequestsPerRound = 1000; },
            u"tarnel.ini, Zeile 10: MaxRequestsPerRound=10001 ist keine gültige Zahl von Anfragen je Runde (1 bis "
            "10000); es gilt der Standardwert."_s },
        BrokenEntry { "UnknownProxyMode", "Proxy=List", [](UserSettings& s) { s.proxyMode = ProxyMode::None; },
            u"tarnel.ini, Zeile 11: Proxy=List ist weder none noch system noch list; "_s + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 11): Proxy=List ist weder none noch system "
            "noch list. Es wurde keine Anfrage gesendet."_s },
        BrokenEntry { "ProxyListWithBadLine", "ProxyList=http://a:1\\nproxy.example:3128",
            [](UserSettings& s) { s.proxyList.clear(); },
            u"tarnel.ini, Zeile 12: ProxyList=http://a:1\\nproxy.example:3128 nennt einen Proxy, der nicht gilt: "
            "\"proxy.example:3128\" ist kein Proxy. "_s
                + Schemes + u"; " + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 12): ProxyList=http://a:1\\nproxy.example:3128 "
            "nennt einen Proxy, der nicht gilt: \"proxy.example:3128\" ist kein Proxy. "_s
                + Schemes + u". Es wurde keine Anfrage gesendet." },
        BrokenEntry { "ProxyWithPassword", "ProxyList=http://ich:geheim@a:1",
            [](UserSettings& s) { s.proxyList.clear(); },
            u"tarnel.ini, Zeile 12: ProxyList=http://ich:geheim@a:1 nennt einen Proxy, der nicht gilt: "
            "\"http://ich:geheim@a:1\" enthält Zugangsdaten. Sie werden nicht gespeichert; bitte den Proxy ohne "
            "Name und Kennwort angeben; "_s
                + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 12): ProxyList=http://ich:geheim@a:1 nennt "
            "einen Proxy, der nicht gilt: \"http://ich:geheim@a:1\" enthält Zugangsdaten. Sie werden nicht "
            "gespeichert; bitte den Proxy ohne Name und Kennwort angeben. Es wurde keine Anfrage gesendet."_s },
        // The list chosen, but without a proxy: the mode's line is told.
        BrokenEntry { "ListWithoutProxy", "ProxyList=", [](UserSettings& s) { s.proxyList.clear(); },
            u"tarnel.ini, Zeile 11: Proxy=list wählt die Liste, aber ProxyList nennt keinen Proxy; "_s + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 11): Proxy=list wählt die Liste, aber "
            "ProxyList nennt keinen Proxy. Es wurde keine Anfrage gesendet."_s },
        // Written by hand in the wrong case, the user still asked for a proxy.
        BrokenEntry { "ProxyInLowerCase", "proxy=none", keep,
            u"tarnel.ini, Zeile 13: proxy=none ist kein Eintrag, den das Programm kennt (gemeint ist wohl Proxy= "
            "oder ProxyList= im Abschnitt [Einstellungen]); "_s
                + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 13): proxy=none ist kein Eintrag, den das "
            "Programm kennt (gemeint ist wohl Proxy= oder ProxyList= im Abschnitt [Einstellungen]). Es wurde keine "
            "Anfrage gesendet."_s,
            13 },
        BrokenEntry { "AddressWithTwoQueries", "AmazonUrl=https://az.example/s?q=%s&r=%s",
            [](UserSettings& s) { s.amazonUrl.clear(); },
            u"tarnel.ini, Zeile 15: AmazonUrl=https://az.example/s?q=%s&r=%s ist keine Adresse der Form "
            "https://HOST/PFAD?ANFRAGE mit genau einem %s für die Suchanfrage; es gilt die eingebaute Adresse."_s },
        BrokenEntry { "AddressWithoutQuery", "AmazonUrl=https://completion.amazon.de/api",
            [](UserSettings& s) { s.amazonUrl.clear(); },
            u"tarnel.ini, Zeile 15: AmazonUrl=https://completion.amazon.de/api ist keine Adresse der Form "
            "https://HOST/PFAD?ANFRAGE mit genau einem %s für die Suchanfrage; es gilt die eingebaute Adresse."_s },
        BrokenEntry { "AddressOfAnotherScheme", "YouTubeUrl=ftp://example.com/?q=%s",
            [](UserSettings& s) { s.youTubeUrl.clear(); },
            u"tarnel.ini, Zeile 14: YouTubeUrl=ftp://example.com/?q=%s ist keine Adresse der Form "
            "https://HOST/PFAD?ANFRAGE mit genau einem %s für die Suchanfrage; es gilt die eingebaute Adresse."_s },
        BrokenEntry { "UnknownKey", "Sprache=de", keep,
            u"tarnel.ini, Zeile 13: Sprache=de ist kein bekannter Eintrag; er bleibt in der Datei, wird aber nicht "
            "verwendet."_s,
            {}, 13, true },
        BrokenEntry { "KeyOutsideTheGroup", "GoogleLanguage=fr", keep,
            u"tarnel.ini, Zeile 1: GoogleLanguage=fr ist kein bekannter Eintrag; er bleibt in der Datei, wird aber "
            "nicht verwendet."_s,
            {}, 1, true },
        BrokenEntry { "UnknownSourceKey", "EbayUrl=https://example.com/?q=%s", keep,
            u"tarnel.ini, Zeile 16: EbayUrl=https://example.com/?q=%s ist kein bekannter Eintrag; er bleibt in der "
            "Datei, wird aber nicht verwendet."_s,
            {}, 16, true },
        BrokenEntry { "NotAnEntry", "Tiefe 2", keep,
            u"tarnel.ini, Zeile 13: \"Tiefe 2\" ist kein Eintrag der Form Name=Wert; die Zeile wird übergangen."_s, {},
            13 },
        BrokenEntry { "NotAnEntryNamingAProxy", "Proxy socks5://10.0.0.6:1080", keep,
            u"tarnel.ini, Zeile 13: \"Proxy socks5://10.0.0.6:1080\" ist kein Eintrag der Form Name=Wert; "_s
                + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft (Zeile 13): \"Proxy socks5://10.0.0.6:1080\" ist "
            "kein Eintrag der Form Name=Wert. Es wurde keine Anfrage gesendet."_s,
            13 }),
    [](const testing::TestParamInfo<BrokenEntry>& param) { return std::string(param.param.name); });

// A file that is rejected as a whole, so there is no line number to tell and nothing of it to
// expect in the settings.
struct UnusableFile {
    const char* name;
    QByteArray bytes;
    QString told; // the start's message after the file's name
    QString proxyProblem;
};

void PrintTo(const UnusableFile& file, std::ostream* out)
{
    *out << file.name;
}

// Has no members of its own; it ties the parameter type to the test, and the table below supplies
// the values.
class UnusableFileTest : public testing::TestWithParam<UnusableFile> { };

// A file without a single entry gives the defaults with one message for the whole. It
// stops the requests only when its text may hold a proxy choice.
TEST_P(UnusableFileTest, GivesTheDefaultsAndIsLeftAsItIs)
{
    TestFolder folder;
    folder.write(u"tarnel.ini"_s, GetParam().bytes);
    const UserSettingsReading reading = ReadUserSettings(folder.file(u"tarnel.ini"_s));
    // Even where the file may name a proxy, the mode and the list stay at their defaults. Only
    // proxyProblem tells such a file from a harmless one.
    UserSettings expected;
    expected.proxyProblem = GetParam().proxyProblem;
    EXPECT_TRUE(reading.settings == expected) << reading.settings.proxyProblem.toStdString();
    EXPECT_EQ(reading.message,
        u"Die Einstellungsdatei "_s + QDir::toNativeSeparators(folder.file(u"tarnel.ini"_s)) + GetParam().told
            + u"\nOK in „Einstellungen“ schreibt die Datei neu; die bisherige bleibt als tarnel.ini.bak erhalten.");
    // As with single faults, the bytes must be untouched after reading, since they are what a
    // later save keeps as the copy.
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), GetParam().bytes);
}

// The byte arrays are given their length because they contain zero bytes, at which a plain C
// string would end. The 58 in the last case is 29 characters of 2 bytes: 17 for the section line
// with its line end and 12 for the proxy line. Only that case expects a proxy problem: its text
// names a proxy, though it cannot be read as entries.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableFileTest,
    testing::Values(
        UnusableFile { "BinaryGarbage", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18),
            u" ist keine INI-Datei. Es gelten die Standardeinstellungen."_s, {} },
        UnusableFile { "TextWithoutSettings", "Hallo Welt\nnoch eine Zeile\n",
            u" ist keine INI-Datei. Es gelten die Standardeinstellungen."_s, {} },
        // As a Windows editor saves "Unicode": every other byte is 0.
        UnusableFile { "Utf16WithAProxy",
            QByteArray("\xff\xfe", 2) + QByteArray::fromRawData(reinterpret_cast<const char*>(u"[Einstellungen]\r\nProxy=list\r\n"), 58),
            u" ist keine INI-Datei. Es gelten die Standardeinstellungen; "_s + NoRequest,
            u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft: die Datei ist keine INI-Datei. Es wurde keine "
            "Anfrage gesendet."_s }),
    [](const testing::TestParamInfo<UnusableFile>& param) { return std::string(param.param.name); });

// A file of junk around one entry lists only the first lines, and still the entry counts.
TEST(UserSettingsFile, ManyBrokenLinesAreListedUpToTen)
{
    TestFolder folder;
    QByteArray bytes = "[Einstellungen]\nPauseMs=5\n";
    // The twelve lines are numbers 3 to 14 of the file, after the section and the one sound entry.
    for (int i = 0; i < 12; ++i)
        bytes += "kaputt\n";
    folder.write(u"tarnel.ini"_s, bytes);
    const UserSettingsReading reading = ReadUserSettings(folder.file(u"tarnel.ini"_s));
    EXPECT_EQ(reading.settings.pauseMs, 5);
    const QStringList told = reading.message.split(u'\n');
    // 13 parts: the heading, ten listed lines, the count of the rest and the closing line about
    // the copy. ASSERT, because the indexes below would be out of range in a shorter list.
    ASSERT_EQ(told.size(), 13) << reading.message.toStdString();
    EXPECT_EQ(told[10], u"tarnel.ini, Zeile 12: \"kaputt\" ist kein Eintrag der Form Name=Wert; die Zeile wird "
                        "übergangen."_s);
    EXPECT_EQ(told[11], u"… und 2 weitere."_s);
}

// OK in "Einstellungen" on a file with broken entries: every entry that could be read is
// written again with the change, the window's place and others' entries stay, and the
// old file is kept beside it first.
TEST(UserSettingsFile, WritingAfterBrokenEntriesKeepsTheReadableOnesAndTheOldFile)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    // A mix of faults and sound entries over several sections. Depth, Proxy, the line "kaputt" and
    // AmazonUrl are broken, Farbe is unknown, and the rest must survive the save.
    const QByteArray old = "[Einstellungen]\nGoogleLanguage=de\nDepth=7\nPauseMs=250\nProxy=List\n"
                           "ProxyList=http://10.0.0.5:3128\nkaputt\n"
                           "[Quellen]\nYouTubeUrl=https://yt.example/s?q=%s\nAmazonUrl=https://az.example/%s%s\n"
                           "[Andere]\nFarbe=blau\n"
                           "[Fenster]\nLeft=40\nTop=30\nWidth=720\nHeight=520\nMaximised=1\n";
    folder.write(u"tarnel.ini"_s, old);
    // A copy from an earlier time is in the way. It has to give way to the file that is being
    // replaced now.
    folder.write(u"tarnel.ini.bak"_s, "eine ältere Kopie\n");

    // What the dialog shows, with one change.
    UserSettings chosen = ReadUserSettings(file).settings;
    // The settings just read carry a proxyProblem because of Proxy=List. It must not outlive the
    // save: the comparison further down expects it to be empty.
    chosen.bingMarket = u"de-AT"_s;
    WriteUserSettings(file, chosen);

    // Compared with the original bytes, so the copy must hold the faults as well and not a tidied
    // form of the file.
    EXPECT_EQ(folder.read(u"tarnel.ini.bak"_s), old);
    // Depth, the proxy mode and the Amazon address are left at their defaults, since their entries
    // were broken. The proxy list was sound and stays although the mode beside it was not.
    UserSettings expected;
    expected.googleLanguage = u"de"_s;
    expected.bingMarket = u"de-AT"_s;
    expected.pauseMs = 250;
    expected.proxyList = QStringList { u"http://10.0.0.5:3128"_s };
    expected.youTubeUrl = u"https://yt.example/s?q=%s"_s;
    const UserSettingsReading again = ReadUserSettings(file);
    EXPECT_TRUE(again.settings == expected) << folder.read(u"tarnel.ini"_s).toStdString();
    // Only the entry of the other section is told still: it stays, unused.
    const QStringList told = again.message.split(u'\n');
    // Two lines, the heading and the unknown entry. The closing line is absent because saving
    // would no longer lose anything.
    ASSERT_EQ(told.size(), 2) << again.message.toStdString();
    // Only the end is compared, so the test does not depend on the line at which the entry stands
    // after the rewrite.
    EXPECT_TRUE(told[1].endsWith(
        u"Farbe=blau ist kein bekannter Eintrag; er bleibt in der Datei, wird aber nicht verwendet."_s))
        << told[1].toStdString();
    // The window's place shares the file but not the settings type. Saving settings must carry it
    // over, or the window would forget where it was. ASSERT comes before the optional is opened.
    const std::optional<WindowPlace> place = ReadWindowPlace(file);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->normal, QRect(40, 30, 720, 520));
    EXPECT_TRUE(place->maximised);

    // The next OK drops nothing: the copy stays that of the broken file.
    WriteUserSettings(file, again.settings);
    // The file now holds just an unknown entry, which is no reason for a copy. A copy at this save
    // would replace the user's broken original with the already rewritten file.
    EXPECT_EQ(folder.read(u"tarnel.ini.bak"_s), old);
}

// A file with no entry in it is replaced by a new one of the settings alone.
TEST(UserSettingsFile, WritingOverAFileThatIsNoIniFileBeginsANewOne)
{
    TestFolder folder;
    UserSettings chosen;
    chosen.pauseMs = 100;
    // The first save goes to a missing file and gives the bytes that the save over junk has to
    // match exactly.
    WriteUserSettings(folder.file(u"tarnel.ini"_s), chosen);
    const QByteArray fresh = folder.read(u"tarnel.ini"_s);

    // The length of 13 includes the zero byte and the one after it. A=B looks like an entry on its
    // own line, yet nothing of it may appear in the new file.
    const QByteArray junk("\x89PNG\r\n\x1a\nA=B\0\xff", 13);
    folder.write(u"tarnel.ini"_s, junk);
    WriteUserSettings(folder.file(u"tarnel.ini"_s), chosen);
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), fresh);
    EXPECT_EQ(folder.read(u"tarnel.ini.bak"_s), junk);
}

// A file that cannot be read may hold a proxy choice: nothing goes out, and nothing
// replaces it that could not be kept first.
TEST(UserSettingsFile, AFileThatCannotBeReadStopsTheRequestsAndIsNotReplaced)
{
    TestFolder folder;
    const QByteArray bytes = "[Einstellungen]\nProxy=list\nProxyList=http://10.0.0.5:3128\n";
    folder.write(u"tarnel.ini"_s, bytes);
    // Read rights apply only to a process without the rights of root.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    // The owner may write but not read. Reading fails, and so does making a copy, while the file
    // and the folder could still be written: a save that skipped the copy would destroy a proxy
    // choice nobody has seen.
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"tarnel.ini"_s)).constData(), 0200), 0);
    const QString file = folder.file(u"tarnel.ini"_s);

    // The child reports by number, as a failed EXPECT in another process would not reach this one.
    // 1 is a wrong message, 2 a wrong proxy problem, 3 a wrong proxy choice, 4 an error with
    // another text, 5 a save that went through, and 0 is success.
    const int code = InChild([&file] {
        DropRoot();
        const UserSettingsReading reading = ReadUserSettings(file);
        if (reading.message
            != u"Die Einstellungsdatei %1 kann nicht gelesen werden. Es gelten die Standardeinstellungen; es wird "
               "keine Anfrage gesendet, bis gültige Einstellungen gespeichert sind."_s.arg(
                   QDir::toNativeSeparators(file)))
            return 1;
        if (reading.settings.proxyProblem
            != u"Die Proxy-Einstellung in tarnel.ini ist fehlerhaft: die Datei kann nicht gelesen werden. Es wurde "
               "keine Anfrage gesendet."_s)
            return 2;
        // With a problem present the choice must come out as the list with nothing in it. The
        // plain default, None, would let requests go out without the proxy the file may have asked
        // for.
        if (ProxyChoiceOf(reading.settings) != ProxyChoice { ProxyMode::List, {} })
            return 3;
        try {
            WriteUserSettings(file, UserSettings {});
        } catch (const AppError& error) {
            // Part of the text is enough to show that the save failed at keeping the copy and not
            // at some later step.
            return error.message().contains(u"tarnel.ini.bak aufbewahren"_s) ? 0 : 4;
        }
        return 5;
    });
    EXPECT_EQ(code, 0);
    // Gives the owner read rights again before the bytes are compared; without them the comparison
    // would fail when the tests do not run as root.
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"tarnel.ini"_s)).constData(), 0600), 0);
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), bytes);
    EXPECT_FALSE(folder.exists(u"tarnel.ini.bak"_s));
}

TEST(UserSettingsFile, AFolderInPlaceOfTheFileCanBeNeitherReadNorWritten)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    // Creates a folder under the very name of the settings file, so opening it as a file fails
    // although the name exists.
    ASSERT_TRUE(QDir().mkpath(file));

    // A folder holds no proxy choice: requests go out with the defaults.
    const UserSettingsReading reading = ReadUserSettings(file);
    // Unlike the unreadable file above, the message ends after the defaults and does not speak of
    // stopped requests.
    EXPECT_EQ(reading.message,
        u"Die Einstellungsdatei %1 kann nicht gelesen werden. Es gelten die "
        "Standardeinstellungen."_s.arg(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(reading.settings == UserSettings {});
    try {
        WriteUserSettings(file, UserSettings {});
        // Reached only when nothing was thrown; without this line a save that wrongly reports
        // success would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(),
            u"Die Einstellungen können nicht in %1 gespeichert werden. Sie gelten bis zum "
            "Ende des Programms."_s.arg(QDir::toNativeSeparators(file)));
    }
}

// The folder is open to everyone, so its rights alone would allow a new file to be put in the old
// one's place. The save must respect the read-only mode of the file itself.
TEST(UserSettingsFile, AReadOnlyFileIsNotReplaced)
{
    TestFolder folder;
    folder.write(u"tarnel.ini"_s, "[Einstellungen]\nPauseMs=5\n");
    // Write rights apply only to a process without the rights of root.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"tarnel.ini"_s)).constData(), 0444), 0);
    const QString file = folder.file(u"tarnel.ini"_s);

    // 1 means that the file could not be read as expected, 2 that the save went through without an
    // error. The text of the error does not matter here.
    const int code = InChild([&file] {
        DropRoot();
        if (ReadUserSettings(file).settings.pauseMs != 5)
            return 1;
        UserSettings changed;
        changed.pauseMs = 7;
        try {
            WriteUserSettings(file, changed);
        } catch (const AppError&) {
            return 0;
        }
        return 2;
    });
    EXPECT_EQ(code, 0);
    // Also catches a save that reports an error after it has already changed or emptied the file.
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), "[Einstellungen]\nPauseMs=5\n");
}

// Settings as a dialog could hand them over, with the one message expected for them; no file is
// involved.
struct Problem {
    const char* name;
    UserSettings settings;
    QString message; // empty: fine
};

class UserSettingsProblemTest : public testing::TestWithParam<Problem> { };

TEST_P(UserSettingsProblemTest, NamesWhatIsWrong)
{
    EXPECT_EQ(UserSettingsProblem(GetParam().settings), GetParam().message);
}

// Starts from the defaults and applies one change, so each case shows only what makes it special.
// The parameter is a plain function pointer, which a lambda fits only when it captures nothing.
UserSettings with(void (*change)(UserSettings&))
{
    UserSettings settings;
    change(settings);
    return settings;
}

// The limits are tried from both sides: 8 requests and 60000 ms pass in CommonCodes, 9 and 60001
// are refused. The market code in TooLong has 17 characters, one more than allowed. In Placeholder
// the typed text looks like a place for QString's arg; filling the message in several steps would
// replace part of it.
INSTANTIATE_TEST_SUITE_P(Cases, UserSettingsProblemTest,
    testing::Values(Problem { "Defaults", {}, {} },
        Problem { "CommonCodes", with([](UserSettings& s) {
                     s.googleLanguage = u"de"_s;
                     s.googleCountry = u"CH"_s;
                     // A code may have more than one hyphen, as long as the whole stays within 16
                     // characters.
                     s.bingMarket = u"zh-Hant-TW"_s;
                     s.parallelRequests = 8;
                     s.pauseMs = 60000;
                 }),
            {} },
        Problem { "Umlaut", with([](UserSettings& s) { s.googleLanguage = u"dä"_s; }),
            u"Ungültige Angabe für die Sprache (Google): \"dä\". Erlaubt sind Buchstaben, Ziffern und \"-\", "
            "höchstens 16 Zeichen."_s },
        Problem { "Ampersand", with([](UserSettings& s) { s.googleCountry = u"DE&x=1"_s; }),
            u"Ungültige Angabe für das Land (Google): \"DE&x=1\". Erlaubt sind Buchstaben, Ziffern und \"-\", "
            "höchstens 16 Zeichen."_s },
        // What the user typed is shown as typed, placeholders of the message included.
        Problem { "Placeholder", with([](UserSettings& s) { s.googleLanguage = u"%1%3"_s; }),
            u"Ungültige Angabe für die Sprache (Google): \"%1%3\". Erlaubt sind Buchstaben, Ziffern und \"-\", "
            "höchstens 16 Zeichen."_s },
        Problem { "TooLong", with([](UserSettings& s) { s.bingMarket = u"de-DE-de-DE-de-DE"_s; }),
            u"Ungültige Angabe für den Markt (Bing): \"de-DE-de-DE-de-DE\". Erlaubt sind Buchstaben, Ziffern "
            "und \"-\", höchstens 16 Zeichen."_s },
        Problem { "NineRequests", with([](UserSettings& s) { s.parallelRequests = 9; }),
            u"Gleichzeitige Anfragen: 9 liegt nicht zwischen 1 und 8."_s },
        Problem { "LongPause", with([](UserSettings& s) { s.pauseMs = 60001; }),
            u"Pause zwischen Anfragen: 60001 ms liegt nicht zwischen 0 und 60000 ms."_s },
        Problem { "EmptyProxyList", with([](UserSettings& s) { s.proxyMode = ProxyMode::List; }),
            u"Proxy: Die Liste enthält keinen Proxy."_s },
        // A bad line is refused also while the list is not in use: it is kept.
        Problem { "BadProxyLine", with([](UserSettings& s) {
                     s.proxyList = QStringList { u"http://a:1"_s, u"https://b:2"_s };
                 }),
            u"Proxy-Liste, Zeile 2: \"https://b:2\" ist kein Proxy. Erlaubt sind http://HOST:PORT, "
            "socks5://HOST:PORT und socks5h://HOST:PORT."_s }),
    [](const testing::TestParamInfo<Problem>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnel::test
