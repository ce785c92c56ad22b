// Another user attacks the message service while the battery sits at the
// limit: each attack is refused, and meanwhile the service's tick keeps time,
// the battery stays at the limit and the application's own push is applied.
#include "Daemon/Message/CheckBudget.hpp"
#include "PeerAttack.hpp"
#include "ProcessCpu.hpp"

#include <csignal>
#include <sys/stat.h>

// Named: in a unity build the other scenario files share this translation unit.
namespace peer_attack {

std::string frame(const std::string& body) {
    auto n = static_cast<uint32_t>(body.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)} +
           body;
}

// A file in the root that "nobody" may read.
fs::path requestFile(const std::string& name, const std::string& body) {
    auto path = tovrin::test::systemRoot() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << frame(body);
    return path;
}

TEST_F(PeerAttack, AHugeProgramIsRefusedUnread) {
    // The application's file and signature, padded to a sparse 64 GiB: hashed,
    // it would keep the service busy for minutes.
    auto huge = paddedCopy(application_, "Huge", std::uintmax_t{64} << 30);

    std::string answer;
    Process attack("/usr/bin/setpriv", asNobody(huge, {"send", R"({"limit":100})"}));
    ASSERT_TRUE(attack.started());
    watchUntil([&] { return attack.wait(std::chrono::milliseconds(0)).has_value(); });
    EXPECT_EQ(attack.out(), unreachable + "\n");
    EXPECT_NE(service_->log().find("is larger than any program of the bundle (68719476736 bytes)"),
              std::string::npos)
        << service_->log();
    pushAndCheckTheService(79);
}

TEST_F(PeerAttack, ChurnAndHeldConnectionsLeaveRoomForTheApplication) {
    // The application itself, run by another user: four processes connecting
    // and closing as fast as they can, and one holding as many connections as
    // it may.
    std::vector<std::unique_ptr<Process>> attackers;
    for (int i = 0; i < 4; ++i)
        attackers.push_back(
            std::make_unique<Process>("/usr/bin/setpriv", asNobody(application_, {"churn", "2000"})));
    Process holder("/usr/bin/setpriv", asNobody(application_, {"hold", "64"}));
    ASSERT_TRUE(holder.started());
    bool pushed = false;
    watchUntil([&] {
        if (!pushed && holder.out() == "holding\n") {
            pushed = true;
            EXPECT_EQ(run(application_, {"send", R"({"limit":79})"}), "ok") << service_->log();
        }
        for (auto& a : attackers)
            if (!a->wait(std::chrono::milliseconds(0))) return false;
        return pushed;
    });
    EXPECT_NE(service_->log().find("too many connections from user 65534"), std::string::npos)
        << service_->log();
    pushAndCheckTheService(78);
}

TEST_F(PeerAttack, BytesSentBeforeAnExecOfTheApplicationAreNeverServed) {
    // 200 times: a child of "nobody" connects, sends a request, asks to be
    // traced and becomes the application, which never runs a line of its own.
    // The harness (root) holds the service still until the exec, so that it
    // always looks at the application: the race won every time.
    auto request = requestFile(
        "race.bin", R"({"method":"applySettings:reply:","settings":{"limit":58,"discharge":true}})");
    Process race(client(Client::unsignedCopy),
                 {"race", "200", application_.string(), request.string(), std::to_string(service_->pid())});
    ASSERT_TRUE(race.started());
    watchUntil([&] { return race.wait(std::chrono::milliseconds(0)).has_value(); });
    EXPECT_EQ(race.out(), "0\n") << service_->log();
    EXPECT_EQ(ChargeService::config()["limit"], 80);
    EXPECT_EQ(mac_->key("CHIE"), "00");
    pushAndCheckTheService(79);
}

TEST_F(PeerAttack, TheApplicationSpeakingBeforeItIsAdmittedIsRefused) {
    auto request = requestFile("early.bin", R"({"method":"purgeAllDataWithReply:"})");
    EXPECT_EQ(runAsNobody(application_, {"early", request.string()}), "closed");
    EXPECT_NE(service_->log().find("it spoke before it was admitted"), std::string::npos) << service_->log();
    EXPECT_TRUE(fs::exists(ChargeService::logPath()));
    pushAndCheckTheService(79);
}

TEST_F(PeerAttack, CodeFromOutsideTheBundleInTheApplicationIsRefused) {
    // The library where another user could have put it.
    auto library = tovrin::test::systemRoot() / "Users/nobody/injected.so";
    fs::create_directories(library.parent_path());
    fs::copy_file(TOVRIN_INJECTED, library);
    struct Case {
        std::vector<std::string> environment;
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"LD_PRELOAD=" + library.string()}, {"send", R"({"limit":42})"}, "started with LD_PRELOAD set"},
        {{"LD_AUDIT=" + library.string()}, {"send", R"({"limit":42})"}, "started with LD_AUDIT set"},
        {{"LD_LIBRARY_PATH=" + library.parent_path().string()},
         {"send", R"({"limit":42})"},
         "started with LD_LIBRARY_PATH set"},
        {{}, {"load", library.string(), "send", R"({"limit":42})"}, "runs code from " + library.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(runAsNobody(application_, c.args, c.environment), unreachable);
        EXPECT_NE(service_->log().find(c.reason), std::string::npos) << service_->log();
        EXPECT_EQ(run(application_, {"send", R"({"enabled":true})"}), "ok"); // ends the episode
    }
    EXPECT_EQ(ChargeService::config()["limit"], 80);
    pushAndCheckTheService(79);
}

