#include "platform/WindowPlaceFile.h"

#include "platform/UserSettingsFile.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

TEST(WindowPlaceFile, WhatIsWrittenIsReadBack)
{
    const WindowPlace places[] = {
        { QRect(40, 30, 720, 520), false },
        { QRect(-1500, -20, 680, 480), true }, // on a screen left of and above the first
    };
    for (const WindowPlace& place : places) {
        TestFolder folder;
        const QString file = folder.file(u"tarnel.ini"_s);
        ASSERT_TRUE(WriteWindowPlace(file, place));
        const std::optional<WindowPlace> read = ReadWindowPlace(file);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->normal, place.normal);
        EXPECT_EQ(read->maximised, place.maximised);
        // The settings see none of it.
        EXPECT_EQ(ReadUserSettings(file).parallelRequests, UserSettings {}.parallelRequests);
    }
}

// Whatever is wrong with the section, the window takes its default place, and the
// settings beside it are read as ever.
TEST(WindowPlaceFile, AMissingOrBrokenSectionGivesNoPlace)
{
    const char* const sections[] = {
        "",
        "[Fenster]\nLeft=40\nTop=30\nWidth=720\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=720\nHeight=abc\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=0\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=-720\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=4 0\nTop=30\nWidth=720\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=-\nTop=30\nWidth=720\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30,5\nWidth=720\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=99999999999\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=720\nHeight=520\nMaximised=2\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=720\nHeight=520\nMaximised=\n",
    };
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        TestFolder folder;
        folder.write(u"tarnel.ini"_s, QByteArray("[Einstellungen]\nGoogleLanguage=de\n\n") + section);
        EXPECT_FALSE(ReadWindowPlace(folder.file(u"tarnel.ini"_s)).has_value());
        EXPECT_EQ(ReadUserSettings(folder.file(u"tarnel.ini"_s)).googleLanguage, u"de"_s);
    }
    TestFolder folder;
    EXPECT_FALSE(ReadWindowPlace(folder.file(u"tarnel.ini"_s)).has_value());
}

// The window's place and the settings share the file; writing one keeps the other.
TEST(WindowPlaceFile, ThePlaceAndTheSettingsKeepEachOther)
{
    TestFolder folder;
    const QString file = folder.file(u"tarnel.ini"_s);
    UserSettings chosen;
    chosen.googleLanguage = u"de"_s;
    chosen.parallelRequests = 3;
    WriteUserSettings(file, chosen);
    const QByteArray settingsOnly = folder.read(u"tarnel.ini"_s);

    ASSERT_TRUE(WriteWindowPlace(file, { QRect(40, 30, 720, 520), true }));
    const QByteArray both = folder.read(u"tarnel.ini"_s);
    EXPECT_TRUE(both.startsWith(settingsOnly)) << both.toStdString();
    EXPECT_EQ(ReadUserSettings(file).parallelRequests, 3);

    chosen.parallelRequests = 5;
    WriteUserSettings(file, chosen);
    EXPECT_EQ(ReadUserSettings(file).parallelRequests, 5);
    const std::optional<WindowPlace> place = ReadWindowPlace(file);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->normal, QRect(40, 30, 720, 520));
    EXPECT_TRUE(place->maximised);

    // A place written again replaces the old one and nothing else.
    ASSERT_TRUE(WriteWindowPlace(file, { QRect(40, 30, 720, 520), true }));
    const QByteArray again = folder.read(u"tarnel.ini"_s);
    ASSERT_TRUE(WriteWindowPlace(file, { QRect(40, 30, 720, 520), true }));
    EXPECT_EQ(folder.read(u"tarnel.ini"_s), again);
}

// A settings file that the start reported broken stays as the user left it.
TEST(WindowPlaceFile, ABrokenSettingsFileIsNotTouched)
{
    const QByteArray files[] = {
        "[Einstellungen]\nParallelRequests=12\n",
        "[Einstellungen]\nUnbekannt=1\n",
        "kein Einstellungstext\n",
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        TestFolder folder;
        folder.write(u"tarnel.ini"_s, bytes);
        EXPECT_FALSE(WriteWindowPlace(folder.file(u"tarnel.ini"_s), { QRect(40, 30, 720, 520), false }));
        EXPECT_EQ(folder.read(u"tarnel.ini"_s), bytes);
    }
}

} // namespace
} // namespace tarnel::test
