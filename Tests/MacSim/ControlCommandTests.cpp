/*
 * Runs the macsim command-line tool as a separate process against a simulated Mac started by the
 * MacSim fixture. Each check compares the tool's exit code and looks for expected text in its
 * standard output and standard error. In these rows, exit code 2 marks malformed usage and 1 marks
 * a refused or failed request. The tests cover the tool's answers, what an unprivileged user may
 * do, pausing and resuming the simulated clock, following the status through a sleep, running with
 * no simulated Mac, and the serve command's option checks.
 */
#include "MacSimFixture.hpp"
#include "Platform/Clock.hpp"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace tovrin::test;

struct Row {
    std::vector<std::string> args;
    int exitCode;
    // An empty piece always matches, because std::string::find("") returns 0 and not npos.
    const char* out; // a piece of standard output, or ""
    const char* err; // a piece of standard error, or ""
};

// The rows run in order against one simulated Mac, and later rows depend on earlier ones. The
// written 01000000 is read back and then listed by "writes". "set temp 41" shows up as tempC in
// the JSON status. "wake" fails while the Mac is awake and succeeds after "sleep".
TEST(MacSimCommand, ControlCommandsAnswerAsAPersonExpects) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    const Row rows[] = {
        {{"key", "CHTE"}, 0, "00000000", ""},
        {{"key", "CHTE", "01000000"}, 0, "CHTE = 01000000", ""},
        {{"key", "CHTE"}, 0, "01000000", ""},
        {{"key", "CHTE", "0100"}, 1, "", "refused CHTE: it takes 4 bytes, not 2"},
        {{"key", "AC-W", "00"}, 1, "", "refused AC-W: the key does not take writes"},
        {{"key", "ZZZZ", "00"}, 1, "", "no key \"ZZZZ\""},
        {{"key", "CHTE", "xyz"}, 2, "", "not 1 to 32 bytes of hex"},
        {{"key", "ZZZZ"}, 1, "", "no key \"ZZZZ\""},
        {{"writes"}, 0, "CHTE = 01000000", ""},
        {{"set", "percent", "130"}, 1, "", "percent takes a number from 0"},
        {{"set", "temp", "41"}, 0, "", ""},
        {{"set", "warp", "9"}, 1, "", "unknown setting \"warp\""},
        {{"set"}, 1, "", "one of: percent, temp"},
        {{"fault", "gremlins"}, 1, "", "unknown fault"},
        {{"fault", "adapter-flap", "maybe"}, 2, "", "usage"},
        {{"fault", "refuse:CHIE", "on"}, 0, "", ""},
        {{"unplug"}, 0, "", ""},
        {{"status"}, 0, "unplugged", ""},
        {{"status", "--json"}, 0, "\"tempC\": 41.0", ""},
        {{"key", "XY"}, 2, "", "a key name is four characters"},
        {{"wake"}, 1, "", "the Mac is awake"},
        {{"sleep"}, 0, "asleep", ""},
        {{"wake", "--dark"}, 0, "awake (maintenance wake)", ""},
        {{"wake"}, 0, "awake", ""},
        {{"profiles"}, 0, "firmware-band", ""},
        {{"teleport"}, 2, "", "usage"},
    };
    for (const auto& row : rows) {
        std::string line;
        for (const auto& a : row.args)
            line += a + " ";
        // The trace joins the row's arguments into one line, so a failure names the command that
        // produced it.
        SCOPED_TRACE(line);
        auto result = runProgram(binary("TOVRIN_MACSIM"), row.args);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.out.find(row.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    }
    // The refuse:CHIE fault turned on by the tool is still set in the fixture's status after all
    // the rows, so tool and fixture see the same simulated Mac.
    EXPECT_EQ(mac.status()["faults"], Json({"refuse:CHIE"}));
}

