// The main window's size, place and maximised state outlast the run in tarnel.ini.

#include "ViewTestSupport.h"
#include "platform/WindowPlaceFile.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

TEST(WindowPlace, TheNextStartOpensWhereTheWindowClosed)
{
    struct Case {
        QRect normal;
        bool maximised;
    };
    const Case cases[] = { { QRect(40, 30, 720, 520), false }, { QRect(60, 50, 700, 500), true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximised ? "maximised" : "normal");
        WindowFixture w;
        w.window().setGeometry(c.normal);
        if (c.maximised)
            w.window().showMaximized();
        ProcessEvents();
        ASSERT_TRUE(w.window().close());

        MainWindow next(w.form());
        next.show();
        ProcessEvents();
        EXPECT_EQ(next.isMaximized(), c.maximised);
        EXPECT_EQ(next.normalGeometry(), c.normal);
        if (c.maximised) {
            EXPECT_EQ(next.frameGeometry(), next.screen()->availableGeometry()); // the frame fills it
        } else {
            EXPECT_EQ(next.geometry(), c.normal);
        }
    }
}

// Without a usable place the window opens at its default size where the window system
// puts it; a place on a screen that is gone counts as none, its maximised state not.
TEST(WindowPlace, NoUsablePlaceGivesTheDefault)
{
    struct Case {
        const char* section;
        bool maximised;
    };
    const Case cases[] = {
        { "", false },
        { "[Fenster]\nLeft=5000\nTop=4000\nWidth=720\nHeight=520\nMaximised=0\n", false },
        { "[Fenster]\nLeft=-2000\nTop=30\nWidth=720\nHeight=520\nMaximised=1\n", true },
        { "[Fenster]\nLeft=40\nTop=30\nWidth=breit\nHeight=520\nMaximised=0\n", false },
        { "[Fenster]\nLeft=40\nTop=30\nWidth=720\nHeight=520\nMaximised=ja\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        WindowFixture w;
        const QSize defaultSize = w.window().size();
        w.fixture.folder.write(u"tarnel.ini"_s, c.section);

        MainWindow next(w.form());
        EXPECT_FALSE(next.testAttribute(Qt::WA_Moved));
        next.show();
        ProcessEvents();
        EXPECT_EQ(next.isMaximized(), c.maximised);
        if (c.maximised) {
            EXPECT_EQ(next.frameGeometry(), next.screen()->availableGeometry());
        } else {
            EXPECT_EQ(next.size(), defaultSize);
        }
    }
}

// Closing keeps the place beside the settings; the settings stay as they were.
TEST(WindowPlace, ClosingKeepsTheSettings)
{
    WindowFixture w;
    UserSettings chosen;
    chosen.googleLanguage = u"de"_s;
    w.form().StoreUserSettings(chosen);
    const QByteArray settings = w.fixture.folder.read(u"tarnel.ini"_s);

    w.window().setGeometry(40, 30, 720, 520);
    ASSERT_TRUE(w.window().close());
    EXPECT_TRUE(w.fixture.folder.read(u"tarnel.ini"_s).startsWith(settings));
    const std::optional<WindowPlace> place = ReadWindowPlace(w.form().UserSettingsFile());
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->normal, QRect(40, 30, 720, 520));
    EXPECT_FALSE(place->maximised);
}

} // namespace
} // namespace tarnel::test
