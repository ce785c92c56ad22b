// Every way the charge service ends or steps aside, on every mechanism. What
// users fear most is charging left disabled or the adapter left cut after the
// service is gone; so each path checks the Mac as the service leaves it, and a
// service started again continues from what the Mac holds.
#include "ChargeService.hpp"
#include "Platform/ServiceManagement.hpp"
#include "SignedClients.hpp"

#include <gtest/gtest.h>

namespace {

using platform::sm::DaemonService;
using tovrin::test::Json;
using tovrin::test::MacSim;
using namespace std::chrono_literals;

using tovrin::test::speed;
// macOS's own limit as the user had set it before the service came; the
// service's hold point differs from it, so a hand-back is visible.
constexpr int usersOwnLimit = 95;

struct Mechanism {
    const char* profile;
    bool adapterCut; // forced discharge can run
    bool light;
    bool native;
};

void PrintTo(const Mechanism& m, std::ostream* out) {
    *out << m.profile;
}

const Mechanism mechanisms[] = {
    {"single-key", true, true, false},    {"key-pair", true, false, false},
    {"key-pair-ch0i", true, true, false}, {"firmware-band", false, true, false},
    {"native-limit", true, true, true},
};

using tovrin::test::key;

// The charge stopped the way this mechanism stops it.
bool inhibited(const Mechanism& m, const Json& mac) {
    const std::string profile = m.profile;
    if (m.native) return mac["native"]["held"] != usersOwnLimit;
    if (profile == "single-key") return key(mac, "CHTE") == "01000000";
    if (profile == "firmware-band") return key(mac, "bfF0") == "02";
    return key(mac, "CH0B") == "02" && key(mac, "CH0C") == "02";
}

// The Mac as macOS would run it without us: charging allowed, the adapter
// connected, the light macOS's own, macOS's limit the user's.
std::string leftBehind(const Mechanism& m, const Json& mac) {
    std::string wrong;
    if (inhibited(m, mac)) wrong += " charging still stopped;";
    if (mac["adapter"]["cut"] == true) wrong += " adapter still cut;";
    if (m.light && mac["light"] != 0) wrong += " light not handed back;";
    return wrong.empty() ? "" : "left behind:" + wrong + "\n" + mac.dump();
}

class ExitPath : public testing::TestWithParam<Mechanism> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mac.running()) << mac.error();
        if (GetParam().native) {
            ASSERT_EQ(mac.request({{"op", "powerui.setLimit"}, {"limit", usersOwnLimit}})["value"], 1);
        }
        ChargeService::writeConfig({{"limit", 80}, {"led", true}});
    }

    // Plugged in at 85 % with a limit of 80: held where it is, the light green.
    bool holding(ChargeService& service) {
        return service.waitFor([&](const Json& s, const Json& m) {
            return s["state"] == "hold" && inhibited(GetParam(), m) && (!GetParam().light || m["light"] == 3);
        });
    }
    bool discharging(ChargeService& service) {
        return service.waitFor([&](const Json& s, const Json& m) {
            return s["state"] == "discharge" && (GetParam().native || m["adapter"]["cut"] == true);
        });
    }

    MacSim mac{GetParam().profile, speed, {"--percent", "85"}};
};

TEST_P(ExitPath, EveryEndingSignalHandsBackAndAStartAgainTakesOver) {
    ChargeService service(mac);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(holding(service)) << service.diagnosis();
        EXPECT_EQ(service.stop(signal), 0);
        const Json after = mac.status();
        EXPECT_EQ(leftBehind(GetParam(), after), "");
        if (GetParam().native) {
            EXPECT_EQ(after["native"]["held"], usersOwnLimit);
        }
    }
}

TEST_P(ExitPath, AnApplicationGoneForTenMinutesLeavesTheMacToMacOS) {
    const auto bundle = tovrin::test::systemRoot() / "Users" / "me" / "Apps" / "Tovrin.app";
    std::filesystem::create_directories(bundle / "Contents" / "MacOS");
    ChargeService service(mac);
    ASSERT_TRUE(service.start({"--app", bundle.string()}));
    ASSERT_TRUE(holding(service)) << service.diagnosis();

    std::filesystem::remove_all(bundle);
    ASSERT_TRUE(service.waitForLog("app gone \u2014")) << service.diagnosis();
    EXPECT_TRUE(service.waitFor([&](const Json&, const Json& m) {
        return leftBehind(GetParam(), m).empty();
    })) << leftBehind(GetParam(), mac.status())
        << service.log();
    if (GetParam().native) {
        EXPECT_EQ(mac.status()["native"]["held"], usersOwnLimit);
    }
}