TEST(MacSimCommand, AnyUserMayReadTheMacButOnlyRootActsOnIt) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    // Opens the simulated system root to other users, so the tool can be run as uid 65534.
    std::filesystem::permissions(systemRoot(), std::filesystem::perms(0755));
    const Row rows[] = {
        {{"status"}, 0, "single-key", ""},
        {{"key", "CHTE"}, 0, "00000000", ""},
        {{"key", "CHTE", "01000000"}, 1, "", "only root may write the controller"},
        {{"plug"}, 1, "", "only root may act on the simulated Mac (\"plug\")"},
        {{"set", "percent", "50"}, 1, "", "only root may act on the simulated Mac (\"set\")"},
        {{"fault", "adapter-flap"}, 1, "", "only root may act on the simulated Mac (\"fault\")"},
        {{"sleep"}, 1, "", "only root may act on the simulated Mac (\"sleep\")"},
        {{"pause"}, 1, "", "only root may act on the simulated Mac (\"pause\")"},
        {{"approve"}, 1, "", "only root may act on the simulated Mac (\"launch.approve\")"},
    };
    for (const auto& row : rows) {
        // setpriv sets the real and effective uid and gid to 65534 and drops the supplementary
        // groups before it runs the tool. Each row is therefore tried as an unprivileged user.
        std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                         binary("TOVRIN_MACSIM").string()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        // The last argument of each row is enough to tell the rows apart in a trace.
        SCOPED_TRACE(args.back());
        auto result = runProgram("/usr/bin/setpriv", args);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.out.find(row.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    }
    // After every refused row, there are no writes, no faults, no sleep and no pause. So a refusal
    // for lack of root changed nothing on the Mac.
    EXPECT_EQ(mac.writes().size(), 0u);
    EXPECT_TRUE(mac.status()["faults"].empty());
    EXPECT_FALSE(mac.status()["sleeping"].get<bool>());
    EXPECT_FALSE(mac.status()["paused"].get<bool>());
}

TEST(MacSimCommand, APausedClockStandsStillUntilItIsResumed) {
    // At a speed of 600, each real second passes as 600 simulated seconds.
    constexpr double speed = 600;
    MacSim mac("single-key", speed, {"--percent", "60", "--unplugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    auto macsim = [](const char* command) { return runProgram(binary("TOVRIN_MACSIM"), {command}); };

    ASSERT_EQ(macsim("pause").exitCode, 0);
    const Json paused = mac.status();
    EXPECT_TRUE(paused["paused"].get<bool>());
    EXPECT_NE(macsim("status").out.find("paused"), std::string::npos);
    // A second of real time: ten minutes at this speed, and none of it passes.
    std::this_thread::sleep_for(1s);
    const Json still = mac.status();
    EXPECT_EQ(still["time"], paused["time"]);
    EXPECT_EQ(still["uptime"], paused["uptime"]);
    EXPECT_EQ(still["battery"]["percent"], paused["battery"]["percent"]);
    // The platform clock read in this test process shows exactly the paused time, so clients take
    // their time from the simulated Mac.
    EXPECT_EQ(platform::clock::secondsSince1970(platform::clock::now()), paused["time"].get<double>())
        << "every client's clock stands with it";

    // It goes on from where it stood: no more than the real time since the resume, at its speed.
    const auto resumedAt = std::chrono::steady_clock::now();
    ASSERT_EQ(macsim("resume").exitCode, 0);
    const Json resumed = mac.status();
    // `since` is measured from before the resume until after the status comes back, so it bounds
    // the real time that ran. For example, with since = 0.05 s the simulated time may be at most
    // 30.001 s ahead of the paused time.
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumedAt).count();
    EXPECT_FALSE(resumed["paused"].get<bool>());
    EXPECT_GE(resumed["time"].get<double>(), paused["time"].get<double>());
    EXPECT_LE(resumed["time"].get<double>(), paused["time"].get<double>() + since * speed + 0.001);
    // Waiting for the time to move past the resumed value proves the clock runs again and did not
    // just step once.
    EXPECT_TRUE(mac.waitFor([&](const Json& s) { return s["time"] > resumed["time"]; }));
}

TEST(MacSimCommand, AClockResumedForASpanStandsAtItsEnd) {
    MacSim mac("single-key", 600, {"--percent", "60", "--unplugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    auto macsim = [](std::vector<std::string> args) { return runProgram(binary("TOVRIN_MACSIM"), args); };

    // resumeFor(300) runs exactly 300 simulated seconds and then pauses again. The checks below
    // hold to within 1e-6 however long the test itself took.
    ASSERT_TRUE(mac.pause());
    const double from = mac.status()["time"];
    ASSERT_TRUE(mac.resumeFor(300));
    const Json stood = mac.status();
    EXPECT_NEAR(stood["time"].get<double>(), from + 300, 1e-6) << "however late the test looked";
    EXPECT_NEAR(platform::clock::secondsSince1970(platform::clock::now()), from + 300, 1e-6);
    EXPECT_LT(stood["battery"]["percent"], 60) << "the battery ran the span";
    // At a speed of 600, these 200 ms would be 120 simulated seconds.
    std::this_thread::sleep_for(200ms); // two simulated minutes, had it not stood
    EXPECT_EQ(mac.status()["time"], stood["time"]);

    // From the command line, and from a running clock; nonsense is refused.
    ASSERT_EQ(macsim({"resume", "60"}).exitCode, 0);
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["paused"].get<bool>(); }));
    EXPECT_NEAR(mac.status()["time"].get<double>(), from + 360, 1e-6);
    ASSERT_TRUE(mac.resume());
    // A resume with "for" is also accepted while the clock runs, and in that case it does not
    // pause.
    ASSERT_TRUE(mac.ok({{"op", "resume"}, {"for", 1e6}}));
    EXPECT_FALSE(mac.status()["paused"].get<bool>());
    // Refused here: a span of zero, a negative span, a span that is not a number, a span of 1e9,
    // and "for" given with a pause.
    for (const Json& bad : {Json{{"op", "resume"}, {"for", 0}}, Json{{"op", "resume"}, {"for", -5}},
                            Json{{"op", "resume"}, {"for", "soon"}}, Json{{"op", "resume"}, {"for", 1e9}},
                            Json{{"op", "pause"}, {"for", 60}}})
        EXPECT_FALSE(mac.ok(bad)) << bad.dump();
    EXPECT_NE(macsim({"resume", "soon"}).exitCode, 0);
    EXPECT_FALSE(mac.status()["paused"].get<bool>()) << "a refused request changes nothing";
}

