/*
 * Pins how SmartBattery reads battery properties from a JSON dictionary. Amperage becomes signed
 * milliamps within a bound, and watts come from amperage and voltage. Capacities are integers in
 * mAh, with a fallback to the nested BatteryData dictionary. Full-charge capacity follows a fixed
 * order of preference. Each table row carries a name that is streamed into failures, so a failing
 * row can be told apart.
 */
#include "Shared/Battery/SmartBattery.hpp"

#include <gtest/gtest.h>
#include <limits>

using nlohmann::json;

namespace {

struct AmperageCase {
    const char* name;
    json props;
    std::optional<int64_t> current;
};

// The bound excludes ±20000 but admits -19999. The unsigned 64-bit pattern of -1500 reads back as
// -1500. Doubles are truncated toward zero (-12.9 gives -12). Strings, infinity and a missing key
// give nothing.
TEST(SmartBattery, AmperageIsBoundedAndSigned) {
    const AmperageCase cases[] = {
        {"charging", {{"Amperage", 1500}}, 1500},
        {"just inside negative bound", {{"Amperage", -19999}}, -19999},
        {"at positive bound", {{"Amperage", 20000}}, std::nullopt},
        {"at negative bound", {{"Amperage", -20000}}, std::nullopt},
        {"most negative 64-bit", {{"Amperage", std::numeric_limits<int64_t>::min()}}, std::nullopt},
        {"unsigned pattern of -1500", {{"Amperage", uint64_t(-1500)}}, -1500},
        {"fraction truncated", {{"Amperage", -12.9}}, -12},
        {"missing", json::object(), std::nullopt},
        {"a string", {{"Amperage", "1500"}}, std::nullopt},
        {"infinite", {{"Amperage", std::numeric_limits<double>::infinity()}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SmartBattery::amperageMA(c.props), c.current) << c.name;
}

TEST(SmartBattery, WattsNeedCurrentAndPositiveVoltage) {
    // -1500 mA at 12600 mV is -1.5 A × 12.6 V = -18.9 W; below, 2000 mA at 12500 mV gives 2 × 12.5
    // = 25 W.
    EXPECT_DOUBLE_EQ(*SmartBattery::watts({{"Amperage", -1500}, {"Voltage", 12600}}), -18.9);
    EXPECT_DOUBLE_EQ(*SmartBattery::watts({{"Amperage", 2000}, {"Voltage", 12500.0}}), 25.0);
    EXPECT_EQ(SmartBattery::watts({{"Amperage", -1500}, {"Voltage", 0}}), std::nullopt);
    EXPECT_EQ(SmartBattery::watts({{"Amperage", -1500}}), std::nullopt);
    EXPECT_EQ(SmartBattery::watts({{"Voltage", 12600}}), std::nullopt);
    // 30000 mA is outside the amperage bound, so no wattage is reported even though the voltage is
    // fine.
    EXPECT_EQ(SmartBattery::watts({{"Amperage", 30000}, {"Voltage", 12600}}), std::nullopt);
}

TEST(SmartBattery, CapacityLooksInBatteryDataWhenTopLevelIsNoInteger) {
    struct Case {
        const char* name;
        json props;
        std::optional<int64_t> mAh;
    } cases[] = {
        {"200 is too small", {{"DesignCapacity", 200}}, std::nullopt},
        {"201 is the smallest", {{"DesignCapacity", 201}}, 201},
        {"only nested", {{"BatteryData", {{"DesignCapacity", 4382}}}}, 4382},
        {"top-level string, nested integer",
         {{"DesignCapacity", "4382"}, {"BatteryData", {{"DesignCapacity", 5103}}}},
         5103},
        {"top level wins", {{"DesignCapacity", 5000}, {"BatteryData", {{"DesignCapacity", 4000}}}}, 5000},
        {"top level too small does not fall back",
         {{"DesignCapacity", 100}, {"BatteryData", {{"DesignCapacity", 4000}}}},
         std::nullopt},
        {"BatteryData not a dictionary", {{"BatteryData", json::array({1, 2})}}, std::nullopt},
        {"fraction is no integer", {{"DesignCapacity", 5000.5}}, std::nullopt},
        {"missing", json::object(), std::nullopt},
    };
    // Values must be integers above 200. A top-level integer wins, even one too small to count.
    // BatteryData is consulted only when the top-level value is not an integer, and only if it is
    // a dictionary.
    for (const auto& c : cases) EXPECT_EQ(SmartBattery::mAh(c.props, "DesignCapacity"), c.mAh) << c.name;
}

TEST(SmartBattery, FullChargeIsTheRawCapacityElseTheNominalOne) {
    struct Case {
        const char* name;
        json props;
        std::optional<int64_t> mAh;
    } cases[] = {
        {"raw first",
         {{"AppleRawMaxCapacity", 4610}, {"NominalChargeCapacity", 4700}, {"DesignCapacity", 5000}},
         4610},
        {"nominal without raw", {{"NominalChargeCapacity", 4700}, {"DesignCapacity", 5000}}, 4700},
        {"nominal when raw is unusable", {{"AppleRawMaxCapacity", 0}, {"NominalChargeCapacity", 4700}}, 4700},
        {"never the design capacity", {{"DesignCapacity", 5000}}, std::nullopt},
    };
    // AppleRawMaxCapacity comes first. NominalChargeCapacity is used when raw is missing or
    // unusable, such as 0. DesignCapacity alone yields nothing.
    for (const auto& c : cases) EXPECT_EQ(SmartBattery::fullChargeMAh(c.props), c.mAh) << c.name;
}

TEST(SmartBattery, NoBatteryServiceGivesNoProperties) {
    // The test root has no simulated Mac, as a desktop has no battery entry.
    EXPECT_EQ(SmartBattery::properties(), std::nullopt);
}

} // namespace
