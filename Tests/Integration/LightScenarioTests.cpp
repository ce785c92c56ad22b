// The MagSafe light of a running service on the simulated Mac: what the light
// shows in each state, the blink's cadence, and macOS taking the light back.
#include "ChargeService.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

// The service's writes of the light: (simulated time, value).
std::vector<std::pair<double, std::string>> lightWrites(MacSim& mac, int pid) {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& w : mac.writes())
        if (w["key"] == "ACLC" && w["pid"] == pid) out.emplace_back(w["time"].get<double>(), w["bytes"]);
    return out;
}

bool blinking(MacSim& mac, int pid, std::size_t since) {
    auto writes = lightWrites(mac, pid);
    if (writes.size() < since + 3) return false;
    for (std::size_t i = since + 1; i < writes.size(); ++i)
        if (writes[i].second == writes[i - 1].second) return false;
    return true;
}

TEST(LightScenario, TheLightTellsTheState) {
    // Below the band until the service is up, however late a loaded machine starts it.
    MacSim mac("single-key", 1, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(mac.set("speed", 600));
    const auto light = [&](int value) {
        return service.waitFor([&](const Json&, const Json& m) { return m["light"] == value; });
    };

    // Charging toward the limit: green and off in turn.
    ASSERT_TRUE(service.waitForState("allow")) << service.diagnosis();
    ASSERT_TRUE(mac.waitFor([&](const Json&) { return blinking(mac, service.pid(), 0); }))
        << service.diagnosis();

    // Held: steady green, and what the summary line says is what the light shows.
    ASSERT_TRUE(mac.set("percent", 80));
    ASSERT_TRUE(service.waitForState("hold"));
    ASSERT_TRUE(light(3)) << service.diagnosis();
    EXPECT_NE(service.log().find("state=hold  LED=green"), std::string::npos);

    // Charging allowed with the limiter off: orange.
    service.writeConfig({{"limit", 80}, {"enabled", false}});
    EXPECT_TRUE(light(4)) << service.diagnosis();

    // No adapter, or the light switched off: macOS's own.
    ASSERT_TRUE(mac.unplug());
    EXPECT_TRUE(light(0)) << service.diagnosis();
    ASSERT_TRUE(mac.plug());
    service.writeConfig({{"limit", 80}, {"led", false}});
    ASSERT_TRUE(service.waitForLog("state=hold  LED=system"));
    EXPECT_TRUE(light(0));

    // Forced discharge: blinking again.
    const auto before = lightWrites(mac, service.pid()).size();
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(mac.set("percent", 90));
    ASSERT_TRUE(service.waitForState("discharge")) << service.diagnosis();
    EXPECT_TRUE(mac.waitFor([&](const Json&) { return blinking(mac, service.pid(), before); }))
        << service.diagnosis();

    // Each change of state went into the history at once, with the battery's temperature and power.
    std::vector<Json> samples;
    for (const auto& day : std::filesystem::directory_iterator(service.dataDir() / "history")) {
        std::ifstream in(day.path());
        for (std::string line; std::getline(in, line);)
            samples.push_back(Json::parse(line, nullptr, false));
    }
    ASSERT_FALSE(samples.empty());
    std::set<std::string> states;
    for (const auto& sample : samples) {
        ASSERT_TRUE(sample.is_object());
        states.insert(sample.value("s", ""));
        EXPECT_EQ(sample["ct"], 300) << sample.dump();
        EXPECT_TRUE(sample["wt"].is_number_integer()) << sample.dump();
    }
    EXPECT_EQ(states, (std::set<std::string>{"allow", "hold", "discharge"}));
}

// Simulated seconds between the light's changes once it blinks.
std::vector<double> blinkIntervals(double speed, double blinkSeconds, std::size_t count) {
    MacSim mac("single-key", speed, {"--percent", "50"});
    if (!mac.running()) return {};
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"blinkSeconds", blinkSeconds}});
    if (!service.start()) return {};
    mac.waitFor([&](const Json&) { return lightWrites(mac, service.pid()).size() > count; },
                std::chrono::seconds(30));
    const auto writes = lightWrites(mac, service.pid());
    std::vector<double> intervals;
    for (std::size_t i = 1; i < writes.size(); ++i)
        intervals.push_back(writes[i].first - writes[i - 1].first);
    return intervals;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(LightScenario, BlinkCadence) {
    struct Row {
        double speed, blinkSeconds;
        double shortest; // never faster than this
        double typical;  // the median stays below this
    } rows[] = {
        {1, 0.1, 0.5, 0.75}, // under the 0.3 s floor: each step of the 0.5 s timer
        {4, 2.0, 2.0, 2.75}, // the first step at or after 2 s: 2 to 2.5 s
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.blinkSeconds);
        const auto intervals = blinkIntervals(r.speed, r.blinkSeconds, 6);
        ASSERT_GE(intervals.size(), 5u);
        // Each change reaches the Mac a moment after the service decided it,
        // a few real milliseconds later on a loaded machine, less on the next.
        EXPECT_GE(*std::min_element(intervals.begin(), intervals.end()), r.shortest - 0.1);
        EXPECT_LT(median(intervals), r.typical);
    }
}

TEST(LightScenario, MacOSTakingTheLightBackIsSaidOnceWhileItIsRewrittenEachTick) {
    // Slow enough that macOS takes the light back (3 s after each write) well
    // before the next heartbeat reads it; a tick that found the light still
    // green would rightly start a new episode with its own line.
    MacSim mac("single-key", 60, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("light-takeback"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
    ASSERT_TRUE(mac.waitFor([&](const Json&) { return lightWrites(mac, service.pid()).size() >= 4; }))
        << service.diagnosis();
    EXPECT_EQ(service.count(service.log(), "⚠️ LED reprise par le système — Tovrin la remet à 3"), 1)
        << service.log();
}

} // namespace
