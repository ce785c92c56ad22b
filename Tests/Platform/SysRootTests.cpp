/*
 * Checks that the platform layer maps absolute system paths beneath the test system root and
 * leaves relative paths alone. It also checks that with no simulated Mac the simulator client
 * opens no connection and gets no reply, and that its ok check accepts only a boolean true.
 */
#include "Platform/MacSimClient.hpp"
#include "Platform/SysRoot.hpp"
#include "SystemRoot.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(SysRoot, MapsSystemPathsUnderTheRoot) {
    const auto& root = tovrin::test::systemRoot();
    EXPECT_EQ(platform::sysroot(), root);
    EXPECT_EQ(platform::systemPath("/Library/Logs/Tovrin"), root / "Library/Logs/Tovrin");
    // A doubled leading slash still lands under the root, not at a path of its own.
    EXPECT_EQ(platform::systemPath("//var/run/x.sock"), root / "var/run/x.sock");
    EXPECT_EQ(platform::systemPath("/Library/Application Support/Tovrin/config.json"),
              root / "Library/Application Support/Tovrin/config.json");
    // A relative path (a --config given so) is the working directory's.
    EXPECT_EQ(platform::systemPath("my.json"), "my.json");
    EXPECT_EQ(platform::systemPath("../etc/my.json"), "../etc/my.json");
}

TEST(MacSimClient, AbsentMacMeansNoReply) {
    EXPECT_FALSE(platform::macsim::Connection::open());
    EXPECT_FALSE(platform::macsim::call({{"op", "system.info"}}));
    EXPECT_FALSE(platform::macsim::ok(std::nullopt));
    // The string "true" is not the boolean true, so ok rejects it.
    EXPECT_FALSE(platform::macsim::ok(nlohmann::json{{"ok", "true"}}));
    EXPECT_TRUE(platform::macsim::ok(nlohmann::json{{"ok", true}}));
}

} // namespace
