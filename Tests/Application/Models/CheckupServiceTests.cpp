// The checkup's fixes acting on the real service registration: from not
// installed, through approval in Login Items, to a running service.
#include "Integration/ChargeService.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/CheckupModel.hpp"
#include "Models/LoginItem.hpp"
#include "QtLoop.hpp"

#include <gtest/gtest.h>

using tovrin::test::MacSim;
using Piece = app::Checkup::Piece;

// Each runFix returns false here because the model acts itself. The first installs the service
// into awaitingApproval; the second opens the Login Items settings pane, which the simulator
// records as an opened URL.
TEST(CheckupService, TheFixButtonTakesTheServiceFromNotInstalledToRunning) {
    // The login item's configuration goes under the test's root.
    const auto home = tovrin::test::systemRoot() / "home/.config";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    MacSim mac("single-key", 60, {"--percent", "75"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    settings.beginLive();
    app::LoginItem login;
    app::CheckupModel checkup(settings, login);
    EXPECT_EQ(checkup.fixTitle(), "Install the service");

    EXPECT_FALSE(checkup.runFix());
    EXPECT_EQ(settings.serviceState(), app::ServiceState::awaitingApproval);
    EXPECT_EQ(checkup.checkup().reading(Piece::service).word, "To allow");
    EXPECT_EQ(checkup.fixTitle(), "Open Login Items");

    EXPECT_FALSE(checkup.runFix());
    EXPECT_EQ(mac.request({{"op", "workspace.opened"}})["urls"],
              tovrin::test::Json::array({"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"}));

    // What the person does in Login Items.
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    // The charge service starts only after approval. Within 30 s the checkup reads Running, no fix
    // remains and the summary is "All set".
    ChargeService daemon(mac);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return checkup.checkup().reading(Piece::service).word == "Running"; },
                                  std::chrono::seconds(30)))
        << daemon.diagnosis();
    // The summary is streamed so that a failure shows what is still wrong.
    EXPECT_EQ(checkup.fixTitle(), "") << checkup.summary().toStdString();
    EXPECT_EQ(checkup.summary(), "All set");
}
