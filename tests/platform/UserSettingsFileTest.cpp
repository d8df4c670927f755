#include "platform/UserSettingsFile.h"

#include "platform/AppError.h"
#include "support/ChildProcess.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

bool operator==(const UserSettings& a, const UserSettings& b)
{
    return a.googleLanguage == b.googleLanguage && a.googleCountry == b.googleCountry && a.bingMarket == b.bingMarket
        && a.parallelRequests == b.parallelRequests && a.pauseMs == b.pauseMs
        && a.waitWhenThrottled == b.waitWhenThrottled && a.proxyMode == b.proxyMode && a.proxyList == b.proxyList;
}

// The message of the AppError that reading throws; empty when it throws none.
QString readError(const QString& file)
{
    try {
        ReadUserSettings(file);
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

TEST(UserSettingsFile, WhatIsWrittenIsReadBack)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    UserSettings chosen;
    chosen.googleLanguage = u"de"_s;
    chosen.googleCountry = u"AT"_s;
    chosen.bingMarket = u"de-CH"_s;
    chosen.parallelRequests = 8;
    chosen.pauseMs = 60000;
    chosen.waitWhenThrottled = true;

    WriteUserSettings(file, chosen);
    EXPECT_TRUE(ReadUserSettings(file) == chosen);

    // Writing again replaces everything, the empty choices included.
    WriteUserSettings(file, UserSettings {});
    EXPECT_TRUE(ReadUserSettings(file) == UserSettings {});
}

// The rounds are written only when chosen, so a file of the default choices stays as
// it always was; chosen ones come back as they were.
TEST(UserSettingsFile, TheRoundsAreWrittenOnlyWhenChosen)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    WriteUserSettings(file, UserSettings {});
    const QByteArray defaults = folder.read(u"tarnel.ini"_s);
    EXPECT_FALSE(defaults.contains("Depth")) << defaults.toStdString();
    EXPECT_FALSE(defaults.contains("MaxRequestsPerRound")) << defaults.toStdString();

    UserSettings chosen;
    chosen.depth = 3;
    chosen.maxRequestsPerRound = 10000;
    WriteUserSettings(file, chosen);
    const UserSettings read = ReadUserSettings(file);
    EXPECT_EQ(read.depth, 3);
    EXPECT_EQ(read.maxRequestsPerRound, 10000);
    WriteUserSettings(file, UserSettings {});
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), defaults);
}

// Likewise the proxy: a list is kept also while another mode is chosen.
TEST(UserSettingsFile, TheProxyIsWrittenOnlyWhenChosen)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    WriteUserSettings(file, UserSettings {});
    const QByteArray defaults = folder.read(u"tarnel.ini"_s);
    EXPECT_FALSE(defaults.contains("Proxy")) << defaults.toStdString();

    for (const ProxyMode mode : { ProxyMode::List, ProxyMode::System, ProxyMode::None }) {
        UserSettings chosen;
        chosen.proxyMode = mode;
        chosen.proxyList = QStringList { u"http://10.0.0.5:3128"_s, u"socks5h://proxy.example:1080"_s };
        WriteUserSettings(file, chosen);
        EXPECT_TRUE(ReadUserSettings(file) == chosen) << folder.read(u"tarnel.ini"_s).toStdString();
    }
    WriteUserSettings(file, UserSettings {});
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), defaults);
}

TEST(UserSettingsFile, AMissingFileGivesTheDefaultsAndIsNotWritten)
{
    TestFolder folder;
    EXPECT_TRUE(ReadUserSettings(folder.file(u"tarnel.ini"_s)) == UserSettings {});
    EXPECT_FALSE(folder.exists(u"tarnel.ini"_s));
}

TEST(UserSettingsFile, AHandWrittenFileWithSomeSettingsKeepsTheDefaultsOfTheOthers)
{
    TestFolder folder;
    folder.write(u"tarnel.ini"_s, "; mine\r\n[Einstellungen]\r\nBingMarket = en-US\r\nPauseMs=250\r\n");
    const UserSettings read = ReadUserSettings(folder.file(u"tarnel.ini"_s));
    EXPECT_EQ(read.bingMarket, u"en-US"_s);
    EXPECT_EQ(read.pauseMs, 250);
    EXPECT_EQ(read.parallelRequests, 1);
    EXPECT_TRUE(read.googleLanguage.isEmpty());
}

struct BrokenFile {
    const char* name;
    QByteArray bytes;
};

class BrokenSettingsFileTest : public testing::TestWithParam<BrokenFile> { };

