/*
 * Checks how a battery snapshot is assembled from power-source dictionaries and registry entries
 * given as JSON, and how a new reading merges with the previous one. fromPowerSources picks the
 * internal battery out of the sources. fromRegistry range-checks each optional figure.
 * nextSnapshot and pluggedIn decide what survives a failed read and when the charger counts as
 * connected.
 */
#include "Logic/Battery/BatterySnapshot.hpp"

#include <gtest/gtest.h>

using Json = nlohmann::json;

TEST(BatterySnapshot, ThePercentageAndThePowerSource) {
    struct Case {
        Json source;
        int percentage;
    };
    // When Max Capacity is a positive number, the percentage is Current over Max rounded away from
    // zero. When Max is zero, missing or a string, Current is taken as the percentage directly,
    // and with no Current the percentage is 0.
    const Case cases[] = {
        {{{"Current Capacity", 57}, {"Max Capacity", 0}}, 57},
        {{{"Current Capacity", 2000}, {"Max Capacity", 4000}}, 50},
        {{{"Current Capacity", 1}, {"Max Capacity", 8}}, 13}, // 12.5 rounds away from zero
        {{{"Current Capacity", 64}}, 64},
        {{{"Current Capacity", 64}, {"Max Capacity", "100"}}, 64},
        {{{"Max Capacity", 100}}, 0},
    };
    for (const auto& c : cases) {
        Json d = c.source;
        d["Type"] = "InternalBattery";
        EXPECT_EQ(app::fromPowerSources({d})->percentage, c.percentage) << d;
    }

    const Json ups = {{"Type", "UPS"}, {"Current Capacity", 10}};
    const Json battery = {{"Type", "InternalBattery"},
                          {"Current Capacity", 90},
                          {"Is Charging", true},
                          {"Power Source State", "AC Power"}};
    // Sources of another Type and entries that are not objects are skipped, and a list with no
    // internal battery gives no snapshot.
    const auto s = app::fromPowerSources({ups, "junk", battery});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percentage, 90);
    EXPECT_TRUE(s->isCharging);
    EXPECT_TRUE(s->isPluggedIn);
    EXPECT_FALSE(app::fromPowerSources({ups}));
    // A Power Source State of Battery Power leaves isPluggedIn false.
    EXPECT_FALSE(
        app::fromPowerSources({{{"Type", "InternalBattery"}, {"Power Source State", "Battery Power"}}})
            ->isPluggedIn);
}

TEST(BatterySnapshot, RegistryFigures) {
    struct Case {
        int temperature;
        std::optional<double> celsius;
    };
    // The expected values equal Temperature / 100 − 273.15, and only readings from 2532 through
    // 3731 give a figure.
    const Case cases[] = {
        {3000, 26.85}, {3731, 99.95}, {2532, -19.95}, {3732, std::nullopt}, {2531, std::nullopt}};
    for (const auto& c : cases) {
        const auto f = app::fromRegistry({{"Temperature", c.temperature}});
        ASSERT_EQ(f.temperatureCelsius.has_value(), c.celsius.has_value()) << c.temperature;
        if (c.celsius) {
            EXPECT_NEAR(*f.temperatureCelsius, *c.celsius, 1e-9);
        }
    }
    // Zero watts counts as no adapter figure, and a fractional CycleCount is refused rather than
    // truncated.
    EXPECT_FALSE(app::fromRegistry({{"AdapterDetails", {{"Watts", 0}}}}).adapterWatts);
    EXPECT_EQ(app::fromRegistry({{"AdapterDetails", {{"Watts", 96}}}}).adapterWatts, 96);
    EXPECT_EQ(app::fromRegistry({{"CycleCount", 312}}).cycleCount, 312);
    EXPECT_FALSE(app::fromRegistry({{"CycleCount", 31.2}}).cycleCount);
    // Health is the raw or nominal capacity over DesignCapacity. 4500 / 5000 gives 90, and 4975 /
    // 5000 = 99.5 rounds to 100. 4500 over a design of 100 would be 4500 %, so it is refused.
    EXPECT_EQ(app::fromRegistry({{"AppleRawMaxCapacity", 4500}, {"DesignCapacity", 5000}}).healthPercent, 90);
    EXPECT_EQ(app::fromRegistry({{"NominalChargeCapacity", 4975}, {"DesignCapacity", 5000}}).healthPercent,
              100);
    EXPECT_FALSE(app::fromRegistry({{"AppleRawMaxCapacity", 4500}, {"DesignCapacity", 100}}).healthPercent);
}

TEST(BatterySnapshot, AFailedReadingKeepsTheLastAndThePlugSignalNeedsAKnownState) {
    app::BatterySnapshot last;
    last.percentage = 40;
    last.figures.cycleCount = 5;
    app::BatterySnapshot sources;
    sources.percentage = 41;

    // With neither reading, the last snapshot is kept whole. When only the power sources answer,
    // the figures are cleared. When only the registry answers, the last percentage stays and the
    // new figures replace the old.
    EXPECT_EQ(app::nextSnapshot(last, std::nullopt, std::nullopt), last);
    EXPECT_EQ(app::nextSnapshot(last, sources, std::nullopt).figures, app::BatteryFigures{})
        << "the power sources answered, the registry did not";
    app::BatteryFigures figures;
    figures.cycleCount = 6;
    EXPECT_EQ(app::nextSnapshot(last, std::nullopt, figures).percentage, 40);
    EXPECT_EQ(app::nextSnapshot(last, std::nullopt, figures).figures.cycleCount, 6);

    // Of these four cases, only the one with the first argument set and the second clear reports
    // the charger as plugged in.
    EXPECT_TRUE(app::pluggedIn(true, false, true));
    EXPECT_FALSE(app::pluggedIn(false, false, true)) << "the first reading";
    EXPECT_FALSE(app::pluggedIn(true, true, true));
    EXPECT_FALSE(app::pluggedIn(true, true, false));
}
