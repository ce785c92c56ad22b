/*
 * Integration tests that run the charge service against a simulated Mac and drive it through
 * client programs that differ in how they are signed. Each test makes the Mac and checks that it
 * runs, writes the service's config, starts the service and waits for its listening line before
 * any client connects. It then checks the string `run` returns, the config file's bytes, the log
 * and the simulated keys. `fileText` and `frame` prepare raw input for clients that send bytes of
 * the test's choosing. In two tests the service is held with SIGSTOP until a client has exec'd, so
 * the service's check sees the already-replaced process.
 */
#include "ChargeService.hpp"
#include "SignedClients.hpp"

#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

namespace fs = std::filesystem;
using namespace signed_clients;
using tovrin::test::Json;
using tovrin::test::MacSim;

// The whole string `run` returns for a client the service turned away; it is compared in full, so
// the typographic apostrophe must match byte for byte.
const std::string unreachable = "The charge service isn\u2019t reachable.";
// Awaited before any client runs, so a refusal seen later comes from the service's check and not
// from a socket that is not yet open.
const std::string listening = "XPC listening on com.tovrin.daemon.xpc";

// Reads every byte so that before/after comparisons catch any change at all; a file that cannot be
// opened reads as an empty string, not an error.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Prefixes the body with its length as four big-endian bytes, e.g. a 300-byte body gets 00 00 01
// 2C.
std::string frame(const std::string& body) {
    auto n = static_cast<uint32_t>(body.size());
    std::string bytes{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                      static_cast<char>(n)};
    return bytes + body;
}

TEST(MessageService, OnlyTheSignedApplicationIsServed) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"calDrain", 22}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    auto application = client(Client::application);

    struct Case {
        Client kind;
        const char* reason;
    } cases[] = {
        {Client::unsignedCopy, "is not signed"},
        {Client::changedByte, "has changed since it was signed"},
        {Client::otherTeam, "is signed by another team"},
        {Client::otherIdentifier, "is signed as com.tovrin.Other"},
    };
    // Running total of refusal lines: each case adds exactly one although three requests were
    // refused, because the application's request at the end of the previous case ended the
    // episode.
    int warnings = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.kind));
        // Snapshot taken before any refused request so the comparison below proves none of the
        // three touched the file.
        const auto before = fileText(service.dataDir() / "config.json");
        auto program = client(c.kind);
        EXPECT_EQ(run(program, {"send", R"({"limit":75})"}), unreachable);
        EXPECT_EQ(run(program, {"purge"}), unreachable);
        EXPECT_EQ(run(program, {"restart"}), unreachable);
        EXPECT_EQ(fileText(service.dataDir() / "config.json"), before);
        EXPECT_TRUE(fs::exists(service.logPath()));
        // One warning for the three refusals, naming why.
        EXPECT_EQ(service.count(service.log(), "refused a client"), ++warnings) << service.log();
        EXPECT_NE(service.log().find(c.reason), std::string::npos);
        // Serving the application ends the episode, so the next refusal is logged again.
        EXPECT_EQ(run(application, {"send", R"({"enabled":true})"}), "ok");
    }
    // The merge keeps calDrain from the first config, so only the sent key changes.
    EXPECT_EQ(run(application, {"send", R"({"limit":75})"}), "ok");
    EXPECT_EQ(service.config()["limit"], 75);
    EXPECT_EQ(service.config()["calDrain"], 22);
}

TEST(MessageService, BytesFromAnotherProcessOnTheApplicationsConnectionAreRefused) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    auto application = client(Client::application);
    // Placed under the system root so the handoff child can read it; had this purge been served,
    // the data directory and log would be gone, which the last two checks rule out.
    auto request = tovrin::test::systemRoot() / "purge.bin";
    std::ofstream(request, std::ios::binary) << frame(R"({"method":"purgeAllDataWithReply:"})");

    // A program that connects, hands the connection to a child and then becomes
    // the application: by the time the service looks, the process that
    // connected runs the signed application, but the bytes come from the child.
    ASSERT_EQ(::kill(service.pid(), SIGSTOP), 0);
    // The unsigned copy gets the application's path and the request file; it is the process that
    // connects, then the one that execs the application.
    tovrin::test::Process handoff(client(Client::unsignedCopy),
                                  {"handoff", application.string(), request.string()});
    ASSERT_TRUE(handoff.started());
    // `waitFor` serves as a polling loop whose predicate ignores the Mac's status; `read_symlink`
    // with an error code yields an empty path until the process exists, so this turns true only
    // once its executable is the application.
    ASSERT_TRUE(mac.waitFor([&](const Json&) {
        std::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(handoff.pid()) + "/exe", error) == application;
    }));
    ASSERT_EQ(::kill(service.pid(), SIGCONT), 0);

    // The service must notice that the bytes came from a process other than the one it checked,
    // even though that one now runs the signed binary.
    EXPECT_TRUE(service.waitForLog("refused bytes that the checked client did not send")) << service.log();
    EXPECT_TRUE(fs::exists(service.dataDir() / "config.json"));
    EXPECT_TRUE(fs::exists(service.logPath()));
}

