/*
 * Tests the status file. statusSignature condenses a tick and the service facts into a pipe-joined
 * string of state fields. statusDue decides from that signature and the last write's time whether
 * to rewrite. statusObject builds the published JSON. writeStatus joins these through gLastStatus,
 * gLastStatusTime and gPurged. Temperature and counters stay out of the signature, so a change to
 * them alone is published only at the 15-second rewrite.
 */
#include "Daemon/Files/StatusFile.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Platform/SysRoot.hpp"
#include "TestDir.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <limits>

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The baseline tick: a hold at 80% on the adapter with limit 80, plus a temperature and
// calibration targets that the JSON checks read back.
StatusTick holding() {
    StatusTick tick;
    tick.state = ChargeState::hold;
    tick.pct = 80;
    tick.plugged = true;
    tick.upper = 80;
    tick.temp = 31.25;
    tick.calDrainTarget = 15;
    tick.calSoakSeconds = 3600;
    return tick;
}

// The baseline facts. The fractional protectedSeconds and since let the tests see truncation and
// float output.
ServiceFacts facts() {
    ServiceFacts f;
    f.protectedSeconds = 59.9;
    f.since = 1000.5;
    f.ledSupported = true;
    f.dischargeSupported = true;
    f.smcKeys = {"CH0B", "CH0C", "ACLC"};
    f.chargeMode = "CH0B+CH0C";
    f.daemonPath = "/Applications/Tovrin.app/Contents/MacOS/tovrin-daemon";
    f.daemonVersion = "0.9.9";
    f.startedAt = 900.25;
    return f;
}

// The order is state, pct, plugged and limit, then four booleans with topUp last, then the
// calibration phase, gateVerified and nativeFloor. An unknown gateVerified prints "?" and an
// absent nativeFloor prints 0.
TEST(StatusSignature, HoldsTheStateFieldsInOrder) {
    EXPECT_EQ(statusSignature(holding(), facts()), "hold|80|true|80|true|false|false|false|idle|?|0");
    ServiceFacts f = facts();
    f.gateVerified = false;
    f.nativeFloor = 80;
    f.cal.phase = "drain";
    StatusTick t = holding();
    t.state = ChargeState::discharge;
    t.topUp = true;
    EXPECT_EQ(statusSignature(t, f), "discharge|80|true|80|true|false|false|true|drain|false|80");
}

