// tovrin-daemon as a program on the simulated Mac: its tools' answers and exit
// codes, and the service's start and stop.
#include "MacSimFixture.hpp"
#include "Shared/SMC/SMCKeys.hpp"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace tovrin::test;
using namespace std::chrono_literals;

// The non-ASCII characters are written as UTF-8 byte escapes, because the program's output is
// compared byte for byte.
const std::string noKeyMessage =
    "Tovrin couldn\xE2\x80\x99t find a way to control charging on this Mac. It needs an "
    "Apple Silicon Mac, an M1 or newer.";
// The service puts this detail in brackets after noKeyMessage, and the firmware test prints it
// after "no usable charge control: ".
const std::string noKeyDetail = "no known charge-control key (looked for CHTE, CH0B+CH0C, bfF0/bfD0/bfE0)";
const std::string lockedMessage = "macOS 27 changed the way charging is controlled; Tovrin can\xE2\x80\x99t "
                                  "hold a limit on this version yet.";
const std::string lockedDetail =
    "macOS 27: CHTE/CH0B/CH0C empty and bfF0/bfD0/bfE0 refused "
    "(kIOReturnNotPrivileged) even for root \xE2\x80\x94 not probed, see SystemLock";

// The daemon's path comes from the TOVRIN_DAEMON_PROGRAM build macro.
std::filesystem::path daemon() {
    return TOVRIN_DAEMON_PROGRAM;
}

// The application's version, as the built bundle states it.
std::string bundleVersion() {
    // Reads the whole Info.plist. The regex captures the text of the string element that follows
    // the CFBundleShortVersionString key, with any whitespace between. An empty result, which the
    // version test rejects, means the key was not found.
    std::ifstream in(TOVRIN_INFO_PLIST);
    std::stringstream text;
    text << in.rdbuf();
    const std::string plist = text.str();
    std::smatch found;
    std::regex_search(plist, found,
                      std::regex(R"(<key>CFBundleShortVersionString</key>\s*<string>([^<]+)</string>)"));
    return found.empty() ? std::string() : found[1].str();
}

// Per simulated profile, the exact line expected from --probe --json and the exact text expected
// from --probe.
struct ProbeCase {
    const char* profile;
    std::string json;
    std::string plain;
};

// Builds the plain report for a supported profile. led chooses between "ACLC" and "not supported",
// and ACLC is always appended after the listed writes.
std::string plainSupported(const std::string& mode, const std::string& discharge, bool led,
                           const std::string& writes) {
    return "charging   : " + mode + "\ndischarge  : " + discharge +
           "\nMagSafe LED: " + (led ? "ACLC" : "not supported") +
           "\nverified by: AppleSmartBattery current\nwill write : " + writes + " (+ ACLC)\n";
}

// Each unsupported case builds its expected JSON with Json{...}.dump() instead of a hand-written
// literal. The desktop profile expects exactly the no-key output.
const ProbeCase probeCases[] = {
    {"single-key", R"({"discharge":"CHIE","led":true,"mode":"CHTE","supported":true})",
     plainSupported("CHTE", "CHIE", true, "CHTE, CHIE")},
    {"key-pair", R"({"discharge":"CH0J","led":false,"mode":"CH0B+CH0C","supported":true})",
     plainSupported("CH0B+CH0C", "CH0J", false, "CH0B, CH0C, CH0J")},
    {"key-pair-ch0i", R"({"discharge":"CH0I","led":true,"mode":"CH0B+CH0C","supported":true})",
     plainSupported("CH0B+CH0C", "CH0I", true, "CH0B, CH0C, CH0I")},
    {"firmware-band", R"({"led":true,"mode":"bfD0/bfE0/bfF0","supported":true})",
     plainSupported("bfD0/bfE0/bfF0", "not supported", true, "bfF0, bfD0, bfE0")},
    {"native-limit", R"({"discharge":"macOS","led":true,"mode":"macOS","supported":true})",
     plainSupported("macOS", "macOS (down to the limit)", true,
                    "macOS charge limit (PowerUI, mclLimitValue below 80%)")},
    {"locked",
     Json{{"supported", false},
          {"reason", "system-locked"},
          {"message", lockedMessage},
          {"detail", lockedDetail}}
         .dump(),
     "no usable charge control.\n" + lockedMessage + "\n"},
    {"no-key",
     Json{{"supported", false}, {"reason", "none"}, {"message", noKeyMessage}, {"detail", noKeyDetail}}
         .dump(),
     "no usable charge control.\n" + noKeyMessage + "\n"},
    {"desktop",
     Json{{"supported", false}, {"reason", "none"}, {"message", noKeyMessage}, {"detail", noKeyDetail}}
         .dump(),
     "no usable charge control.\n" + noKeyMessage + "\n"},
};

