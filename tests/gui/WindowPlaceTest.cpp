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
// puts it.
TEST(WindowPlace, NoUsablePlaceGivesTheDefault)
{
    const char* const sections[] = {
        "",
        "[Fenster]\nLeft=40\nTop=30\nWidth=breit\nHeight=520\nMaximised=0\n",
        "[Fenster]\nLeft=40\nTop=30\nWidth=720\nHeight=520\nMaximised=ja\n",
    };
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        WindowFixture w;
        const QSize defaultSize = w.window().size();
        w.fixture.folder.write(u"tarnel.ini"_s, section);

        MainWindow next(w.form());
        EXPECT_FALSE(next.testAttribute(Qt::WA_Moved));
        next.show();
        ProcessEvents();
        EXPECT_FALSE(next.isMaximized());
        EXPECT_EQ(next.size(), defaultSize);
    }
}

// A place that does not fit the screen (a smaller screen now, a hand-edited file, a
// screen that is gone) is clamped to it: the window, title bar and all, comes back
// whole within the screen's area for windows, as large as the place allows.
TEST(WindowPlace, APlaceOffTheScreenComesBackWhole)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize least = WindowFixture().window().minimumSize(); // fits the screen, frame and all
    struct Case {
        const char* what;
        QRect normal;
        bool maximised;
    };
    const Case cases[] = {
        { "too large", QRect(available.topLeft(), available.size() * 3), false },
        { "off the right and bottom edges", QRect(available.bottomRight() - QPoint(10, 10), least), false },
        { "title bar below the screen", QRect(QPoint(available.left() + 20, available.bottom() + 1), least), false },
        { "on no screen", QRect(available.bottomRight() + QPoint(5000, 4000), least), false },
        { "negative", QRect(available.topLeft() - QPoint(2000, 500), least), false },
        { "maximised, on no screen", QRect(available.topLeft() - QPoint(2000, 0), least), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture w;
        ASSERT_TRUE(WriteWindowPlace(w.form().UserSettingsFile(), WindowPlace { c.normal, c.maximised }));

        MainWindow next(w.form());
        next.show();
        ProcessEvents();
        EXPECT_EQ(next.isMaximized(), c.maximised);
        const QRect normal = next.normalGeometry();
        EXPECT_TRUE(available.contains(normal))
            << normal.x() << ',' << normal.y() << ' ' << normal.width() << 'x' << normal.height();
        if (c.maximised) {
            EXPECT_EQ(next.frameGeometry(), next.screen()->availableGeometry());
            EXPECT_EQ(normal.size(), least);
            continue;
        }
        const QRect frame = next.frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height();
        if (c.normal.size() == least) {
            EXPECT_EQ(normal.size(), least);
        } else { // as large as the screen allows: the frame touches two opposite edges
            EXPECT_EQ(frame.width(), available.width());
            EXPECT_EQ(frame.height(), available.height());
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