TEST_P(ExitPath, AKilledServiceComesBackUnderTheLaunchServiceAndCarriesOn) {
    DaemonService registration(TOVRIN_BUNDLE_DIR, "com.tovrin.daemon.plist");
    ASSERT_EQ(registration.registerService(), std::nullopt);
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ChargeService service(mac);
    auto pidOfService = [&] {
        for (const auto& j : mac.request({{"op", "launch.list"}}).value("jobs", Json::array()))
            if (j["label"] == "com.tovrin.daemon") return j.value("pid", 0);
        return -1;
    };
    auto killAndWaitForTheNext = [&](int expectedStarts) {
        const int pid = pidOfService();
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return false;
        return mac.waitFor([&](const Json&) {
            const int next = pidOfService();
            return next > 0 && next != pid &&
                   ChargeService::count(ChargeService::log(), "tovrin-daemon started") >= expectedStarts;
        });
    };

    // Killed during a hold: nothing could hand back, and the next process holds on.
    ASSERT_TRUE(holding(service)) << service.diagnosis();
    const auto writesBefore = mac.writes().size();
    ASSERT_TRUE(killAndWaitForTheNext(2)) << service.diagnosis();
    if (!GetParam().native) {
        EXPECT_TRUE(service.waitForLog(", state=hold\n")) << service.diagnosis();
    }
    ASSERT_TRUE(holding(service)) << service.diagnosis();
    if (!GetParam().native) {
        // It took over without letting the battery charge in between.
        const Json writes = mac.writes();
        for (std::size_t i = writesBefore; i < writes.size(); ++i)
            EXPECT_FALSE(writes[i]["key"] == "CHTE" && writes[i]["bytes"] == "00000000") << writes.dump();
    }

    // Killed during a forced discharge: the next process reads the cut back and goes on down to the limit.
    if (GetParam().adapterCut) {
        ChargeService::writeConfig({{"limit", 80}, {"led", true}, {"discharge", true}});
        ASSERT_TRUE(discharging(service)) << service.diagnosis();
        ASSERT_TRUE(killAndWaitForTheNext(3)) << service.diagnosis();
        if (!GetParam().native) {
            EXPECT_TRUE(service.waitForLog(", state=discharge\n")) << service.diagnosis();
        }
        ASSERT_TRUE(service.waitFor(
            [&](const Json& s, const Json& m) {
                return s["state"] == "hold" && m["battery"]["percent"] <= 80 && m["adapter"]["cut"] == false;
            },
            30s))
            << service.diagnosis();
    }

    // Asked to restart: handed back at exit, then taken again by the new process.
    auto application = signed_clients::client(signed_clients::Client::application);
    const int starts = ChargeService::count(ChargeService::log(), "tovrin-daemon started");
    EXPECT_EQ(signed_clients::run(application, {"restart"}), "ok");
    ASSERT_TRUE(service.waitForLog("tovrin-daemon started", starts + 1)) << service.diagnosis();
    ASSERT_TRUE(holding(service)) << service.diagnosis();

    // Unregistered: stopped for good, everything handed back.
    EXPECT_EQ(registration.unregisterService(), std::nullopt);
    ASSERT_TRUE(mac.waitFor([&](const Json& m) {
        return pidOfService() < 0 && leftBehind(GetParam(), m).empty();
    })) << leftBehind(GetParam(), mac.status())
        << service.diagnosis();
}

TEST_P(ExitPath, AReleaseOrAPurgeHandsBackOnlyMacOSsOwnLimit) {
    ChargeService service(mac);
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(holding(service)) << service.diagnosis();
    auto application = signed_clients::client(signed_clients::Client::application);

    // Released before a removal: macOS's own limit goes back to the user; the
    // controller mechanisms have nothing to release and keep holding.
    const std::size_t callsBefore = mac.calls().size();
    EXPECT_EQ(signed_clients::run(application, {"release"}), "ok");
    if (GetParam().native) {
        // No removal followed: it takes the charge again 30 s later.
        ASSERT_TRUE(service.waitForLog("Tovrin takes the charge again")) << service.diagnosis();
        // The user's limit was back for those 30 s (50 ms here, too short to
        // sample): the simulated Mac's call log shows it.
        const Json calls = mac.calls();
        bool handedBack = false;
        for (std::size_t i = callsBefore; i < calls.size(); ++i)
            handedBack =
                handedBack || (calls[i]["request"].contains("limit") &&
                               calls[i]["request"]["limit"] == usersOwnLimit && calls[i]["answer"] == 1);
        EXPECT_TRUE(handedBack) << calls.dump();
    }
    ASSERT_TRUE(holding(service)) << service.diagnosis();

    // Purged: the data goes, nothing is written after it; macOS's own limit is handed back for good.
    EXPECT_EQ(signed_clients::run(application, {"purge"}), "ok");
    ASSERT_TRUE(service.runFor(120));
    EXPECT_FALSE(std::filesystem::exists(ChargeService::dataDir()));
    EXPECT_FALSE(std::filesystem::exists(ChargeService::logPath().parent_path()));
    const Json after = mac.status();
    if (GetParam().native)
        EXPECT_EQ(after["native"]["held"], usersOwnLimit);
    else
        EXPECT_TRUE(inhibited(GetParam(), after)) << after.dump();

    // And the service still hands back when it ends.
    EXPECT_EQ(service.stop(), 0);
    EXPECT_EQ(leftBehind(GetParam(), mac.status()), "");
}

INSTANTIATE_TEST_SUITE_P(, ExitPath, testing::ValuesIn(mechanisms),
                         [](const testing::TestParamInfo<Mechanism>& info) {
                             std::string name = info.param.profile;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