TEST_F(PeerAttack, CodeInsideACopiedBundleIsNotTheApplications) {
    // "nobody"'s own copy of the signed bundle, a library of its own inside the
    // copy's Contents/: the program still verifies, the library is nobody's.
    auto home = tovrin::test::systemRoot() / "Users/nobody";
    auto copy = home / "Copy.app";
    fs::create_directories(home);
    fs::copy(application_.parent_path().parent_path().parent_path(), copy, fs::copy_options::recursive);
    auto plugin = copy / "Contents/PlugIns/generic/libinjected.so";
    fs::create_directories(plugin.parent_path());
    fs::copy_file(TOVRIN_INJECTED, plugin);
    ASSERT_EQ(tovrin::test::runProgram("/bin/chown", {"-R", "nobody:nogroup", home.string()}).exitCode, 0);
    const auto program = copy / "Contents/MacOS/Tovrin";
    auto request = requestFile("plugin.bin", R"({"method":"applySettings:reply:","settings":{"limit":100}})");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string answer;
    } cases[] = {
        {"loaded before it connects", {"load", plugin.string(), "send", R"({"limit":100})"}, unreachable},
        // Seen only because the mappings are read again with the request.
        {"loaded once admitted", {"late", plugin.string(), request.string()}, "closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runAsNobody(program, c.args), c.answer);
        EXPECT_NE(service_->log().find("it runs code from " + plugin.string()), std::string::npos)
            << service_->log();
        EXPECT_EQ(ChargeService::config()["limit"], 80);
        EXPECT_EQ(run(application_, {"send", R"({"enabled":true})"}), "ok"); // ends the episode
    }
    pushAndCheckTheService(79);
}

TEST_F(PeerAttack, OneAccountsRefusalIsNotAnothersOnceTheProgramIsSigned) {
    // An install that copies the program first and its signature second: in
    // between, "nobody" runs the program and is refused.
    auto installed = bundled(TOVRIN_MESSAGE_CLIENT, "Installed", "Tovrin");
    EXPECT_EQ(runAsNobody(installed, {"send", R"({"limit":42})"}), unreachable);
    EXPECT_NE(service_->log().find("): " + installed.string() + " is not signed"), std::string::npos)
        << service_->log();
    ASSERT_TRUE(sign(installed, "com.tovrin.Tovrin"));
    // The application's own account is served at once; nobody's refusal stays nobody's.
    auto own = tovrin::test::runProgram(
        "/usr/bin/setpriv", asUser("daemon", "daemon", installed, {"send", R"({"limit":78})"}), 40s);
    EXPECT_EQ(own.out, "ok\n") << service_->log();
    EXPECT_EQ(ChargeService::config()["limit"], 78);
    EXPECT_EQ(runAsNobody(installed, {"send", R"({"limit":42})"}), unreachable);
    EXPECT_NE(service_->log().find(") again: " + installed.string() + " is not signed"), std::string::npos)
        << service_->log();
    pushAndCheckTheService(79);
}

// Root writes over the application's program while it pushes (an install in
// place): checks that the change fails cost its user nothing, since no user
// could have made it, and once the install is done the next push is served.
// (Counted, the failed checks had spent the user's few of the minute, and the
// application was kept out for the rest of it.)
TEST_F(PeerAttack, AnInstallOverTheApplicationCostsItsUserNothing) {
    ASSERT_EQ(run(application_, {"send", R"({"limit":80})"}), "ok");
    Process install(client(Client::unsignedCopy), {"retime", application_.string(), "60"});
    ASSERT_TRUE(install.started());
    for (std::size_t i = 0; i < Message::CheckBudget::perWindow; ++i)
        run(application_, {"send", R"({"limit":80})"}); // refused, or served between two changes
    ASSERT_FALSE(install.wait(0ms)) << install.err();
    install.signal(SIGKILL);
    install.wait(10s);
    // Seen by the read, or by the look at the process once the read is done.
    const auto log = service_->log();
    EXPECT_TRUE(log.find(application_.string() + " changed ") != std::string::npos ||
                log.find("it runs another program now") != std::string::npos)
        << log;
    pushAndCheckTheService(79);
}

TEST_F(PeerAttack, OneUsersProgramsAreReadOneAtATime) {
    // The application padded, owned by "nobody", who changes its time stamp
    // before each connection: to the service each connection is another file
    // to read.
    auto padded = paddedCopy(application_, "Padded", underTheCap, "nobody:nogroup");

    const double cpuBefore = tovrin::test::cpuSeconds(service_->pid());
    const auto start = std::chrono::steady_clock::now();
    // Four processes of the program, as a user's checks may run four at once.
    std::vector<std::unique_ptr<Process>> attackers;
    for (int i = 0; i < 4; ++i)
        attackers.push_back(
            std::make_unique<Process>("/usr/bin/setpriv", asNobody(padded, {"rehash", "20"})));
    bool pushed = false;
    watchUntil([&] {
        if (!pushed && attackers.front()->out() == "started\n") {
            pushed = true;
            EXPECT_EQ(run(application_, {"send", R"({"limit":79})"}), "ok") << service_->log();
        }
        for (auto& a : attackers)
            if (!a->wait(std::chrono::milliseconds(0))) return false;
        return pushed;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cores = (tovrin::test::cpuSeconds(service_->pid()) - cpuBefore) / seconds;
    for (auto& a : attackers)
        EXPECT_EQ(a->out(), "started\ndone\n") << a->err();
    EXPECT_NE(service_->log().find("refused a client"), std::string::npos) << service_->log();
    EXPECT_NE(service_->log().find(padded.string()), std::string::npos) << service_->log();
    // One file read at a time is one core at most, whatever the machine (a
    // loaded one gives the service less, never more).
    EXPECT_LT(cores, 1.5) << seconds << " s";
    pushAndCheckTheService(78);
}

} // namespace peer_attack