TEST(MessageService, ASenderNamedFromNamespacesOfItsOwnIsRefused) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    // "nobody" reaches the socket and the clients' bundles; the root stays root's.
    fs::permissions(tovrin::test::systemRoot(), fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);
    auto application = client(Client::application);
    auto request = tovrin::test::systemRoot() / "forged.bin";
    std::ofstream(request, std::ios::binary)
        << frame(R"({"method":"applySettings:reply:","settings":{"limit":100,"discharge":true}})");

    // Inside a user and a pid namespace of its own, "nobody" connects, leaves the
    // connection to a child and becomes the application; the child sends with
    // credentials naming the application's process, which the kernel lets a
    // process do there. The service stands still until the exec, so that it
    // only ever looks at the application.
    ASSERT_EQ(::kill(service.pid(), SIGSTOP), 0);
    // setpriv drops to nobody with no supplementary groups, then unshare makes a user namespace
    // mapped to root and, with --fork, a pid namespace that the client starts inside.
    tovrin::test::Process forge("/usr/bin/setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                                     "--", "/usr/bin/unshare", "--user", "--map-root-user",
                                                     "--pid", "--fork", client(Client::unsignedCopy).string(),
                                                     "forge", application.string(), request.string()});
    ASSERT_TRUE(forge.started());
    // The forger prints "pid N" and a newline; `substr(4, find('\n') - 4)` takes the digits, e.g.
    // "pid 4321\n" gives "4321". The result is kept rather than asserted so the service is resumed
    // before any failure ends the test and leaves it stopped.
    const bool becameTheApplication = mac.waitFor([&](const Json&) {
        const auto out = forge.out();
        if (!out.starts_with("pid ") || out.find('\n') == std::string::npos) return false;
        std::error_code error;
        return fs::read_symlink("/proc/" + out.substr(4, out.find('\n') - 4) + "/exe", error) == application;
    });
    ASSERT_EQ(::kill(service.pid(), SIGCONT), 0);
    ASSERT_TRUE(becameTheApplication) << forge.out() << forge.err();
    // A zero-length wait only asks whether the forger has exited; polling it until it has means
    // its output is complete before it is searched.
    ASSERT_TRUE(
        mac.waitFor([&](const Json&) { return forge.wait(std::chrono::milliseconds(0)).has_value(); }));

    // No reply reached the forger, the state is as it was; the application is served.
    EXPECT_EQ(forge.out().find('{'), std::string::npos) << forge.out();
    EXPECT_NE(service.log().find("it runs in a pid namespace other than the service's"), std::string::npos)
        << service.log();
    EXPECT_EQ(service.config()["limit"], 80);
    // The config limit and the Mac's CHIE key both still read as they did before the forged
    // request.
    EXPECT_EQ(mac.key("CHIE"), "00");
    EXPECT_EQ(run(application, {"send", R"({"limit":75})"}), "ok");
    EXPECT_EQ(service.config()["limit"], 75);
}

TEST(MessageService, AServiceWithoutATeamSignatureServesNoOneAndSaysSoOnce) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    // The service is started from an alternate bundled binary; it still logs that it listens, so
    // the refusals that follow come from its own signature, and two attempts yield one log line.
    ASSERT_TRUE(service.start({}, bundled(TOVRIN_DAEMON_PATH, "Unsigned", "tovrin-daemon")));
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();

    auto application = client(Client::application);
    EXPECT_EQ(run(application, {"send", R"({"limit":75})"}), unreachable);
    EXPECT_EQ(run(application, {"send", R"({"limit":70})"}), unreachable);
    EXPECT_EQ(service.config()["limit"], 80);
    EXPECT_EQ(service.count(service.log(), "carries no team signature"), 1) << service.log();
}

