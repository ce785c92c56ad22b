/*
 * Registers the bundle's daemon with the simulated Mac's launch service through DaemonService,
 * approves it by a request to the simulator, then watches the daemon's log and status and the
 * Mac's keys and write record. runFor and job read the simulator's own state, so every wait
 * follows the simulated clock rather than wall time. The cases cover approval gating, a restart
 * that hands CHTE back before the new process takes it again, throttling of a job that keeps
 * exiting, a bundle without the definition, and the Mac ending its daemons with SIGTERM when it
 * stops.
 */
#include "ChargeService.hpp"
#include "Platform/ServiceManagement.hpp"
#include "SignedClients.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace signed_clients;
using platform::sm::DaemonService;
using platform::sm::Status;
using tovrin::test::Json;
using tovrin::test::MacSim;

// Looked up by DaemonService inside the bundle directory it is given; the empty bundle test uses
// the same name to get notFound.
const char* plistName = "com.tovrin.daemon.plist";

// Lets the simulated Mac run `simulated` seconds of its time.
bool runFor(MacSim& mac, double simulated) {
    // The target comes from the Mac's own clock at the call, so the wait tracks simulated seconds;
    // the 30 s is only a real-time bound on a stalled simulator.
    const double until = mac.status().value("time", 0.0) + simulated;
    return mac.waitFor([&](const Json& m) { return m.value("time", 0.0) >= until; },
                       std::chrono::seconds(30));
}

// The launch service's job for `label`; null when there is none.
Json job(MacSim& mac, const std::string& label) {
    // A reply without "jobs" counts as an empty list, so the result is null, which callers check
    // with is_null() to see that a job is gone.
    const auto reply = mac.request({{"op", "launch.list"}});
    for (const auto& j : reply.value("jobs", Json::array()))
        if (j["label"] == label) return j;
    return nullptr;
}

TEST(LaunchService, TheBundlesServiceRunsOnceApprovedAndComesBackAfterARestart) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService::writeConfig({{"limit", 80}});
    DaemonService service(TOVRIN_BUNDLE_DIR, plistName);

    EXPECT_EQ(service.status(), Status::notRegistered);
    // An empty optional means success; the job then exists but waits for approval.
    EXPECT_EQ(service.registerService(), std::nullopt);
    EXPECT_EQ(service.status(), Status::requiresApproval);
    ASSERT_TRUE(runFor(mac, 30));
    EXPECT_EQ(job(mac, "com.tovrin.daemon")["pid"], 0); // nothing runs before approval

    // No start() follows: the daemon is the process the launch service ran, and ChargeService only
    // reads its log and status.
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    EXPECT_EQ(service.status(), Status::enabled);
    ChargeService daemon(mac);
    ASSERT_TRUE(daemon.waitForLog("XPC listening on com.tovrin.daemon.xpc")) << daemon.diagnosis();

    // The signed client changes the limit over the socket; the battery holds it.
    auto application = client(Client::application);
    // At 85 %, a limit of 90 must allow charging (CHTE 00000000), and going back to 80 must hold
    // it (CHTE 01000000).
    EXPECT_EQ(run(application, {"send", R"({"limit":90})"}), "ok");
    ASSERT_TRUE(daemon.waitFor([](const Json& s, const Json& m) {
        return s["limit"] == 90 && s["state"] == "allow" && m["keys"].value("CHTE", "") == "00000000";
    })) << daemon.diagnosis();
    EXPECT_EQ(run(application, {"send", R"({"limit":80})"}), "ok");
    ASSERT_TRUE(daemon.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && m["keys"].value("CHTE", "") == "01000000";
    })) << daemon.diagnosis();

    // A restart: the reply, the hand-back at exit, then a new process holding again.
    const int firstPid = job(mac, "com.tovrin.daemon")["pid"];
    // Only writes after this index are examined, and the wait below needs at least two of them:
    // the hand-back and the retake.
    const auto writesBefore = mac.writes().size();
    EXPECT_EQ(run(application, {"restart"}), "ok");
    ASSERT_TRUE(mac.waitFor([&](const Json&) {
        auto j = job(mac, "com.tovrin.daemon");
        // runs == 2 together with a new non-zero pid shows a relaunch, not the first process still
        // running.
        return j["runs"] == 2 && j["pid"] != 0 && j["pid"] != firstPid;
    })) << job(mac, "com.tovrin.daemon").dump();
    EXPECT_EQ(job(mac, "com.tovrin.daemon")["lastExit"], 0);
    // The second listening line is written by the new process.
    ASSERT_TRUE(daemon.waitForLog("XPC listening on com.tovrin.daemon.xpc", 2));
    ASSERT_TRUE(mac.waitFor([&](const Json&) {
        return mac.key("CHTE") == "01000000" && mac.writes().size() > writesBefore + 1;
    }));
    std::vector<std::string> chte;
    auto writes = mac.writes();
    for (std::size_t i = writesBefore; i < writes.size(); ++i)
        if (writes[i]["key"] == "CHTE") chte.push_back(writes[i]["bytes"]);
    ASSERT_GE(chte.size(), 2u) << writes.dump();
    // The first CHTE write after the restart must be the exit's hand-back, and the last one the
    // new process's hold.
    EXPECT_EQ(chte.front(), "00000000"); // handed back by the exit
    EXPECT_EQ(chte.back(), "01000000");  // taken again by the new process

    // Unregistering stops it for good, and it hands charging back.
    EXPECT_EQ(service.unregisterService(), std::nullopt);
    EXPECT_EQ(service.status(), Status::notRegistered);
    ASSERT_TRUE(mac.waitFor([&](const Json&) { return mac.key("CHTE") == "00000000"; }));
    EXPECT_TRUE(daemon.waitForLog("charging, adapter and LED restored"));
    // After 30 simulated seconds the job is gone rather than relaunched.
    ASSERT_TRUE(runFor(mac, 30));
    EXPECT_TRUE(job(mac, "com.tovrin.daemon").is_null());
}

