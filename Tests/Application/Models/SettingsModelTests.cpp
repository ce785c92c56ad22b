// The settings model against files in a private system root and the real
// charge service on the simulated Mac.
#include "Integration/ChargeService.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/MacTime.hpp"
#include "QtLoop.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using Json = nlohmann::json;
using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

// Each call asks ChargeService for its data directory, so the test's files land where the service
// keeps config.json and status.json.
fs::path dataDir() {
    return ChargeService::dataDir();
}

// Directories are made first because a fresh system root has none. Truncation makes each write
// replace the whole file, so each payload stands alone. Binary mode writes bytes such as \xff\xfe
// unchanged. The stream is a temporary, so it closes at the end of the statement and the file is
// complete before the next line reads it.
void writeFile(const std::string& name, const std::string& bytes) {
    fs::create_directories(dataDir());
    std::ofstream(dataDir() / name, std::ios::trunc | std::ios::binary) << bytes;
}

// Time comes from the Mac's clock, not the wall clock: under a MacSim running at 60× it moves
// sixty times faster than real time, and status timestamps and poll periods are measured against
// it.
double now() {
    return app::macNow();
}

} // namespace

// In the usable file, 85.9 comes back as 85, so the fraction is dropped. The integer 3 comes back
// as 3.0 seconds. "no" is not a boolean, so history keeps the value the test expects without it,
// true.
TEST(SettingsModel, LoadTakesWhatIsUsableAndBadFilesChangeNothing) {
    tovrin::test::systemRoot();
    QtLoop loop;
    writeFile("config.json", R"({"limit": 85.9, "blinkSeconds": 3, "history": "no", "calDrain": 5})");
    app::ChargeSettings settings;
    EXPECT_EQ(settings.limit(), 85);
    EXPECT_EQ(settings.blinkSeconds(), 3.0);
    EXPECT_TRUE(settings.history());

    // A snapshot of every value, compared whole after each bad load, so no field can slip through
    // partly changed.
    const app::SettingsValues before = settings.values();
    // The bad inputs are: a cut-off object, an empty file, an array where an object belongs, bytes
    // that are not UTF-8, and 2 << 20 = 2,097,152 spaces in front of an otherwise valid {}.
    const std::string bad[] = {R"({"limit": 6)", "", "[]", "\xff\xfe", std::string(2 << 20, ' ') + "{}"};
    for (const auto& bytes : bad) {
        writeFile("config.json", bytes);
        settings.load();
        // Only the first 20 bytes go into a failure message, so the 2 MiB entry prints as spaces
        // and not as megabytes.
        EXPECT_EQ(settings.values(), before) << bytes.substr(0, 20);
    }

    // A link at the name is not followed, whatever it points at.
    writeFile("elsewhere.json", R"({"limit": 55})");
    // create_symlink fails when the name already exists, so the regular file is removed first.
    fs::remove(dataDir() / "config.json");
    // The link's target sets 55, so reading 85 afterwards shows the link was not followed.
    fs::create_symlink(dataDir() / "elsewhere.json", dataDir() / "config.json");
    settings.load();
    EXPECT_EQ(settings.limit(), 85);
    fs::remove(dataDir() / "config.json");
    // Opening a FIFO to read blocks until a writer appears, and none ever will. If load opened it
    // that way, this test would hang here and never reach the check below.
    mkfifo((dataDir() / "config.json").c_str(), 0600);
    settings.load(); // a pipe is never waited on
    EXPECT_EQ(settings.limit(), 85);
}

// The status file carries a timestamp on the Mac's clock. A fresh one is taken as it stands. A
// missing or torn file reads as "unknown", and an old one as "stale", while the last good
// percentage is kept. A field absent from the newest usable file, gateVerified here, is cleared.
TEST(SettingsModel, TheMirrorFollowsStatusJsonAndKeepsTheLastGoodReadings) {
    tovrin::test::systemRoot();
    QtLoop loop;
    writeFile("status.json",
              Json{{"ts", now()}, {"state", "hold"}, {"pct", 77}, {"gateVerified", true}}.dump());
    app::ChargeSettings settings;
    EXPECT_EQ(settings.state(), "hold");
    EXPECT_EQ(settings.statusPct(), 77);
    EXPECT_EQ(settings.gateVerified(), true);

    // The spy is made after construction, so the emission of the first load is not counted.
    QSignalSpy readings(&settings, &app::ChargeSettings::readingsChanged);
    settings.refreshStatus();
    EXPECT_EQ(readings.count(), 0) << "nothing changed, nothing announced";

    fs::remove(dataDir() / "status.json");
    settings.refreshStatus();
    EXPECT_EQ(settings.state(), "unknown");
    EXPECT_EQ(settings.statusPct(), 77);
    EXPECT_EQ(settings.gateVerified(), true);

    // 61 seconds back on the Mac's clock is old enough to read as stale. The pct of 70 is still
    // taken from the file, and gateVerified is cleared because this file lacks it.
    writeFile("status.json", Json{{"ts", now() - 61}, {"state", "hold"}, {"pct", 70}}.dump());
    settings.refreshStatus();
    EXPECT_EQ(settings.state(), "stale");
    EXPECT_EQ(settings.statusPct(), 70);
    EXPECT_EQ(settings.gateVerified(), std::nullopt);
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);

    // The first 20 characters of the dump cut the object mid-way, giving JSON that cannot parse.
    writeFile("status.json", Json{{"ts", now()}, {"state", "hold"}, {"pct", 71}}.dump().substr(0, 20));
    settings.refreshStatus();
    EXPECT_EQ(settings.state(), "unknown") << "a torn file";
    EXPECT_EQ(settings.statusPct(), 70);
}

