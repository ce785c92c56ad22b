#include "Platform/LoginItem.hpp"
#include "Platform/ReadFile.hpp"
#include "Platform/SysRoot.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::login::MainApp;
using platform::login::Status;

namespace {

// A configuration home of this test's own (tests of this executable run side by side).
fs::path configHome() {
    const fs::path home = platform::systemPath(std::string("/login-") +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return home;
}

const MainApp app("com.tovrin.Tovrin", "/Applications/Tovrin.app/Contents/MacOS/Tovrin");

} // namespace

TEST(LoginItem, TheProgramIsOneQuotedExecArgument) {
    const struct {
        const char* program;
        std::optional<std::string> exec;
    } cases[] = {
        {"/opt/Tovrin.app/Contents/MacOS/Tovrin", R"("/opt/Tovrin.app/Contents/MacOS/Tovrin")"},
        {"/home/me/My Apps/Tovrin", R"("/home/me/My Apps/Tovrin")"},
        // A quote, a backtick and a dollar are escaped inside the quotes; a
        // backslash too, and then written twice again as the entry's strings are.
        {R"(/x/"a"/`b`/$c)", R"("/x/\\"a\\"/\\`b\\`/\\$c")"},
        {R"(/x/back\slash)", R"("/x/back\\\\slash")"},
        {"/x/100%/T", R"("/x/100%%/T")"},
        {"/x/line\nExec=/bin/rm", std::nullopt},
        {"/x/tab\there", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::login::execArgument(c.program), c.exec) << c.program;
}

TEST(LoginItem, PresentIsEnabledAbsentIsNotRegistered) {
    const fs::path home = configHome();
    EXPECT_EQ(app.entryPath(), (home / "autostart/com.tovrin.Tovrin.desktop").string());
    EXPECT_EQ(app.status(), Status::notRegistered);

    ASSERT_EQ(app.registerApp(), std::nullopt);
    EXPECT_EQ(app.status(), Status::enabled);
    EXPECT_EQ(platform::readRegularFile(app.entryPath()).value_or(""),
              "[Desktop Entry]\nType=Application\nName=Tovrin\n"
              "Exec=\"/Applications/Tovrin.app/Contents/MacOS/Tovrin\"\n");
    ASSERT_EQ(app.registerApp(), std::nullopt); // again: replaced, nothing left beside it
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "autostart"), fs::directory_iterator()), 1);

    ASSERT_EQ(app.unregisterApp(), std::nullopt);
    EXPECT_EQ(app.status(), Status::notRegistered);
    EXPECT_EQ(app.unregisterApp(), std::nullopt) << "nothing to remove is no failure";
}

// The desktop's own checker reads the entries we write, awkward paths included:
// a session skips an entry it cannot parse, and the application would not start.
TEST(LoginItem, TheDesktopAcceptsTheEntry) {
    const fs::path home = configHome();
    for (const char* program : {"/Applications/Tovrin.app/Contents/MacOS/Tovrin", "/home/me/My Apps/Tovrin",
                                R"(/x/"a"/`b`/$c)", R"(/x/back\slash)", "/x/100%/T"}) {
        const MainApp item("com.tovrin.Tovrin", program);
        ASSERT_EQ(item.registerApp(), std::nullopt) << program;
        const std::string check = "desktop-file-validate '" + item.entryPath() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0) << program << "\n"
                                                 << platform::readRegularFile(item.entryPath()).value_or("");
    }
}

TEST(LoginItem, WithoutAConfigurationHomeTheEntryGoesUnderHome) {
    const fs::path home = configHome();
    ::setenv("HOME", home.c_str(), 1);
    for (const char* config : {"", "relative/config"}) {
        ::setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(platform::login::autostartDirectory(), (home / ".config/autostart").string());
    }
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::login::autostartDirectory(), (home / ".config/autostart").string());
}

TEST(LoginItem, AFailedWriteSaysWhyAndRegistersNothing) {
    const fs::path home = configHome();
    // Root writes anywhere: a file where the directory should be stops it all the same.
    std::ofstream(home / "autostart") << "not a directory";
    auto error = app.registerApp();
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find("autostart"), std::string::npos) << error->description;
    EXPECT_EQ(app.status(), Status::notRegistered);

    // A linked directory is not written through (the entry would land elsewhere).
    fs::remove(home / "autostart");
    fs::create_directories(home / "elsewhere");
    fs::create_directory_symlink(home / "elsewhere", home / "autostart");
    error = app.registerApp();
    ASSERT_TRUE(error);
    EXPECT_TRUE(fs::is_empty(home / "elsewhere"));
    EXPECT_EQ(app.status(), Status::notRegistered);

    const MainApp unquotable("com.tovrin.Tovrin", "/x/line\nbreak");
    fs::remove(home / "autostart");
    EXPECT_TRUE(unquotable.registerApp());
    EXPECT_FALSE(fs::exists(app.entryPath()));
}
