#include "app/AppDir.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace tarnel::test {
namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            old_ = qEnvironmentVariable(name);
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            qputenv(name_, old_->toLocal8Bit());
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<QString> old_;
};

// The per-user data folder carries the program's name, whatever the executable is
// called (this test runs as tests_app), so the program and the driver share it.
TEST(AppDir, UserDataFolderIsTarnelInTheUsersDataFolder)
{
    TestFolder home;
    const ScopedEnv homeVar("HOME", home.path());
    {
        const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(UserDataFolder(), home.path() + QStringLiteral(".local/share/tarnel/"));
    }
    const ScopedEnv xdg("XDG_DATA_HOME", home.path() + QStringLiteral("daten"));
    EXPECT_EQ(UserDataFolder(), home.path() + QStringLiteral("daten/tarnel/"));
}

// An installed copy lies in PREFIX/bin with the marker in PREFIX/share/tarnel/; it
// keeps its data in the per-user folder even when bin/ can be written. A copy without
// the marker (the build folder, a portable copy) keeps its data beside itself.
TEST(AppDir, InstalledCopyUsesTheUserFolderOthersTheirOwn)
{
    struct Case {
        const char* marker; // file put under the prefix, or nullptr
        bool userFolder;
    };
    const Case cases[] = {
        { nullptr, false },
        { "share/tarnel/installed", true },
    };
    for (const Case& c : cases) {
        TestFolder prefix;
        QDir().mkpath(prefix.file(QStringLiteral("bin")));
        if (c.marker)
            prefix.write(QString::fromLatin1(c.marker), "x");
        const ScopedEnv xdg("XDG_DATA_HOME", prefix.path() + QStringLiteral("home-data"));

        const QString appDir = ResolveAppDir(prefix.file(QStringLiteral("bin")));

        const QString expected = c.userFolder ? prefix.path() + QStringLiteral("home-data/tarnel/")
                                              : prefix.path() + QStringLiteral("bin/");
        EXPECT_EQ(appDir, expected) << (c.marker ? c.marker : "no marker");
        EXPECT_TRUE(QFileInfo(appDir).isDir()) << appDir.toStdString();
    }
}

} // namespace
} // namespace tarnel::test
