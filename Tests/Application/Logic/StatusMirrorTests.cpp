/*
 * Checks mirrorStatus, which turns the service's status JSON into the application's mirror, and
 * mirroredCalibrate, which decides whether calibration shows as on. status() builds a healthy
 * status at statusNow and lets a case override a field or, with null, remove it. A ts more than 60
 * seconds from now in either direction, missing or not a number makes the state stale, which drops
 * the gate flag and the identity but keeps the last readings; each reading is taken only when its
 * JSON type fits.
 */
#include "Logic/Service/StatusMirror.hpp"

#include <gtest/gtest.h>

using Json = nlohmann::json;

namespace {

constexpr double statusNow = 1'800'000'000;

// A null value erases the key so a case can test a missing field; any other value replaces the
// default.
Json status(Json fields) {
    Json s = {{"ts", statusNow},
              {"state", "hold"},
              {"pct", 80},
              {"daemonVersion", "0.9.9"},
              {"startedAt", statusNow - 100},
              {"daemonPath", "/Applications/Tovrin.app/Contents/MacOS/tovrin-daemon"},
              {"gateVerified", true}};
    for (const auto& [key, value] : fields.items()) {
        if (value.is_null())
            s.erase(key);
        else
            s[key] = value;
    }
    return s;
}

} // namespace

TEST(StatusMirror, FreshnessStaleStateAndWhatAStaleFileStillShows) {
    struct Case {
        Json ts;
        const char* state;
    };
    // 60 seconds either way is still fresh and 61 is stale; the number sent as text is stale too.
    const Case cases[] = {
        {statusNow, "hold"},      {statusNow - 60, "hold"},      {statusNow - 61, "stale"}, {statusNow + 30, "hold"},
        {statusNow + 60, "hold"}, {statusNow + 61, "stale"}, // a clock set forward must not keep it alive
        {nullptr, "stale"}, {"1800000000", "stale"},
    };
    for (const auto& c : cases) {
        const auto m = app::mirrorStatus(status({{"ts", c.ts}}), statusNow, true);
        EXPECT_EQ(m.state, c.state) << c.ts;
        const bool stale = std::string(c.state) == "stale";
        EXPECT_EQ(m.gateVerified.has_value(), !stale) << c.ts;
        EXPECT_EQ(m.identity.daemonVersion.has_value(), !stale) << c.ts;
        EXPECT_EQ(m.readings.pct, 80) << "a stopped service leaves its readings: " << c.ts;
    }
}

// A missing or non-text state reads as unknown, but a fresh file still fills the identity. With
// the third argument false the identity stays empty while the state and readings still come
// through.
TEST(StatusMirror, StateAndIdentity) {
    auto m = app::mirrorStatus(status({{"state", nullptr}}), statusNow, true);
    EXPECT_EQ(m.state, "unknown");
    EXPECT_EQ(m.identity.daemonVersion, "0.9.9")
        << "an unknown state from a fresh file still names the service";
    EXPECT_EQ(m.identity.startedAt, statusNow - 100);

    m = app::mirrorStatus(status({{"state", 7}}), statusNow, true);
    EXPECT_EQ(m.state, "unknown");

    m = app::mirrorStatus(status({}), statusNow, false);
    EXPECT_EQ(m.state, "hold");
    EXPECT_EQ(m.identity, app::ServiceIdentity{}) << "no identity while the service is not installed";
    EXPECT_EQ(m.readings.pct, 80);
}

// pct is truncated to an int, and text or a number too large for an int gives 0. nativeFloor is
// taken only as a whole number, smcKeys only when every element is text, and the two supported
// flags stay true on a wrong type or null. The optional readings are left empty on a wrong type.
TEST(StatusMirror, ReadingsByTheirTypes) {
    struct Case {
        Json fields;
        std::function<bool(const app::StatusReadings&)> holds;
        const char* what;
    };
    const Case cases[] = {
        {{{"pct", 55.7}}, [](auto& r) { return r.pct == 55; }, "pct truncated"},
        {{{"pct", "55"}}, [](auto& r) { return r.pct == 0; }, "pct as text"},
        {{{"pct", 1e300}}, [](auto& r) { return r.pct == 0; }, "pct out of range"},
        {{{"protectedSeconds", 120}}, [](auto& r) { return r.protectedSeconds == 120.0; }, "protected"},
        {{{"nativeFloor", 80}}, [](auto& r) { return r.nativeFloor == 80; }, "floor"},
        {{{"nativeFloor", 80.5}}, [](auto& r) { return !r.nativeFloor; }, "floor with a fraction"},
        {{{"smcKeys", {"CHTE", 3}}}, [](auto& r) { return r.smcKeys.empty(); }, "keys with a number"},
        {{{"smcKeys", {"CH0B", "CH0C"}}}, [](auto& r) { return r.smcKeys.size() == 2; }, "keys"},
        {{{"ledSupported", "no"}, {"dischargeSupported", nullptr}},
         [](auto& r) { return r.ledSupported && r.dischargeSupported; },
         "supported defaults"},
        {{{"temp", 31.5}, {"since", 5}},
         [](auto& r) { return r.temp == 31.5 && r.since == 5.0; },
         "temp, since"},
        {{{"temp", "hot"}, {"chargeMode", 1}},
         [](auto& r) { return !r.temp && !r.chargeMode; },
         "wrong types"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds(app::mirrorStatus(status(c.fields), statusNow, true).readings)) << c.what;
}

// cal is taken only as an object; anything else gives an empty object.
TEST(StatusMirror, TheCalibrationObjectAndTheUsersHold) {
    EXPECT_EQ(app::mirrorStatus(status({{"cal", {{"phase", "fill"}}}}), statusNow, true).cal["phase"], "fill");
    EXPECT_EQ(app::mirrorStatus(status({{"cal", "fill"}}), statusNow, true).cal, Json::object());

    // Start pressed: the service still publishes idle for a while.
    EXPECT_TRUE(app::mirroredCalibrate(true, statusNow - 2, statusNow, false));
    EXPECT_FALSE(app::mirroredCalibrate(true, statusNow - 9, statusNow, false));
    EXPECT_TRUE(app::mirroredCalibrate(false, std::nullopt, statusNow, true));
    EXPECT_FALSE(app::mirroredCalibrate(true, std::nullopt, statusNow, false));
}