TEST(MessageService, BadFramesAreDroppedAndTheNextClientIsServed) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    auto application = client(Client::application);
    // Compared at the end with the file after the crowd, proving the application's last request
    // was written.
    const auto before = fileText(service.dataDir() / "config.json");

    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"longer than a frame may be", std::string("\xFF\xFF\xFF\xFF{}", 6), "frame longer than 64 KiB"},
        {"cut short", frame(R"({"method":"restartWithReply:"})").substr(0, 12), "frame cut short"},
        {"not JSON", frame("hello"), "frame is not JSON"},
        {"not an object", frame("[1,2]"), "frame is not a JSON object"},
        {"no method of the service", frame(R"({"method":"eraseEverything:"})"), "named no method"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Truncated on every case so that no byte of a longer earlier case survives into a shorter
        // one.
        auto file = tovrin::test::systemRoot() / "request.bin";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        // "closed" is what `run` returns when the connection ends without a reply, and that is
        // expected for every malformed frame.
        EXPECT_EQ(run(application, {"raw", file.string()}), "closed");
        EXPECT_NE(service.log().find(c.logged), std::string::npos);
        EXPECT_EQ(run(application, {"send", R"({"enabled":true})"}), "ok"); // served: the next one is logged
    }
    // A client that says nothing is let go.
    EXPECT_EQ(run(application, {"silent"}), "closed");
    EXPECT_NE(service.log().find("a client sent no request in time"), std::string::npos);

    // Many connections at once from a process that is not the application.
    std::vector<int> crowd;
    // Two hundred connections from this test process, which is not the application; connect
    // failures are ignored, and each descriptor is kept open for polling.
    for (int i = 0; i < 200; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        auto path = (tovrin::test::systemRoot() / "var/run/com.tovrin.daemon.xpc").string();
        // The zero-initialised address keeps the last byte of sun_path zero, so even a truncated
        // path stays terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        crowd.push_back(fd);
    }
    // They hold this user's seats until their checks refuse them: the service
    // turns every one of them away (each reads its end), and only then is there
    // room for the application of the same user.
    std::vector<pollfd> ends;
    for (int fd : crowd)
        ends.push_back({fd, POLLIN, 0});
    // Loops until every connection has closed; a 30-second poll that returns nothing fails and
    // reports how many are still open.
    for (std::size_t open = ends.size(); open > 0;) {
        ASSERT_GT(::poll(ends.data(), ends.size(), 30'000), 0) << open << " still held\n" << service.log();
        for (auto& end : ends) {
            // Entries already closed (fd -1, which poll skips) or with no event are passed over.
            if (end.fd < 0 || !end.revents) continue;
            char byte;
            // A zero from recv means the service closed the connection without sending a single
            // byte; any byte would mean a crowded connection had been answered.
            ASSERT_EQ(::recv(end.fd, &byte, 1, MSG_DONTWAIT), 0) << "a crowded connection was answered";
            ::close(end.fd);
            end.fd = -1;
            --open;
        }
    }
    EXPECT_EQ(run(application, {"send", R"({"limit":75})"}), "ok");
    EXPECT_EQ(service.config()["limit"], 75);
    EXPECT_NE(before, fileText(service.dataDir() / "config.json"));
}

TEST(MessageService, SettingsAreMergedAndTheBatteryHoldsTheNewLimit) {
    // Below the band until the service is up, however late a loaded machine starts it.
    MacSim mac("single-key", 1, {"--percent", "74"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"calDrain", 22}, {"shape", "round"}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(mac.set("speed", 60));
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    ASSERT_TRUE(service.waitForState("allow")) << service.diagnosis();
    auto application = client(Client::application);
    const auto before = fileText(service.dataDir() / "config.json");

    // An array is valid JSON but not an object of settings, so it is refused and the file keeps
    // its bytes.
    EXPECT_EQ(run(application, {"send", "[]"}), "Unreadable settings.");
    EXPECT_EQ(fileText(service.dataDir() / "config.json"), before);

    // Lowering the limit to 72, below the battery's 74, is what later moves the state to hold.
    EXPECT_EQ(run(application, {"send", R"({"limit":72})"}), "ok");
    auto config = service.config();
    EXPECT_EQ(config["limit"], 72);
    EXPECT_EQ(config["calDrain"], 22);
    // The merge keeps known keys it was not sent, drops unknown ones such as shape, and fills the
    // file to 16 keys.
    EXPECT_FALSE(config.contains("shape"));
    EXPECT_EQ(config.size(), 16u);
    EXPECT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && m["keys"].value("CHTE", "") == "01000000";
    })) << service.diagnosis();
}