// A rewrite is due when the signature differs, when 15 s have passed since the last write, or when
// the clock has gone backwards. 14.9 s with the same signature waits.
TEST(StatusDue, ChangesAtOnceAndTheSameStateAfterFifteenSeconds) {
    // t0 is the time of the last write in every case.
    const platform::clock::WallTime t0{std::chrono::seconds(1'773'480'605)};
    const std::string sig = statusSignature(holding(), facts());

    StatusTick warmer = holding();
    warmer.temp = 35.0;
    ServiceFacts counted = facts();
    counted.protectedSeconds = 500;
    ServiceFacts draining = facts();
    draining.cal.phase = "fill";
    // The fill signature is taken before the phase becomes drain, so the two differ only in phase.
    std::string fill = statusSignature(holding(), draining);
    draining.cal.phase = "drain";

    struct Case {
        const char* what;
        std::string last; // written at t0
        std::string signature;
        platform::clock::WallTime at;
        bool due;
    };
    const Case cases[] = {
        {"same, 5 s later", sig, sig, t0 + 5s, false},
        {"same, 14.9 s later", sig, sig, t0 + 14900ms, false},
        {"same, 15 s later", sig, sig, t0 + 15s, true},
        {"temperature only", sig, statusSignature(warmer, facts()), t0 + 5s, false},
        {"counter only", sig, statusSignature(holding(), counted), t0 + 5s, false},
        {"phase fill to drain", fill, statusSignature(holding(), draining), t0 + 1s, true},
        {"clock set back", sig, sig, t0 - 1h, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusDue(c.signature, c.at, c.last, t0), c.due) << c.what;
    // An empty last signature is always due, whatever the global last-write time holds.
    EXPECT_TRUE(statusDue(sig, t0, "", gLastStatusTime)); // the first write of a process
}

// Every key must be present with its JSON type, and the size check forbids extra keys.
// protectedSeconds 59.9 publishes as 59, temp 31.25 rounds to one decimal as 31.3, and ts is the
// third argument.
TEST(StatusObject, CarriesEveryKeyWithItsType) {
    json s = statusObject(holding(), facts(), 1234.5);
    const std::pair<const char*, json::value_t> keys[] = {
        {"state", json::value_t::string},
        {"pct", json::value_t::number_integer},
        {"plugged", json::value_t::boolean},
        {"limit", json::value_t::number_integer},
        {"enabled", json::value_t::boolean},
        {"discharge", json::value_t::boolean},
        {"hot", json::value_t::boolean},
        {"topUp", json::value_t::boolean},
        {"protectedSeconds", json::value_t::number_integer},
        {"ledSupported", json::value_t::boolean},
        {"dischargeSupported", json::value_t::boolean},
        {"dischargeFailed", json::value_t::boolean},
        {"smcKeys", json::value_t::array},
        {"chargeMode", json::value_t::string},
        {"daemonPath", json::value_t::string},
        {"daemonVersion", json::value_t::string},
        {"startedAt", json::value_t::number_float},
        {"since", json::value_t::number_float},
        {"ts", json::value_t::number_float},
        {"cal", json::value_t::object},
        {"temp", json::value_t::number_float},
    };
    for (auto [key, type] : keys) {
        ASSERT_TRUE(s.contains(key)) << key;
        EXPECT_EQ(s[key].type(), type) << key;
    }
    EXPECT_EQ(s.size(), std::size(keys));
    EXPECT_EQ(s["state"], "hold");
    EXPECT_EQ(s["protectedSeconds"], 59);
    EXPECT_EQ(s["temp"], 31.3);
    EXPECT_EQ(s["ts"], 1234.5);
    EXPECT_EQ(s["cal"], json::parse(R"({"phase":"idle","runs":[]})"));
}

// temp is left out when it is unknown or when its tenths overflow. gateVerified and nativeFloor
// appear only once set. An infinite counter still publishes as an integer. -0.05 rounds away from
// zero to -0.1.
TEST(StatusObject, OptionalKeysOnlyWhenKnown) {
    StatusTick t = holding();
    t.temp.reset();
    ServiceFacts f = facts();
    f.chargeMode = "none";
    f.protectedSeconds = std::numeric_limits<double>::infinity(); // a damaged counter publishes, bounded
    json s = statusObject(t, f, 0);
    EXPECT_FALSE(s.contains("temp"));
    EXPECT_FALSE(s.contains("gateVerified"));
    EXPECT_FALSE(s.contains("nativeFloor"));
    EXPECT_EQ(s["chargeMode"], "none");
    EXPECT_TRUE(s["protectedSeconds"].is_number_integer());

    t.temp = 1e308; // tenths of it overflow: nothing to publish
    EXPECT_FALSE(statusObject(t, f, 0).contains("temp"));

    t.temp = -0.05;
    f.gateVerified = true;
    f.nativeFloor = 80;
    s = statusObject(t, f, 0);
    EXPECT_EQ(s["temp"], -0.1); // halves away from zero
    EXPECT_EQ(s["gateVerified"], true);
    EXPECT_EQ(s["nativeFloor"], 80);
}

// lastFailure appears in idle with its reason and phase. A soak adds startedAt, phaseSince and
// soakBanked truncated from 120.9 to 120, plus soakSeconds 3600 and drainTarget 15 taken from the
// tick.
TEST(StatusObject, CalibrationObjectByPhase) {
    ServiceFacts f = facts();
    f.cal.lastFailure = CalStatus::Failure{"stalled", "drain"};
    EXPECT_EQ(
        statusObject(holding(), f, 0)["cal"],
        json::parse(R"({"phase":"idle","runs":[],"lastFailure":{"reason":"stalled","phase":"drain"}})"));

    // Resetting cal drops the lastFailure, so the soak output shows only soak fields.
    f.cal = CalStatus{};
    f.cal.phase = "soak";
    f.cal.runs = json::array({json{{"at", 100.0}, {"beforeRaw", 4000}}});
    f.cal.startedAt = 500;
    f.cal.phaseSince = 600;
    f.cal.soakBanked = 120.9;
    EXPECT_EQ(statusObject(holding(), f, 0)["cal"],
              json::parse(R"({"phase":"soak","runs":[{"at":100.0,"beforeRaw":4000}],"startedAt":500.0,)"
                          R"("phaseSince":600.0,"soakBanked":120,"soakSeconds":3600,"drainTarget":15})"));
}

// writeStatus with the service's globals, against the file.
class StatusWrite : public testing::Test {
  protected:
    // The status path, mapped under the test system root.
    fs::path file = platform::systemPath(constants::statusPath);
    // An empty gLastStatus and a distantPast time make the first writeStatus due.
    void SetUp() override {
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        gLastStatus.clear();
        gLastStatusTime = distantPast;
        gPurged = false;
    }
    // The ts field, read back to show that a rewrite happened.
    double writtenTs() { return json::parse(slurp(file))["ts"].get<double>(); }
};

// The first write is due. A temperature-only change within 15 s writes nothing, shown by the
// removed file staying absent. A state change rewrites at once. Moving the last-write time back 15
// s makes the same state due, with a later ts.
TEST_F(StatusWrite, RewritesOnChangeAndOtherwiseWaits) {
    writeStatus(holding());
    ASSERT_TRUE(fs::exists(file));
    json first = json::parse(slurp(file));
    EXPECT_EQ(first["state"], "hold");
    // No gate is set in this process, so the charge mode publishes as "none".
    EXPECT_EQ(first["chargeMode"], "none"); // no gate detected in this process

    StatusTick warmer = holding();
    warmer.temp = 40.0;
    fs::remove(file);
    writeStatus(warmer);
    EXPECT_FALSE(fs::exists(file)); // the temperature alone waits for the 15 s

    StatusTick allowed = holding();
    allowed.state = ChargeState::allow;
    writeStatus(allowed);
    EXPECT_EQ(json::parse(slurp(file))["state"], "allow");

    double ts = writtenTs();
    gLastStatusTime -= 15s;
    writeStatus(allowed);
    EXPECT_GT(writtenTs(), ts);
}

// gPurged suppresses even a first write that would otherwise be due.
TEST_F(StatusWrite, NothingOnceTheDataIsPurged) {
    gPurged = true;
    writeStatus(holding());
    gPurged = false;
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