// The pusher stands in for the real one: it records each limit under a lock and answers every push
// with a refusal string.
TEST(SettingsModel, PushesGoOutInOrderAndOnlyTheNewestPublishes) {
    tovrin::test::systemRoot();
    QtLoop loop;
    app::ChargeSettings settings;
    std::mutex lock;
    std::vector<int> sent;
    settings.setPusher([&](const Json& payload) -> std::optional<std::string> {
        // The lock guards sent because the pusher runs on the model's side while the test thread
        // later reads the vector.
        std::lock_guard guard(lock);
        sent.push_back(payload["limit"].get<int>());
        return "refused " + std::to_string(payload["limit"].get<int>());
    });
    for (int limit : {70, 75, 90}) {
        settings.setLimit(limit);
        settings.save(Json::object());
    }
    QSignalSpy errors(&settings, &app::ChargeSettings::writeErrorChanged);
    // This is ASSERT, not EXPECT, so sent is never compared while a push may still be appending to
    // it.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !settings.pushPending(); }));
    EXPECT_EQ(sent, (std::vector<int>{70, 75, 90}));
    // The service is not installed: a failed push waits for it, and shows nothing.
    EXPECT_EQ(settings.writeError(), std::nullopt);
    EXPECT_EQ(errors.count(), 0);
}

// The pusher is held on a mutex the test thread already owns, so the push stays in flight while
// load runs.
TEST(SettingsModel, LoadNeverUndoesAPushOnItsWay) {
    tovrin::test::systemRoot();
    QtLoop loop;
    writeFile("config.json", R"({"limit": 80})");
    app::ChargeSettings settings;
    std::mutex gate;
    // The lock is taken before the pusher is set, so the first push blocks as soon as it starts.
    gate.lock();
    settings.setPusher([&](const Json&) -> std::optional<std::string> {
        std::lock_guard held(gate);
        return std::nullopt;
    });
    settings.setLimit(60);
    settings.save(Json::object());
    settings.load();
    EXPECT_EQ(settings.limit(), 60) << "the file does not hold the push yet";
    // The unlock comes from the same thread that locked, which std::mutex requires.
    gate.unlock();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !settings.pushPending(); }));
    settings.load();
    EXPECT_EQ(settings.limit(), 80) << "the stand-in pusher wrote nothing";
}

// No pusher is set here, so the save goes through the model's own path to config.json. The
// simulated battery starts at 70 %, between the old limit of 80 and the new one of 65.
TEST(SettingsModel, TheFallbackMergesIntoConfigJsonAndTheServiceHoldsTheLimit) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"calDrain", 12}});
    ASSERT_TRUE(service.start());
    // Waiting for a status with a state makes the service's first status exist before the model is
    // built.
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("state"); }));

    QtLoop loop;
    app::ChargeSettings settings;
    EXPECT_EQ(settings.limit(), 80);
    settings.setLimit(65);
    // resetStats goes out only with this save. calDrain is never sent, so its survival shows the
    // write merges into the file rather than replacing it.
    settings.save(Json{{"resetStats", true}});
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !settings.pushPending(); }));
    EXPECT_EQ(settings.writeError(), std::nullopt);
    const auto config = ChargeService::config();
    EXPECT_EQ(config["limit"], 65);
    EXPECT_EQ(config["calDrain"], 12) << "keys the application does not send are kept";
    // 70 % is above the new limit: the service stops charging.
    EXPECT_TRUE(service.waitForState("hold") || service.waitForState("discharge")) << service.diagnosis();
}

// beginLive and endLive keep a count, and any count above 0 selects the 1.5 s poll over the 30 s
// one. Here: endLive at 0 leaves 0, two begins give 2, and one end leaves 1.
TEST(SettingsModel, ThePollRunsOnTheMacsClockAndSpeedsUpWhileWatched) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::ChargeSettings settings;
    // statusRefreshed fires once per poll, so the spy counts polls.
    QSignalSpy polls(&settings, &app::ChargeSettings::statusRefreshed);
    EXPECT_EQ(settings.pollPeriod(), 30.0);
    settings.endLive();
    EXPECT_EQ(settings.pollPeriod(), 30.0) << "the count never drops below 0";
    settings.beginLive();
    settings.beginLive();
    settings.endLive();
    EXPECT_EQ(settings.pollPeriod(), 1.5);

    // At 60× a 1.5 s poll is 25 ms of real time; ten polls are 15 s of the Mac's.
    const double start = now();
    // The floor is 0.9 × 10 × 1.5 = 13.5 s on the Mac's clock, which at 60× is about 0.23 s of
    // real time.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return polls.count() >= 10; }));
    EXPECT_GE(now() - start, 0.9 * 10 * 1.5) << "a coarse timer may fire up to 5 % early";

    settings.endLive();
    EXPECT_EQ(settings.pollPeriod(), 30.0);
    // The spy is cleared so that fast polls from the live phase do not count toward the two slow
    // ones.
    polls.clear();
    const double slow = now();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return polls.count() >= 2; }));
    // 0.9 × 2 × 30 = 54 s of Mac time, about 0.9 s of real time at 60×.
    EXPECT_GE(now() - slow, 0.9 * 2 * 30.0) << "two slow polls take two periods";
}