TEST(MacSimCommand, FollowingTheStatusDoesNotHoldUpASleep) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    // A separate tool process follows the status continuously. Its first output with "writes" in
    // it shows it is connected before the sleep is asked for.
    Process follow(binary("TOVRIN_MACSIM"), {"status", "--follow"});
    ASSERT_TRUE(follow.started());
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (follow.out().find("writes") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(follow.out().find("writes"), std::string::npos) << follow.err();
    Json slept = mac.sleep();
    ASSERT_TRUE(slept.value("ok", false)) << slept.dump();
    // The follower's pid must be missing from the sleep's acknowledgements, so a status follower
    // is not among the clients the sleep waits on.
    for (const auto& ack : slept["acks"])
        EXPECT_NE(ack.value("pid", 0), follow.pid()) << ack.dump();
    EXPECT_TRUE(mac.wake());
    // The follower stops on SIGTERM and exits with code 0 within 10 s.
    EXPECT_TRUE(follow.signal(SIGTERM));
    EXPECT_EQ(follow.wait(10s), 0);
}

TEST(MacSimCommand, WithoutASimulatedMacTheCommandSaysSo) {
    // Called only for its side effects, with no MacSim started, so the tool finds nothing to talk
    // to.
    systemRoot();
    auto result = runProgram(binary("TOVRIN_MACSIM"), {"status"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no simulated Mac listens"), std::string::npos) << result.err;
    // The profiles are built in: a new user lists them before starting one.
    auto profiles = runProgram(binary("TOVRIN_MACSIM"), {"profiles"});
    EXPECT_EQ(profiles.exitCode, 0) << profiles.err;
    EXPECT_NE(profiles.out.find("single-key"), std::string::npos) << profiles.out;
}

TEST(MacSimCommand, ServeRefusesBadOptionsAndASecondMac) {
    // Exit code 2 for an unknown profile, a speed of 0 or NaN, a percent above 100, and --temp
    // given with no value.
    const std::vector<std::string> bad[] = {
        {"serve", "--profile", "toaster"}, {"serve", "--speed", "0"}, {"serve", "--speed", "nan"},
        {"serve", "--percent", "101"},     {"serve", "--temp"},
    };
    for (const auto& args : bad) {
        auto result = runProgram(binary("TOVRIN_MACSIM"), args);
        // args[1] names the option that was rejected.
        EXPECT_EQ(result.exitCode, 2) << args[1];
    }
    MacSim mac;
    ASSERT_TRUE(mac.running()) << mac.error();
    // A second serve while the fixture's Mac runs exits with code 1, and the first Mac still
    // answers afterwards.
    auto second = runProgram(binary("TOVRIN_MACSIM"), {"serve"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("already listens"), std::string::npos) << second.err;
    EXPECT_TRUE(mac.status().is_object()) << "the first one keeps its socket";
}

} // namespace