TEST_P(BrokenSettingsFileTest, IsReportedInGermanAndLeftAsItIs)
{
    TestFolder folder;
    folder.write(u"tarnel.ini"_s, GetParam().bytes);
    const QString message = readError(folder.file(u"tarnel.ini"_s));
    EXPECT_TRUE(
        message.startsWith(u"Die Einstellungsdatei "_s + QDir::toNativeSeparators(folder.file(u"tarnel.ini"_s))))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(u"Es gelten die Standardeinstellungen."_s)) << message.toStdString();
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSettingsFileTest,
    testing::Values(BrokenFile { "BinaryGarbage", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) },
        BrokenFile { "TextWithoutSettings", "Hallo Welt\nnoch eine Zeile\n" },
        BrokenFile { "UnknownKey", "[Einstellungen]\nSprache=de\n" },
        BrokenFile { "KeyOutsideTheGroup", "GoogleLanguage=de\n" },
        BrokenFile { "TooManyRequests", "[Einstellungen]\nParallelRequests=9\n" },
        BrokenFile { "NoRequests", "[Einstellungen]\nParallelRequests=0\n" },
        BrokenFile { "NegativePause", "[Einstellungen]\nPauseMs=-5\n" },
        BrokenFile { "PauseTooLong", "[Einstellungen]\nPauseMs=60001\n" },
        BrokenFile { "HugeNumber", "[Einstellungen]\nPauseMs=99999999999999999999\n" },
        BrokenFile { "WordForANumber", "[Einstellungen]\nParallelRequests=vier\n" },
        BrokenFile { "WaitNeitherZeroNorOne", "[Einstellungen]\nWaitWhenThrottled=ja\n" },
        BrokenFile { "MarketWithBlank", "[Einstellungen]\nBingMarket=de DE\n" },
        BrokenFile { "LanguageAsList", "[Einstellungen]\nGoogleLanguage=de, en\n" },
        BrokenFile { "CountryWithAmpersand", "[Einstellungen]\nGoogleCountry=DE&x=1\n" },
        BrokenFile { "AddressWithoutQuery", "[Quellen]\nAmazonUrl=https://completion.amazon.de/api\n" },
        BrokenFile { "AddressOfAnotherScheme", "[Quellen]\nYouTubeUrl=ftp://example.com/?q=%s\n" },
        BrokenFile { "DepthFour", "[Einstellungen]\nDepth=4\n" },
        BrokenFile { "NoRequestsPerRound", "[Einstellungen]\nMaxRequestsPerRound=0\n" },
        BrokenFile { "TooManyRequestsPerRound", "[Einstellungen]\nMaxRequestsPerRound=10001\n" },
        BrokenFile { "UnknownSourceKey", "[Quellen]\nEbayUrl=https://example.com/?q=%s\n" },
        BrokenFile { "UnknownProxyMode", "[Einstellungen]\nProxy=socks\n" },
        BrokenFile { "ProxyListWithoutProxy", "[Einstellungen]\nProxy=list\n" },
        BrokenFile { "ProxyListWithBadLine", "[Einstellungen]\nProxyList=http://a:1\\nproxy.example:3128\n" },
        BrokenFile { "ProxyWithPassword", "[Einstellungen]\nProxy=list\nProxyList=http://ich:geheim@a:1\n" }),
    [](const testing::TestParamInfo<BrokenFile>& param) { return std::string(param.param.name); });

TEST(UserSettingsFile, AFolderInPlaceOfTheFileCanBeNeitherReadNorWritten)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    ASSERT_TRUE(QDir().mkpath(file));

    EXPECT_EQ(readError(file),
        u"Die Einstellungsdatei %1 kann nicht gelesen werden. Es gelten die "
        "Standardeinstellungen."_s.arg(QDir::toNativeSeparators(file)));
    try {
        WriteUserSettings(file, UserSettings {});
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(),
            u"Die Einstellungen können nicht in %1 gespeichert werden. Sie gelten bis zum "
            "Ende des Programms."_s.arg(QDir::toNativeSeparators(file)));
    }
}

TEST(UserSettingsFile, AReadOnlyFileIsNotReplaced)
{
    TestFolder folder;
    folder.write(u"tarnel.ini"_s, "[Einstellungen]\nPauseMs=5\n");
    // Write rights apply only to a process without the rights of root.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder.file(u"tarnel.ini"_s)).constData(), 0444), 0);
    const QString file = folder.file(u"tarnel.ini"_s);

    const int code = InChild([&file] {
        DropRoot();
        if (ReadUserSettings(file).pauseMs != 5)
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
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), "[Einstellungen]\nPauseMs=5\n");
}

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

UserSettings with(void (*change)(UserSettings&))
{
    UserSettings settings;
    change(settings);
    return settings;
}

INSTANTIATE_TEST_SUITE_P(Cases, UserSettingsProblemTest,
    testing::Values(Problem { "Defaults", {}, {} },
        Problem { "CommonCodes", with([](UserSettings& s) {
                     s.googleLanguage = u"de"_s;
                     s.googleCountry = u"CH"_s;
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
