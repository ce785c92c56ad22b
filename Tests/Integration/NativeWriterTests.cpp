// Setting macOS's own limit and handing it back, in this process, against the
// simulated Mac's smart-charge client and preferences; what reached macOS is
// read from the simulated Mac's call log.
#include "ChargeService.hpp"
#include "Daemon/Native/HandBack.hpp"
#include "Daemon/Native/NativeLimit.hpp"
#include "Daemon/Native/PowerUI.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "OwnProcess.hpp"

#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using Calls = std::vector<std::string>;

const char* const announced = "post com.apple.smartcharging.defaultschanged";

// A call of the log in a line: "setLimit 85 → 1", "set mclLimitValue=70".
std::string describe(const Json& call) {
    // The call's "op" is kept from just after its first dot, so "powerui.setLimit" becomes
    // "setLimit"; with no dot, find gives npos, npos + 1 wraps to 0, and the whole name is kept.
    std::string op = call["op"];
    op = op.substr(op.find('.') + 1);
    const Json& r = call["request"];
    std::string text = op;
    // dump() writes the value as JSON, so a number reads 85 and a boolean reads true, which is how
    // the rows below spell them.
    if (r.contains("limit")) text += " " + r["limit"].dump();
    if (r.contains("key")) text += " " + r["key"].get<std::string>();
    if (r.contains("value")) text += "=" + r["value"].dump();
    if (r.contains("name")) text += " " + r["name"].get<std::string>();
    // Only calls with a non-null answer get the arrow, which is why "remove
    // MCLTempDisabledUntilDate" stands alone in the rows.
    if (!call["answer"].is_null()) text += " \u2192 " + call["answer"].dump();
    return text;
}

// The service's globals are one service's, as in its own process: each test runs in
// a process of its own when the program runs whole.
struct NativeWriter : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(mac.running()) << mac.error();
        TVMCLSupported(); // the client is made once, on first use; its making is no part of a write
    }

    // macOS's limit as the user left it: 100 = off.
    void macOSLimit(int percent) {
        // The simulated client answers 1 for a limit it took; any other answer stops the test
        // here, before a row is checked.
        ASSERT_EQ(mac.request({{"op", "powerui.setLimit"}, {"limit", percent}})["value"], 1);
    }
    // The calls made by what `act` does.
    Calls callsOf(const std::function<void()>& act) {
        // The log only grows, so the calls before `act` are skipped by their count and only what
        // `act` made is described.
        const auto before = mac.calls().size();
        act();
        Calls calls;
        const Json all = mac.calls();
        for (std::size_t i = before; i < all.size(); ++i)
            calls.push_back(describe(all[i]));
        return calls;
    }
    // Reads the limit the simulated macOS holds; the rows show 0 for off, as when 120 was written.
    int held() { return mac.status()["native"]["held"]; }

    tovrin::test::MacSim mac{"native-limit", 1};
};

TEST_F(NativeWriter, StepsOfTheClientGoThroughItAloneAndTheRestThroughThePreferences) {
    if (tovrin::test::ranInOwnProcess()) return;
    struct Row {
        const char* name;
        int before; // macOS's limit, 100 = off
        int64_t value;
        bool prime;
        Calls calls;
        int held;
    } rows[] = {
        {"85", 100, 85, false, {"setLimit 85 \u2192 1"}, 85},
        {"80 while on", 90, 80, false, {"setLimit 80 \u2192 1"}, 80},
        {"120 is off", 85, 120, false, {"setLimit 100 \u2192 1"}, 0},
        {"70 while off: switched on first",
         100,
         70,
         false,
         {"enabled \u2192 0", "setLimit 80 \u2192 1", "set MCLFeatureState=1", "set mclLimitValue=70",
          "remove MCLTempDisabledUntilDate", "sync \u2192 true", announced},
         70},
        {"70 while on",
         85,
         70,
         false,
         {"enabled \u2192 1", "set MCLFeatureState=1", "set mclLimitValue=70",
          "remove MCLTempDisabledUntilDate", "sync \u2192 true", announced},
         70},
        {"70 primed: switched on without asking",
         85,
         70,
         true,
         {"setLimit 80 \u2192 1", "set MCLFeatureState=1", "set mclLimitValue=70",
          "remove MCLTempDisabledUntilDate", "sync \u2192 true", announced},
         70},
        {"0 is 1",
         100,
         0,
         false,
         {"enabled \u2192 0", "setLimit 80 \u2192 1", "set MCLFeatureState=1", "set mclLimitValue=1",
          "remove MCLTempDisabledUntilDate", "sync \u2192 true", announced},
         1},
        {"83 is off the client's steps",
         90,
         83,
         false,
         {"enabled \u2192 1", "set MCLFeatureState=1", "set mclLimitValue=83",
          "remove MCLTempDisabledUntilDate", "sync \u2192 true", announced},
         83},
    };
    // The rows share one simulated Mac, so each row first sets macOS's limit itself; the previous
    // row's result never becomes the next row's starting point.
    for (const auto& r : rows) {
        macOSLimit(r.before);
        bool took = false;
        // Values the client takes (85, 80, 100) go through setLimit alone. Others go through the
        // preferences, after the client has been switched on at 80 if it was off: when not primed,
        // it is asked first ("enabled → 0"). For example, 120 becomes setLimit 100 with held 0,
        // and 0 becomes mclLimitValue=1.
        EXPECT_EQ(callsOf([&] { took = NativeLimit::write(r.value, r.prime); }), r.calls) << r.name;
        EXPECT_TRUE(took) << r.name;
        EXPECT_EQ(held(), r.held) << r.name;
    }
}