TEST(LaunchService, ADaemonThatKeepsExitingIsThrottledAndItsErrorsKept) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    auto bundle = tovrin::test::systemRoot() / "Apps" / "Failing.app";
    fs::create_directories(bundle / "Contents/Library/LaunchDaemons");
    // StandardErrorPath resolves under the system root, so its directory must exist before the job
    // runs.
    fs::create_directories(tovrin::test::systemRoot() / "var/log");
    std::ofstream(bundle / "Contents/Library/LaunchDaemons/failing.plist")
        << Json{{"Label", "com.example.failing"},
                {"Program", "/bin/sh"},
                {"ProgramArguments", {"sh", "-c", "echo oops >&2; exit 3"}},
                {"StandardErrorPath", "/var/log/failing.err"},
                {"KeepAlive", true}};
    DaemonService failing(bundle.string(), "failing.plist");
    ASSERT_EQ(failing.registerService(), std::nullopt);
    // Read before approval so that elapsed covers the first run as well.
    const double approvedAt = mac.status().value("uptime", 0.0);
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}, {"label", "com.example.failing"}}));

    ASSERT_TRUE(mac.waitFor([&](const Json&) { return job(mac, "com.example.failing")["runs"] >= 2; }));
    ASSERT_TRUE(runFor(mac, 25));
    // Started at most once per ten seconds of the Mac's time.
    auto j = job(mac, "com.example.failing");
    const double elapsed = mac.status().value("uptime", 0.0) - approvedAt;
    // For example, 35 s elapsed allows at most 35 / 10 + 1 = 4 runs, the +1 being the run started
    // at approval.
    EXPECT_LE(j["runs"].get<int>(), static_cast<int>(elapsed / 10) + 1)
        << j.dump() << " in " << elapsed << " s";
    EXPECT_EQ(j["lastExit"], 3);
    std::ifstream err(tovrin::test::systemRoot() / "var/log/failing.err");
    std::string first;
    std::getline(err, first);
    // Each run writes "oops" to stderr, so the file's first line must be exactly that.
    EXPECT_EQ(first, "oops");
}

TEST(LaunchService, ABundleWithoutTheDefinitionCannotRegister) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    auto bundle = tovrin::test::systemRoot() / "Apps" / "Empty.app";
    fs::create_directories(bundle / "Contents/MacOS");
    DaemonService missing(bundle.string(), plistName);
    EXPECT_EQ(missing.status(), Status::notFound);
    auto error = missing.registerService();
    ASSERT_TRUE(error);
    // Error code 2 for a missing definition, and registration leaves the status at notFound.
    EXPECT_EQ(error->code, 2);
    EXPECT_EQ(missing.status(), Status::notFound);
}

TEST(LaunchService, TheMacStopsItsDaemonsBeforeItGoes) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService::writeConfig({{"limit", 80}});
    DaemonService service(TOVRIN_BUNDLE_DIR, plistName);
    ASSERT_EQ(service.registerService(), std::nullopt);
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ChargeService daemon(mac);
    ASSERT_TRUE(daemon.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && m["keys"].value("CHTE", "") == "01000000";
    })) << daemon.diagnosis();
    mac.stop();
    // Stopping the Mac must deliver signal 15 to the daemon, which logs its hand-back before
    // exiting.
    EXPECT_NE(daemon.log().find("Signal 15: charging, adapter and LED restored, exiting."), std::string::npos)
        << daemon.log();
    // The Mac saves its keys only when they differ from those it started with.
    std::ifstream file(tovrin::test::systemRoot() / "var/db/macsim/state.json");
    // With exceptions off, a missing or malformed file gives a discarded value rather than an
    // object, so the check runs only when the Mac saved its keys.
    auto saved = Json::parse(file, nullptr, false);
    if (saved.is_object()) {
        EXPECT_EQ(saved["keys"].value("CHTE", ""), "00000000");
    }
}

} // namespace
