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
        EXPECT_EQ(ReadUserSettings(file).settings.parallelRequests, UserSettings {}.parallelRequests);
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
        EXPECT_EQ(ReadUserSettings(folder.file(u"tarnel.ini"_s)).settings.googleLanguage, u"de"_s);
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
    EXPECT_EQ(ReadUserSettings(file).settings.parallelRequests, 3);

    chosen.parallelRequests = 5;
    WriteUserSettings(file, chosen);
    EXPECT_EQ(ReadUserSettings(file).settings.parallelRequests, 5);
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

// A kept place is clamped to the screen that shows it: the whole window, its frame
// (a title bar of 30 pixels, mostly) around the inner area included, lies in the
// screen's area for windows.
TEST(WindowPlaceFile, ClampToScreenPutsTheWholeWindowOnTheScreen)
{
    const QRect first(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1920, 1080); // right of the first
    const QRect belowPanel(0, 40, 1280, 984); // a panel takes the top 40 pixels
    const QMargins bar(0, 30, 0, 0);
    const QMargins borders(4, 30, 4, 4);
    struct Case {
        const char* what;
        QRect normal;
        QRect available;
        QMargins frame;
        QRect expected;
    };
    const Case cases[] = {
        { "fits", QRect(100, 100, 800, 600), first, bar, QRect(100, 100, 800, 600) },
        { "fits exactly", QRect(0, 30, 1280, 994), first, bar, QRect(0, 30, 1280, 994) },
        { "fits exactly with borders", QRect(4, 30, 1272, 990), first, borders, QRect(4, 30, 1272, 990) },
        { "too large", QRect(0, 0, 2400, 1600), first, bar, QRect(0, 30, 1280, 994) },
        { "too large, elsewhere", QRect(-500, 700, 2400, 1600), first, bar, QRect(0, 30, 1280, 994) },
        { "too large with borders", QRect(0, 0, 2400, 1600), first, borders, QRect(4, 30, 1272, 990) },
        { "off the right edge", QRect(1000, 100, 800, 600), first, bar, QRect(480, 100, 800, 600) },
        { "off the right edge with borders", QRect(1000, 100, 800, 600), first, borders, QRect(476, 100, 800, 600) },
        { "off the bottom edge", QRect(100, 1010, 800, 600), first, bar, QRect(100, 424, 800, 600) },
        { "off the bottom edge with borders", QRect(100, 1010, 800, 600), first, borders, QRect(100, 420, 800, 600) },
        { "negative", QRect(-300, -50, 800, 600), first, bar, QRect(0, 30, 800, 600) },
        { "title bar above the top", QRect(100, 10, 800, 600), first, bar, QRect(100, 30, 800, 600) },
        { "no frame", QRect(100, 0, 800, 600), first, QMargins(), QRect(100, 0, 800, 600) },
        { "below a panel", QRect(100, 50, 800, 600), belowPanel, bar, QRect(100, 70, 800, 600) },
        { "second screen", QRect(1500, 200, 800, 600), second, bar, QRect(1500, 200, 800, 600) },
        { "second screen, off its right edge", QRect(3000, 500, 800, 600), second, bar, QRect(2400, 480, 800, 600) },
        { "second screen, left of it", QRect(100, 100, 800, 600), second, bar, QRect(1280, 100, 800, 600) },
        { "second screen, too large", QRect(1280, 0, 2400, 1600), second, bar, QRect(1280, 30, 1920, 1050) },
        { "no screen known", QRect(5000, 4000, 800, 600), QRect(), bar, QRect(5000, 4000, 800, 600) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClampToScreen(c.normal, c.available, c.frame), c.expected);
    }
    // A frame taller than the screen leaves nothing that fits, yet a window of some size.
    EXPECT_FALSE(ClampToScreen(QRect(0, 0, 300, 200), QRect(0, 0, 640, 20), bar).isEmpty());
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