TEST_F(NativeWriter, AFailedWriteSaysSoAndIsStillAnnounced) {
    if (tovrin::test::ranInOwnProcess()) return;
    macOSLimit(100);
    ASSERT_TRUE(mac.set("native-sync-fails", 1));
    bool took = true;
    // The sync answers false, yet the notification is still posted, and write reports false.
    EXPECT_EQ(
        callsOf([&] { took = NativeLimit::write(70, false); }),
        (Calls{"enabled \u2192 0", "setLimit 80 \u2192 1", "set MCLFeatureState=1", "set mclLimitValue=70",
               "remove MCLTempDisabledUntilDate", "sync \u2192 false", announced}));
    EXPECT_FALSE(took);
    EXPECT_EQ(held(), 80); // only the client's part reached macOS

    // With setLimit refused, a value the client takes fails at once, so write returns false.
    ASSERT_TRUE(mac.set("native-refuse-set", 1));
    EXPECT_FALSE(NativeLimit::write(85, false));
}

TEST_F(NativeWriter, TheBatteryMenusChargeToFullIsReadAndAWriteEndsIt) {
    if (tovrin::test::ranInOwnProcess()) return;
    // Before the simulated Mac is told to charge to full, no date is read.
    EXPECT_EQ(NativeLimit::tempDisabledUntil(), std::nullopt);
    ASSERT_TRUE(mac.set("charge-to-full-until", 3600));
    // The date is expected an hour after the Mac's time now, within 60 s, since reading it is not
    // instant.
    const double expected = mac.status()["time"].get<double>() + 3600;
    auto until = NativeLimit::tempDisabledUntil();
    ASSERT_TRUE(until);
    EXPECT_NEAR(std::chrono::duration<double>(until->time_since_epoch()).count(), expected, 60);

    // The write removes MCLTempDisabledUntilDate, so the charge to full ends and no date is read
    // afterward.
    NativeLimit::write(70, false);
    EXPECT_EQ(NativeLimit::tempDisabledUntil(), std::nullopt);
    EXPECT_EQ(held(), 70);
}

TEST_F(NativeWriter, HandBackGivesTheUsersLimitOrOff) {
    if (tovrin::test::ranInOwnProcess()) return;
    struct Row {
        const char* name;
        ChargeGate::Mechanism mechanism;
        bool idle;
        std::optional<int64_t> before;
        bool refused;
        Calls calls;
        const char* line; // nothing logged when null
    } rows[] = {
        {"off",
         ChargeGate::Mechanism::nativeLimit,
         false,
         100,
         false,
         {"setLimit 100 \u2192 1"},
         "macOS limit handed back: off"},
        {"85",
         ChargeGate::Mechanism::nativeLimit,
         false,
         85,
         false,
         {"setLimit 85 \u2192 1"},
         "macOS limit handed back: 85%"},
        {"75 cannot go through the client",
         ChargeGate::Mechanism::nativeLimit,
         false,
         75,
         false,
         {"setLimit 100 \u2192 1"},
         "macOS limit handed back: off"},
        {"refused",
         ChargeGate::Mechanism::nativeLimit,
         false,
         85,
         true,
         {"setLimit 85 \u2192 0"},
         "macOS limit handed back: 85% \u26A0\uFE0F refused"},
        {"idle: handed back already", ChargeGate::Mechanism::nativeLimit, true, 85, false, {}, nullptr},
        {"the user's limit is not known yet",
         ChargeGate::Mechanism::nativeLimit,
         false,
         std::nullopt,
         false,
         {},
         nullptr},
        {"the controller's keys", ChargeGate::Mechanism::singleKey, false, 85, false, {}, nullptr},
    };
    // Each row sets the refusal flag, both ways, so one row's refusal does not carry into the
    // next.
    for (const auto& r : rows) {
        ASSERT_TRUE(mac.set("native-refuse-set", r.refused ? 1 : 0));
        gGate = ChargeGate{r.mechanism, ChargeGate::AdapterCut::none};
        gNativeIdle = r.idle;
        gNativeBefore = r.before;
        // 80 stands for a write already made: a hand-back that logs clears it, and one that does
        // nothing leaves it at 80.
        gNativeWritten = 80;
        const auto logged = ChargeService::log().size();
        // As the rows show, 75 is no value the client takes, so it is handed back as off. An idle
        // gate, a limit not known yet or the single-key mechanism make no call.
        EXPECT_EQ(callsOf([] { handBackNative(); }), r.calls) << r.name;
        const std::string added = ChargeService::log().substr(logged);
        if (r.line) {
            EXPECT_EQ(ChargeService::count(added, "macOS limit handed back"), 1) << r.name;
            // The newline makes the line end at the expected text, so "85%" cannot match the
            // refused line "85% ⚠️ refused".
            EXPECT_NE(added.find(std::string(r.line) + "\n"), std::string::npos) << r.name << ": " << added;
            EXPECT_EQ(gNativeWritten, std::nullopt) << r.name; // the next active tick writes its target again
        } else {
            EXPECT_EQ(added, "") << r.name;
            EXPECT_EQ(gNativeWritten, 80) << r.name;
        }
    }
    // gGate is a global, so it is reset to leave no gate for any code run later in this process.
    gGate.reset();
}

} // namespace
