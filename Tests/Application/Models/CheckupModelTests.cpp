// The checkup and the login item over the real models, on the simulated Mac.
#include "Integration/ChargeService.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/CheckupModel.hpp"
#include "Models/LoginItem.hpp"
#include "Models/MacTime.hpp"
#include "QtLoop.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Json = nlohmann::json;
using tovrin::test::MacSim;
using Piece = app::Checkup::Piece;
using Level = app::Checkup::Level;
namespace fs = std::filesystem;

namespace {

// The login item's entry goes into the test's own configuration home.
fs::path configHome() {
    // Creates the directory under the test's root and overwrites XDG_CONFIG_HOME (the third setenv
    // argument is 1), so login item entries are written there.
    const fs::path home = tovrin::test::systemRoot() / "home/.config";
    fs::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    return home;
}

} // namespace

// A plain file named autostart stops the entry's directory from being made. set(true) then records
// an error naming it, keeps the old status and emits no statusChanged.
TEST(LoginItemModel, ASwitchThatFailsSaysWhyAndSpringsBack) {
    const fs::path home = configHome();
    QtLoop loop;
    app::LoginItem login;
    EXPECT_EQ(login.status(), app::LoginItem::Status::notRegistered);

    std::ofstream(home / "autostart") << "in the way";
    QSignalSpy status(&login, &app::LoginItem::statusChanged);
    login.set(true);
    ASSERT_TRUE(login.error());
    EXPECT_NE(login.error()->find("autostart"), std::string::npos);
    EXPECT_EQ(login.status(), app::LoginItem::Status::notRegistered);
    EXPECT_EQ(status.count(), 0);

    // Once the file is removed, set(true) writes autostart/com.tovrin.Tovrin.desktop and clears
    // the error, and set(false) deletes that entry again.
    fs::remove(home / "autostart");
    login.set(true);
    EXPECT_EQ(login.error(), std::nullopt) << "a success clears the last error";
    EXPECT_EQ(login.status(), app::LoginItem::Status::enabled);
    login.set(false);
    EXPECT_EQ(login.status(), app::LoginItem::Status::notRegistered);
    EXPECT_FALSE(fs::exists(home / "autostart/com.tovrin.Tovrin.desktop"));
}

TEST(CheckupModel, ALoginItemWaitingForApprovalIsOneThingToDoUntilApproved) {
    configHome();
    MacSim mac;
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.ok({{"op", "login.requireApproval"}, {"on", true}}));
    QtLoop loop;
    app::ChargeSettings settings;
    app::LoginItem login;
    app::CheckupModel checkup(settings, login);
    EXPECT_EQ(checkup.checkup().reading(Piece::login).word, "Off");

    QSignalSpy changed(&checkup, &app::CheckupModel::changed);
    login.set(true);
    EXPECT_EQ(login.status(), app::LoginItem::Status::requiresApproval);
    EXPECT_EQ(checkup.checkup().reading(Piece::login).level, Level::todo);
    EXPECT_EQ(checkup.checkup().reading(Piece::login).word, "To allow");
    EXPECT_EQ(changed.count(), 1);

    // What a person does in Login Items; the panel re-reads the status when it opens.
    const auto approved = mac.request({{"op", "launch.approve"}});
    EXPECT_EQ(approved["approved"], Json::array({"com.tovrin.Tovrin"}));
    login.refresh();
    EXPECT_EQ(checkup.checkup().reading(Piece::login).word, "On");
    EXPECT_EQ(changed.count(), 2);
    login.refresh();
    EXPECT_EQ(changed.count(), 2) << "nothing new, nothing announced";
}

TEST(CheckupModel, TheVerdictFollowsTheStatusAndTheFixShowsThisMacWhenItCannotAct) {
    configHome();
    QtLoop loop;
    app::ChargeSettings settings;
    app::LoginItem login;
    app::CheckupModel checkup(settings, login);
    // No service is installed here: installing it is the one thing to do.
    EXPECT_EQ(checkup.levelName(), "todo");
    EXPECT_EQ(checkup.summary(), "One thing to do");
    EXPECT_EQ(checkup.fixTitle(), "Install the service");
    EXPECT_EQ(checkup.firstProblemName(), "service");

    QSignalSpy changed(&checkup, &app::CheckupModel::changed);
    fs::create_directories(ChargeService::dataDir());
    std::ofstream(ChargeService::dataDir() / "status.json")
        << Json{{"ts", app::macNow()}, {"state", "allow"}, {"gateVerified", false}}.dump();
    // The status file is read within refreshStatus, so changed has already fired once by the next
    // line.
    settings.refreshStatus();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(checkup.levelName(), "broken");
    EXPECT_EQ(checkup.summary(), "Something’s wrong");
    EXPECT_EQ(checkup.firstProblemName(), "verified");
    EXPECT_EQ(checkup.fixTitle(), "See what to do");
    EXPECT_TRUE(checkup.runFix()) << "only the caller can show This Mac";

    // readingsList turns each reading into a map of strings. There are six, and index 1 carries
    // the broken reading.
    const auto readings = checkup.readingsList();
    ASSERT_EQ(readings.size(), 6);
    EXPECT_EQ(readings[1].toMap()["word"], "Not working");
    EXPECT_EQ(readings[1].toMap()["level"], "broken");
}
