/*
 * Checks how raw power readings become a tick's view of the battery. powerStateFrom picks the
 * internal battery out of the listed power sources, temperatureFrom and adapterFrom decode raw
 * byte values, and readTickPower combines an adapter read with a charge read. Two upkeep verdicts
 * are also checked, each waiting out its grace period before it judges.
 */
#include "Daemon/Gate/Upkeep.hpp"
#include "Daemon/Tick/PowerState.hpp"

#include <bit>
#include <gtest/gtest.h>

using nlohmann::json;

// The percentage is Current Capacity over Max Capacity, rounded half away from zero (1 of 8 is
// 12.5, giving 13), or the raw capacity when the maximum is 0. plugged is true only for "AC
// Power". Mistyped fields read as 0 and false, and a huge capacity is bounded. Without an
// InternalBattery source the result is nullopt.
TEST(PowerState, InternalBatteryPercentAndACPower) {
    const json ups = {{"Type", "UPS"}, {"Current Capacity", 10}, {"Power Source State", "AC Power"}};
    struct Row {
        const char* what;
        std::vector<json> sources;
        std::optional<PowerReading> reading;
    };
    const Row rows[] = {
        {"percent on AC",
         {{{"Type", "InternalBattery"},
           {"Current Capacity", 78},
           {"Max Capacity", 100},
           {"Power Source State", "AC Power"}}},
         PowerReading{78, true}},
        {"the battery after another source",
         {ups,
          {{"Type", "InternalBattery"}, {"Current Capacity", 40}, {"Power Source State", "Battery Power"}}},
         PowerReading{40, false}},
        {"mAh rounded half away from zero",
         {{{"Type", "InternalBattery"}, {"Current Capacity", 1}, {"Max Capacity", 8}}},
         PowerReading{13, false}},
        {"no maximum: the capacity as it is",
         {{{"Type", "InternalBattery"}, {"Current Capacity", 55}, {"Max Capacity", 0}}},
         PowerReading{55, false}},
        {"missing or mistyped fields",
         {{{"Type", "InternalBattery"}, {"Current Capacity", "x"}, {"Power Source State", 1}}},
         PowerReading{0, false}},
        {"huge capacities are bounded",
         {{{"Type", "InternalBattery"}, {"Current Capacity", UINT64_MAX}, {"Max Capacity", 1}}},
         PowerReading{100'000'000, false}},
        {"no internal battery (a desktop)", {ups}, std::nullopt},
        {"nothing listed", {}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(powerStateFrom(r.sources), r.reading) << r.what;
}

TEST(PowerState, TemperatureFromTB0T) {
    // Lays out the float's bits low byte first, the order temperatureFrom reads them in.
    auto bytes = [](float celsius) {
        const auto bits = std::bit_cast<uint32_t>(celsius);
        return std::vector<uint8_t>{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16),
                                    uint8_t(bits >> 24)};
    };
    EXPECT_DOUBLE_EQ(*temperatureFrom(bytes(31.5f)), 31.5);
    // 0, 100, -5 and NaN are all rejected, as is a read shorter than four bytes or a missing one.
    EXPECT_EQ(temperatureFrom(bytes(0.0f)), std::nullopt);
    EXPECT_EQ(temperatureFrom(bytes(100.0f)), std::nullopt);
    EXPECT_EQ(temperatureFrom(bytes(-5.0f)), std::nullopt);
    EXPECT_EQ(temperatureFrom(bytes(std::numeric_limits<float>::quiet_NaN())), std::nullopt);
    EXPECT_EQ(temperatureFrom(std::vector<uint8_t>{0, 0, 0xfc}), std::nullopt);
    EXPECT_EQ(temperatureFrom(std::nullopt), std::nullopt);
}

TEST(PowerState, AdapterFromACW) {
    // A first byte of 255 reads as out, 0 or 96 as in, and an empty or missing read as unknown.
    EXPECT_EQ(adapterFrom(std::vector<uint8_t>{255, 0}), false);
    EXPECT_EQ(adapterFrom(std::vector<uint8_t>{0}), true);
    EXPECT_EQ(adapterFrom(std::vector<uint8_t>{96}), true);
    EXPECT_EQ(adapterFrom(std::vector<uint8_t>{}), std::nullopt);
    EXPECT_EQ(adapterFrom(std::nullopt), std::nullopt);
}

void PrintTo(const TickPower& r, std::ostream* out) {
    *out << r.power.pct << "% on " << (r.power.plugged ? "AC" : "battery") << ", adapter "
         << (r.adapter ? "in" : "out");
}

// A Mac on battery at 60 % that has run down to 58 % and is plugged in after
// the tick's first `plugAfter` reads: a charge paired with the adapter in is
// the plugged-in one, never the one read before the plug.
TEST(PowerState, TheTickPairsTheAdapterOnlyWithAChargeReadAfterIt) {
    // reads counts the calls of both callbacks together, and the adapter is read first. With
    // plugAfter 1, the adapter reads out and the charge reads in, so the adapter stays out for
    // this tick. Without a key read, the adapter comes from the same PowerReading as the charge.
    struct Row {
        const char* what;
        int plugAfter;
        bool keyReads;
        TickPower reading;
    } rows[] = {
        {"plugged in before the tick", 0, true, {{58, true}, true}},
        {"plugged in between the reads: the adapter waits for its own tick", 1, true, {{58, true}, false}},
        {"plugged in after the tick", 2, true, {{60, false}, false}},
        {"no AC-W: macOS's word for the adapter, from the same read", 1, false, {{58, true}, true}},
    };
    for (const auto& row : rows) {
        int reads = 0;
        auto plugged = [&] { return reads++ >= row.plugAfter; };
        const auto reading = readTickPower(
            [&]() -> std::optional<bool> {
                const bool in = plugged();
                return row.keyReads ? std::optional(in) : std::nullopt;
            },
            [&]() -> std::optional<PowerReading> {
                const bool in = plugged();
                return PowerReading{in ? 58 : 60, in};
            });
        EXPECT_EQ(reading, row.reading) << row.what;
    }
    // A missing charge reading makes the whole result nullopt, even when the adapter is known.
    EXPECT_EQ(readTickPower([] { return std::optional(true); }, [] { return std::optional<PowerReading>(); }),
              std::nullopt);
}

// Not charging is judged true from 15 s on (10 s still waits). Charging waits past 119.9 s and is
// judged false by 130 s.
TEST(UpkeepVerdicts, GateVerdictWaitsForItsGrace) {
    using S = platform::clock::Seconds;
    struct Row {
        bool charging;
        double held;
        std::optional<bool> verdict;
    };
    const Row rows[] = {
        {false, 10, std::nullopt},   {false, 15, true},  {true, 15, std::nullopt},
        {true, 119.9, std::nullopt}, {true, 130, false}, {false, 130, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(upkeep::gateVerdict(r.charging, S(r.held)), r.verdict) << r.charging << " after " << r.held;
}

TEST(UpkeepVerdicts, DischargeIneffectiveOnlyAfterItsGraceWithAKnownCurrent) {
    using S = platform::clock::Seconds;
    // Ineffective only from 60 s on, and only with a known current above -100 mA (20 or -99). A
    // draw of 100 mA or more, an earlier time, or an unknown current gives false.
    EXPECT_TRUE(upkeep::dischargeIneffective(S(61), 20));
    EXPECT_TRUE(upkeep::dischargeIneffective(S(60), -99));
    EXPECT_FALSE(upkeep::dischargeIneffective(S(61), -100));
    EXPECT_FALSE(upkeep::dischargeIneffective(S(61), -350));
    EXPECT_FALSE(upkeep::dischargeIneffective(S(59), 20));
    EXPECT_FALSE(upkeep::dischargeIneffective(S(600), std::nullopt));
}