TEST(MessageService, ASettingsWriteThatFailsIsNotReportedAsSaved) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    // A directory at the config path means a write that renames a new file into place must fail.
    fs::create_directories(service.dataDir() / "config.json"); // nothing can be renamed over it
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    auto application = client(Client::application);
    const std::string notSaved = "The charge service could not save the settings.";
    EXPECT_EQ(run(application, {"send", R"({"limit":75})"}), notSaved);
    // The application's own write fails the same way, so the service's sentence is what it shows.
    auto configPath = "/Library/Application Support/Tovrin/config.json";
    EXPECT_EQ(run(application, {"apply", R"({"limit":75})", configPath}), notSaved);
    EXPECT_TRUE(fs::is_directory(service.dataDir() / "config.json"));
}

TEST(MessageService, RestartAnswersThenExitsAndHandsCharging) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    // At 85 % with a limit of 80, the service must be holding before the restart, so the CHTE
    // reset afterwards shows charging was handed back at exit.
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && m["keys"].value("CHTE", "") == "01000000";
    })) << service.diagnosis();
    ASSERT_TRUE(service.waitForLog(listening));

    EXPECT_EQ(run(client(Client::application), {"restart"}), "ok");
    EXPECT_EQ(service.waitForExit(std::chrono::seconds(10)), 0);
    EXPECT_EQ(mac.key("CHTE"), "00000000");
    EXPECT_NE(
        service.log().find("restart requested by the app \u2014 exiting so launchd loads the current binary"),
        std::string::npos);
}

TEST(MessageService, ReleaseOnTheControllerChangesNothing) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
    ASSERT_TRUE(service.waitForLog(listening));
    EXPECT_EQ(run(client(Client::application), {"release"}), "ok");
    // On a single-key Mac a release is answered but logs nothing and leaves CHTE as the hold set
    // it.
    EXPECT_EQ(service.log().find("charge released"), std::string::npos);
    EXPECT_EQ(mac.key("CHTE"), "01000000");
}

TEST(MessageService, OnlyTheLatestReleaseIsTakenBack) {
    MacSim mac("native-limit", 10, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    auto application = client(Client::application);
    const std::string released = "charge released by the app \u2014 the service is about to be removed";
    const std::string takenBack = "still running 30 s after the release \u2014 the removal didn't happen, "
                                  "Tovrin takes the charge again";

    // Each release at one instant of the Mac's clock, however long the client takes to start.
    const auto release = [&] { return mac.whilePaused([&] { return run(application, {"release"}); }); };
    EXPECT_EQ(release(), "ok");
    ASSERT_TRUE(service.runFor(10));
    EXPECT_EQ(release(), "ok");
    ASSERT_TRUE(service.waitForLog(takenBack)) << service.log();
    // Forty more seconds carry the run past the point where a take-back for the first release
    // would have fallen, so seeing one take-back shows the first was superseded.
    ASSERT_TRUE(service.runFor(40)); // long past where the first release's take-back would fall
    const auto log = service.log();
    EXPECT_EQ(service.count(log, released), 2);
    EXPECT_EQ(service.count(log, takenBack), 1);
    // By the service's own clock: 30 s after the second release, 40 s after the first.
    auto first = ChargeService::stampOf(log, released);
    // The search starts one past the first occurrence, so this finds the second release line.
    auto second = ChargeService::stampOf(log, released, log.find(released) + 1);
    auto back = ChargeService::stampOf(log, takenBack);
    ASSERT_TRUE(first && second && back) << log;
    // One second below 30 and 40 leaves room for the stamps' resolution.
    EXPECT_GE(*back - *second, 29) << log;
    EXPECT_GE(*back - *first, 39) << log;
}

TEST(MessageService, PurgeRemovesBothDirectoriesAndNothingComesBack) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
    ASSERT_TRUE(service.waitForLog(listening));

    EXPECT_EQ(run(client(Client::application), {"purge"}), "ok");
    EXPECT_FALSE(fs::exists(service.dataDir()));
    EXPECT_FALSE(fs::exists(service.logPath().parent_path()));
    ASSERT_TRUE(service.runFor(60)); // five heartbeats and three stats ticks
    EXPECT_FALSE(fs::exists(service.dataDir()));
    EXPECT_FALSE(fs::exists(service.logPath().parent_path()));
    // The log's directory was removed by the purge, so the outcome is read from the service's
    // standard output.
    EXPECT_NE(service.out().find("data purge requested: OK"), std::string::npos);
}

} // namespace