// Names the case by its profile in test names and messages.
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.profile;
}

class ProbeOnProfile : public ::testing::TestWithParam<ProbeCase> {};

// For every profile, both forms exit 0 and match exactly, and the JSON form writes nothing to
// stderr.
TEST_P(ProbeOnProfile, AnswersInJSONAndForPeople) {
    MacSim mac(GetParam().profile);
    ASSERT_TRUE(mac.running()) << mac.error();
    auto json = runProgram(daemon(), {"--probe", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, GetParam().json);
    EXPECT_EQ(json.err, "");
    auto plain = runProgram(daemon(), {"--probe"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, GetParam().plain);
}

// Test names are the profile names with hyphens removed, so "key-pair-ch0i" becomes "keypairch0i".
INSTANTIATE_TEST_SUITE_P(Profiles, ProbeOnProfile, ::testing::ValuesIn(probeCases), [](const auto& info) {
    std::string name = info.param.profile;
    std::erase(name, '-');
    return name;
});

// The root check uses the real user: drop to nobody before exec.
ProgramResult runAsNobody(const std::vector<std::string>& args) {
    // setpriv sets the real and effective user and group to 65534 and clears supplementary groups,
    // then executes the daemon with the given arguments.
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", daemon().string()};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/usr/bin/setpriv", all);
}

// Without root, the service (with or without options) and --fwtest each exit 1 with a stderr
// message and no stdout, and no SMC write reaches the simulator.
TEST(DaemonProgram, RefusesToServeOrTestTheFirmwareWithoutRoot) {
    MacSim mac("firmware-band");
    ASSERT_TRUE(mac.running()) << mac.error();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{}, "\xE2\x9B\x94\xEF\xB8\x8F tovrin-daemon has to run as root (sudo).\n"},
        {{"--limit", "70"}, "\xE2\x9B\x94\xEF\xB8\x8F tovrin-daemon has to run as root (sudo).\n"},
        {{"--fwtest"}, "\xE2\x9B\x94\xEF\xB8\x8F --fwtest has to run as root (sudo).\n"},
    };
    for (const auto& c : cases) {
        auto r = runAsNobody(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(mac.writes().size(), 0u);
}

TEST(DaemonProgram, WithoutAControllerEveryRoadEndsInStatusOne) {
    // No simulated Mac at all, then one whose controller has gone.
    systemRoot();
    // The first pass has no simulator at all; the second has a simulator with the no-controller
    // fault injected. Both must fail the same way.
    for (bool macRunning : {false, true}) {
        std::optional<MacSim> mac;
        if (macRunning) {
            mac.emplace("single-key");
            ASSERT_TRUE(mac->running()) << mac->error();
            ASSERT_TRUE(mac->fault("no-controller"));
        }
        auto probe = runProgram(daemon(), {"--probe", "--json"});
        EXPECT_EQ(probe.exitCode, 1);
        // With --json, the failure still comes as plain text on stdout.
        EXPECT_EQ(probe.out, "Could not open AppleSMC.\n") << "plain even with --json";
        auto fwtest = runProgram(daemon(), {"--fwtest"});
        EXPECT_EQ(fwtest.exitCode, 1);
        EXPECT_EQ(fwtest.out, "Could not open AppleSMC.\n");
        auto service = runProgram(daemon(), {});
        EXPECT_EQ(service.exitCode, 1);
        EXPECT_EQ(service.err, "\xE2\x9B\x94\xEF\xB8\x8F Could not open AppleSMC.\n");
        EXPECT_EQ(service.out, "");
    }
}

// A missing charge key exits 2, apart from the status 1 used for an unreachable controller.
TEST(DaemonProgram, ServiceWithoutAChargeKeyExitsTwo) {
    MacSim mac("no-key");
    ASSERT_TRUE(mac.running()) << mac.error();
    auto r = runProgram(daemon(), {});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\xE2\x9B\x94\xEF\xB8\x8F " + noKeyMessage + " [" + noKeyDetail + "]\n");
    EXPECT_EQ(mac.writes().size(), 0u);
}

// The application calls a service of another version outdated: the two must
// leave one build agreeing.
TEST(DaemonProgram, VersionIsTheBundlesWinsOverTheProbeAndNeedsNoMac) {
    // Only the system root is set up, with no MacSim, so the version answer cannot depend on a
    // simulated controller.
    systemRoot();
    const auto version = bundleVersion();
    ASSERT_FALSE(version.empty()) << "no CFBundleShortVersionString in " << TOVRIN_INFO_PLIST;
    // In the second argument list, --version still wins over --probe --json and prints only the
    // bundle's version.
    for (auto args : {std::vector<std::string>{"--version"}, {"--probe", "--json", "--version"}}) {
        auto r = runProgram(daemon(), args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, version + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// The self test must print exactly one line, starting with a check mark and ending in the French
// summary, and leave the system root's tmp directory empty.
TEST(DaemonProgram, SelfTestPassesWithoutRootOrAMacAndLeavesNothingBehind) {
    const auto tmp = systemRoot() / "tmp";
    auto r = runProgram(daemon(), {"--selftest"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(r.out.starts_with("✓ ")) << r.out;
    EXPECT_TRUE(r.out.ends_with(" vérifications, aucune erreur.\n")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// --probe is also given, but --fwtest takes precedence. On profiles without a firmware band it
// explains why and writes nothing.
TEST(DaemonProgram, FirmwareTestSaysWhenThereIsNoBandToTest) {
    struct Case {
        const char* profile;
        std::string out;
    } cases[] = {
        {"single-key", "this Mac uses CHTE, not the firmware band \xE2\x80\x94 nothing to test here.\n"},
        {"no-key", "no usable charge control: " + noKeyDetail + "\n"},
    };
    for (const auto& c : cases) {
        MacSim mac(c.profile);
        ASSERT_TRUE(mac.running()) << mac.error();
        auto r = runProgram(daemon(), {"--fwtest", "--probe"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(mac.writes().size(), 0u);
    }
}

TEST(DaemonProgram, FirmwareTestArmsTheBandBelowTheChargeAndDisarmsIt) {
    // The charge may move on before the tool reads it on a slow start: the band
    // follows whatever it read, 15 and 20 points below.
    MacSim mac("firmware-band", 60, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    auto r = runProgram(daemon(), {"--fwtest"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int pct = 0;
    // pct is the charge as the tool first read it. The range 90 to 95 allows for charge gained
    // before that read.
    ASSERT_EQ(std::sscanf(r.out.c_str(), "firmware mode detected (bfD0/bfE0/bfF0). battery %d%%.", &pct), 1)
        << r.out;
    ASSERT_GE(pct, 90) << r.out;
    ASSERT_LE(pct, 95) << r.out;
    // At pct 90 this expects "arming band 70", a dash, then "75%". It must come right after the
    // line that reports the battery.
    const std::string armed = "arming band " + std::to_string(pct - 20) + "\xE2\x80\x93" +
                              std::to_string(pct - 15) +
                              "% via ChargeGate.setCharging for 15 s\xE2\x80\xA6\n";
    EXPECT_NE(r.out.find("%.\n" + armed), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("disarmed. B0AC="), std::string::npos) << r.out;
    std::vector<std::string> written;
    for (const auto& w : mac.writes())
        written.push_back(w["key"].get<std::string>() + "=" + w["bytes"].get<std::string>());
    // At pct 90, upper is bfD0=4b000000 and lower is bfE0=46000000: one hex byte (75 and 70)
    // followed by three zero bytes. %02x keeps the byte at two digits. These writes sit between
    // bfF0=00 and the closing bfF0=02, bfF0=00.
    char upper[16], lower[16];
    std::snprintf(upper, sizeof upper, "bfD0=%02x000000", pct - 15);
    std::snprintf(lower, sizeof lower, "bfE0=%02x000000", pct - 20);
    EXPECT_EQ(written, (std::vector<std::string>{"bfF0=00", upper, lower, "bfF0=02", "bfF0=00"}));
}

// The service on a simulated Mac, its output watched until a line shows up.
struct Service {
    Process process;
    // The daemon is started as a child process as soon as the Service is constructed.
    explicit Service(std::vector<std::string> args = {}) : process(daemon(), args) {}

    // Polls the output every 20 ms and returns false past the bound. If the process exits, one
    // last search decides the result, since no more output can come.
    bool printed(const std::string& text, std::chrono::milliseconds bound = 20s) {
        auto deadline = std::chrono::steady_clock::now() + bound;
        while (process.out().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (auto code = process.wait(20ms)) return process.out().find(text) != std::string::npos;
        }
        return true;
    }
};

// The writes the service made since `from`, as "KEY=hex".
std::vector<std::string> writesBy(MacSim& mac, int pid, std::size_t from = 0) {
    // Keeps only writes made by pid, so the test's own writeKey calls and other processes' writes
    // are left out.
    std::vector<std::string> out;
    auto all = mac.writes();
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].value("pid", 0) == pid)
            out.push_back(all[i]["key"].get<std::string>() + "=" + all[i]["bytes"].get<std::string>());
    return out;
}

bool endsWith(const std::vector<std::string>& all, const std::vector<std::string>& tail) {
    return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - tail.size());
}

std::size_t occurrences(const std::vector<std::string>& all, const std::vector<std::string>& run) {
    // Counts matches at every start position, so overlapping runs each count: {"A","A"} in A,A,A
    // counts 2.
    std::size_t n = 0;
    for (std::size_t i = 0; i + run.size() <= all.size(); ++i)
        if (std::equal(run.begin(), run.end(), all.begin() + i)) ++n;
    return n;
}

TEST(DaemonService, StartsFromALeftoverCutAndRestoresInOrderOnSIGTERM) {
    MacSim mac("single-key");
    ASSERT_TRUE(mac.running()) << mac.error();
    // A previous run died with the adapter cut and charging stopped.
    ASSERT_EQ(smc::SMCOpen(gConn), platform::kIOReturnSuccess);
    ASSERT_TRUE(writeKey("CHIE", {8}));
    ASSERT_TRUE(writeKey("CHTE", {1, 0, 0, 0}));
    smc::SMCClose(gConn);

    Service service;
    // The start line must report state=discharge, which the service derives from the leftover key
    // values.
    ASSERT_TRUE(
        service.printed("tovrin-daemon started (event-driven) \xE2\x80\x94 config /Library/Application "
                        "Support/Tovrin/config.json. charging via CHTE, discharge CHIE, LED OK, history "
                        "/Library/Application Support/Tovrin/history, state=discharge"))
        << service.process.out() << service.process.err();
    // Only writes made after this point, that is after SIGTERM, are checked.
    auto before = mac.writes().size();
    ASSERT_TRUE(service.process.signal(SIGTERM));
    EXPECT_EQ(service.process.wait(20s), 0);
    EXPECT_NE(service.process.out().find("Signal 15: charging, adapter and LED restored, exiting."),
              std::string::npos);
    // The restore must come last in this order, CHIE, CHTE, ACLC, and occur exactly once.
    std::vector<std::string> restore = {"CHIE=00", "CHTE=00000000", "ACLC=00"};
    auto after = writesBy(mac, service.process.pid(), before);
    EXPECT_TRUE(endsWith(after, restore)) << testing::PrintToString(after);
    EXPECT_EQ(occurrences(after, restore), 1u) << "restored once";
    EXPECT_EQ(mac.key("CHIE"), "00");
    EXPECT_EQ(mac.key("CHTE"), "00000000");
}

TEST(DaemonService, ASecondServiceOnTheSameRootSaysOneIsRunningAndWritesNothing) {
    MacSim mac("single-key");
    ASSERT_TRUE(mac.running()) << mac.error();
    Service first;
    ASSERT_TRUE(first.printed("tovrin-daemon started")) << first.process.err();
    Service second;
    // The second instance must exit 1 before touching the controller, while the first keeps
    // running.
    EXPECT_EQ(second.process.wait(20s), 1);
    EXPECT_EQ(second.process.err(), "\xE2\x9B\x94\xEF\xB8\x8F tovrin-daemon is already running.\n");
    EXPECT_EQ(second.process.out(), "");
    EXPECT_TRUE(writesBy(mac, second.process.pid()).empty());
    std::ifstream log(systemRoot() / "Library/Logs/Tovrin/daemon.log");
    std::stringstream text;
    text << log.rdbuf();
    // When the first find equals the last rfind, the start line occurs at most once in the shared
    // log.
    EXPECT_EQ(text.str().find("tovrin-daemon started"), text.str().rfind("tovrin-daemon started"));
}

TEST(DaemonService, AHandBackThatCannotReachTheControllerIsNotReportedAsDone) {
    MacSim mac("single-key", 60, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    Service service({"--limit", "80"});
    ASSERT_TRUE(service.printed("→ state: hold")) << service.process.out() << service.process.err();
    // With the controller gone, the hand-back fails. The service then exits 1 with the warning
    // line and must not print the success wording.
    mac.stop(); // the simulated Mac goes first, as it did on a Ctrl-C in a terminal
    ASSERT_TRUE(service.process.signal(SIGINT));
    EXPECT_EQ(service.process.wait(20s), 1);
    EXPECT_NE(
        service.process.out().find(
            "Signal 2: \xE2\x9A\xA0\xEF\xB8\x8F charging, adapter and LED could not be restored, exiting."),
        std::string::npos)
        << service.process.out();
    EXPECT_EQ(service.process.out().find(": charging, adapter and LED restored"), std::string::npos);
}

TEST(DaemonProgram, AnOrdinaryUserMayProbe) {
    MacSim mac("single-key");
    ASSERT_TRUE(mac.running()) << mac.error();
    // 0755 lets user 65534 traverse the system root to reach the simulated controller.
    std::filesystem::permissions(systemRoot(), std::filesystem::perms(0755));
    auto r = runAsNobody({"--probe", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // probeCases[0] is the single-key profile, so an unprivileged probe must give the same JSON as
    // root.
    EXPECT_EQ(r.out, probeCases[0].json);
}

TEST(DaemonService, SIGINTOnAKeyPairRestoresWithoutALight) {
    MacSim mac("key-pair");
    ASSERT_TRUE(mac.running()) << mac.error();
    Service service;
    // The key-pair profile reports "LED off", so the restore must not write ACLC at any point
    // after SIGINT.
    ASSERT_TRUE(service.printed("charging via CH0B+CH0C, discharge CH0J, LED off")) << service.process.out();
    auto before = mac.writes().size();
    ASSERT_TRUE(service.process.signal(SIGINT));
    EXPECT_EQ(service.process.wait(20s), 0);
    EXPECT_NE(service.process.out().find("Signal 2: charging, adapter and LED restored, exiting."),
              std::string::npos);
    auto after = writesBy(mac, service.process.pid(), before);
    EXPECT_TRUE(endsWith(after, {"CH0J=00", "CH0B=00", "CH0C=00"})) << testing::PrintToString(after);
    for (const auto& w : after)
        EXPECT_FALSE(w.starts_with("ACLC")) << w;
}

// On the native limit the exit path writes ACLC=00 exactly once, as the last write after SIGTERM.
TEST(DaemonService, OnMacOSOwnLimitTheExitHookHandsBackOnce) {
    MacSim mac("native-limit");
    ASSERT_TRUE(mac.running()) << mac.error();
    Service service;
    ASSERT_TRUE(service.printed("charging via macOS, discharge macOS, LED OK")) << service.process.out();
    auto before = mac.writes().size();
    ASSERT_TRUE(service.process.signal(SIGTERM));
    EXPECT_EQ(service.process.wait(20s), 0);
    EXPECT_NE(service.process.out().find("Signal 15: handing the macOS limit back, exiting."),
              std::string::npos);
    auto after = writesBy(mac, service.process.pid(), before);
    EXPECT_EQ(occurrences(after, {"ACLC=00"}), 1u) << testing::PrintToString(after);
    EXPECT_TRUE(endsWith(after, {"ACLC=00"}));
}

TEST(DaemonService, OnALockedMacItOnlyObservesAndWritesNothing) {
    MacSim mac("locked");
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("uptime", 3600)); // long after boot: detection gives up after its three asks
    Service service;
    ASSERT_TRUE(
        service.printed("charging via nothing: macOS 27 closed the keys Tovrin writes, observing only, "
                        "discharge off, LED off"))
        << service.process.out();
    ASSERT_TRUE(service.process.signal(SIGTERM));
    EXPECT_EQ(service.process.wait(20s), 0);
    EXPECT_EQ(writesBy(mac, service.process.pid()), std::vector<std::string>{});
}

TEST(DaemonService, NeverHoldsUpASleep) {
    MacSim mac("single-key");
    ASSERT_TRUE(mac.running()) << mac.error();
    Service service;
    // The first tick's summary comes after the registration for sleep and wake.
    ASSERT_TRUE(service.printed("  batt ")) << service.process.out();
    // The simulator's sleep reports the acknowledgements it received. This service's must be
    // neither timed out nor missing, and must be exactly canSleep then willSleep, in that order.
    auto slept = mac.sleep();
    ASSERT_TRUE(slept.value("ok", false)) << slept.dump();
    std::vector<std::string> acknowledged;
    for (const auto& ack : slept["acks"]) {
        if (ack.value("pid", 0) != service.process.pid()) continue;
        EXPECT_FALSE(ack.value("timedOut", true)) << ack.dump();
        acknowledged.push_back(ack.value("type", ""));
    }
    EXPECT_EQ(acknowledged, (std::vector<std::string>{"canSleep", "willSleep"}));
    ASSERT_TRUE(mac.wake());
    ASSERT_TRUE(service.process.signal(SIGTERM));
    EXPECT_EQ(service.process.wait(20s), 0);
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exit status of `pid` once it ends within `bound`.
std::optional<int> reapWithin(int pid, std::chrono::milliseconds bound) {
    // A pidfd becomes readable when the process ends, which allows a bounded wait before the
    // blocking waitpid reaps it. Returns nullopt if the pidfd cannot be opened or the bound
    // passes. Otherwise returns the exit code, or 128 plus the signal number, as shells report it.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd p{pidfd, POLLIN, 0};
    bool ended = pidfd >= 0 && ::poll(&p, 1, static_cast<int>(bound.count())) == 1;
    if (pidfd >= 0) ::close(pidfd);
    int status = 0;
    if (!ended || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(DaemonService, AClosedStandardOutputNeverKillsItBeforeItHandsBack) {
    MacSim mac("single-key");
    ASSERT_TRUE(mac.running()) << mac.error();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::string program = daemon().string();
    // The service is forked by hand, not started through Process, so its stdout can be a pipe
    // whose read end nobody holds.
    int pid = ::fork();
    // In the child, stdout becomes the pipe's write end, both original ends are closed, and the
    // daemon is executed. 127 is the exit status if execv fails.
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL); // as launchd starts it, not as this test runs
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        char* argv[] = {program.data(), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    ::close(pipeEnds[0]); // nobody reads what the service echoes
    ::close(pipeEnds[1]);

    auto log = systemRoot() / "Library/Logs/Tovrin/daemon.log";
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Progress is read from the log file because stdout goes nowhere. reapWithin also catches a
    // death at the first write to the closed pipe.
    while (fileText(log).find("tovrin-daemon started") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        if (reapWithin(pid, 20ms)) FAIL() << "the service died at its first line";
    auto before = mac.writes().size();
    ::kill(pid, SIGTERM);
    // Even with SIGPIPE at its default, the service must exit 0 after writing the full restore.
    EXPECT_EQ(reapWithin(pid, 20s), 0);
    EXPECT_TRUE(endsWith(writesBy(mac, pid, before), {"CHIE=00", "CHTE=00000000", "ACLC=00"}));
    EXPECT_NE(fileText(log).find("Signal 15: charging, adapter and LED restored, exiting."),
              std::string::npos);
}

// The log is pre-created with mode 600. The service must change it to 644 and report this only
// after its start line.
TEST(DaemonService, LogsItsPermissionRepairsAfterTheStartLine) {
    MacSim mac("key-pair");
    ASSERT_TRUE(mac.running()) << mac.error();
    auto logs = systemRoot() / "Library/Logs/Tovrin";
    std::filesystem::create_directories(logs);
    std::ofstream(logs / "daemon.log") << "";
    std::filesystem::permissions(logs / "daemon.log",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Service service;
    ASSERT_TRUE(service.printed("log permissions repaired: daemon.log 600 \xE2\x86\x92 644"))
        << service.process.out();
    auto out = service.process.out();
    EXPECT_LT(out.find("tovrin-daemon started"), out.find("log permissions repaired"));
    service.process.signal(SIGTERM);
    EXPECT_EQ(service.process.wait(20s), 0);
}

// Near boot, the service keeps asking about macOS's limit for longer. Per the case notes, at
// uptime 60 it asks every 3 s for a minute. At uptime 600 it asks three times, 1 s apart. So
// support arriving at 601.5 is found, but support at 630 is not.
TEST(DaemonService, AfterBootItWaitsForMacOSOwnLimitLongerThanLater) {
    struct Case {
        double uptime;        // seconds since boot when the service starts
        double supportFrom;   // macOS's limit reports support from this uptime on
        const char* charging; // what the start line says
    } cases[] = {
        {60, 100, "charging via macOS, discharge macOS"},    // asked every 3 s for a minute
        {60, 200, "charging via nothing: macOS 27 closed"},  // a minute was not enough
        {600, 630, "charging via nothing: macOS 27 closed"}, // three asks, 1 s apart
        {600, 601.5, "charging via macOS, discharge macOS"},
    };
    // Whether the simulator has recorded any powerui.supported call from the service.
    const auto asked = [](MacSim& mac) {
        const Json calls = mac.calls();
        return std::any_of(calls.begin(), calls.end(),
                           [](const Json& call) { return call["op"] == "powerui.supported"; });
    };
    for (const auto& c : cases) {
        MacSim mac("native-limit", 20);
        ASSERT_TRUE(mac.running()) << mac.error();
        ASSERT_TRUE(mac.set("uptime", c.uptime));
        ASSERT_TRUE(mac.set("native-support-after-uptime", c.supportFrom));
        // The first ask at the case's uptime, however late a loaded machine starts the service.
        ASSERT_TRUE(mac.pause());
        Service service;
        ASSERT_TRUE(mac.waitFor([&](const Json&) { return asked(mac); }, 20s)) << service.process.out();
        ASSERT_TRUE(mac.resume());
        EXPECT_TRUE(service.printed(c.charging))
            << c.uptime << " " << c.supportFrom << ": " << service.process.out();
        service.process.signal(SIGTERM);
        EXPECT_EQ(service.process.wait(20s), 0);
    }
}

} // namespace
