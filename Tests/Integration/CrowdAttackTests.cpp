// Other users crowd the message service's door: processes that connect and
// close as fast as they can for tens of seconds, and several accounts that
// each keep as many connections open as they may. Meanwhile the tick keeps
// time, the battery stays at the limit and the application's push is served.
#include "Daemon/Message/CheckBudget.hpp"
#include "PeerAttack.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>

namespace crowd_attack {

using namespace peer_attack;

// The application's pushes while an attack runs, one at most every `every`
// seconds of the Mac's time, each a process of its own so that the watch goes
// on meanwhile; each times itself from its connect to the reply.
class Pushes {
  public:
    Pushes(fs::path application, double every) : application_(std::move(application)), every_(every) {}

    // Called at each look of the watch with the Mac's time.
    void atTime(double now) {
        if (push_) {
            if (!push_->wait(std::chrono::milliseconds(0))) return;
            const auto out = push_->out();
            if (out.starts_with("ok\n")) {
                ++served_;
                slowest_ = std::max(slowest_, std::chrono::milliseconds(std::stoll(out.substr(3))));
            } else {
                failures_.push_back(out);
            }
            push_.reset();
        }
        if (now < next_) return;
        next_ = now + every_;
        const int limit = 79 + served_ % 2;
        push_ = std::make_unique<Process>(
            application_, std::vector<std::string>{"timed", "{\"limit\":" + std::to_string(limit) + "}"});
    }
    // Waits for the push under way.
    void finish() {
        if (push_) push_->wait(std::chrono::seconds(40));
        atTime(0);
    }
    int served() const { return served_; }
    std::chrono::milliseconds slowest() const { return slowest_; }
    const std::vector<std::string>& failures() const { return failures_; }

  private:
    fs::path application_;
    double every_;
    std::unique_ptr<Process> push_;
    double next_ = 0;
    int served_ = 0;
    std::chrono::milliseconds slowest_{0};
    std::vector<std::string> failures_;
};

// The service's Mac at 30 times real speed: a heartbeat is 0.4 s, so a loop
// held by the socket for a second shows, and a loaded machine still has half
// a second of margin.
class CrowdAttack : public PeerAttack {
  protected:
    CrowdAttack() : PeerAttack(30) {}

    // Watches until every attacker has ended, the application pushing once
    // every `every` seconds of the Mac's time meanwhile; then every push was
    // served, and the tick and the battery held. The slowest push.
    std::chrono::milliseconds pushWhileAttacked(std::vector<std::unique_ptr<Process>>& attackers,
                                                double every) {
        Pushes pushes(application_, every);
        watchUntil([&] {
            pushes.atTime(mac_->status().value("time", 0.0));
            for (auto& a : attackers)
                if (!a->wait(std::chrono::milliseconds(0))) return false;
            return true;
        });
        pushes.finish();
        for (auto& a : attackers)
            EXPECT_EQ(a->wait(std::chrono::milliseconds(0)), 0) << a->err();
        EXPECT_TRUE(pushes.failures().empty())
            << testing::PrintToString(pushes.failures()) << service_->log();
        EXPECT_GT(pushes.served(), 0);
        RecordProperty("oldestStatusSeconds", std::to_string(oldestStatus_));
        RecordProperty("slowestPushMilliseconds", std::to_string(pushes.slowest().count()));
        pushAndCheckTheService(78);
        return pushes.slowest();
    }
};

// Processes of "nobody" doing nothing but socket, connect and close for 20 s
// of real time: the tick must come between their connections.
class Churn : public CrowdAttack, public ::testing::WithParamInterface<int> {};

TEST_P(Churn, TheTickKeepsTimeAndTheApplicationIsServed) {
    const auto attacker = client(Client::unsignedCopy);
    std::vector<std::unique_ptr<Process>> churners;
    for (int i = 0; i < GetParam(); ++i)
        churners.push_back(
            std::make_unique<Process>("/usr/bin/setpriv", asNobody(attacker, {"churn-for", "20"})));
    pushWhileAttacked(churners, 12); // a push a heartbeat
}

INSTANTIATE_TEST_SUITE_P(Processes, Churn, ::testing::Values(1, 8),
                         [](const auto& info) { return std::to_string(info.param) + "Processes"; });

// One account running a plain program that keeps 32 connections open for
// 20 s and opens another as soon as the service closes one: the first is
// refused after a check of its program, the others at the door for the
// refusal kept, each costing the service about what it costs the attacker
// (Bench/door-cost).
TEST_F(CrowdAttack, AProgramRefusedOnceIsTurnedAwayAtTheDoor) {
    auto plain = tovrin::test::systemRoot() / "reconnect";
    fs::copy_file(TOVRIN_MESSAGE_CLIENT, plain);
    std::vector<std::unique_ptr<Process>> crowd;
    crowd.push_back(std::make_unique<Process>("/usr/bin/setpriv", asNobody(plain, {"crowd", "32", "20"})));
    pushWhileAttacked(crowd, 12); // a push a heartbeat, each ending an episode of refusals
    EXPECT_NE(service_->log().find(plain.string() + " is not signed"), std::string::npos) << service_->log();
    EXPECT_NE(service_->log().find(") again: " + plain.string() + " is not signed"), std::string::npos)
        << service_->log();
}

// The reconnect loop from a program that "nobody" owns and re-stamps before
// each connection: to the refusals kept, each is another file. Once the
// account has had its full checks of the minute, the rest are turned away at
// the door, judged no more.
TEST_F(CrowdAttack, ARestampedProgramIsTurnedAwayAtTheDoorNotJudgedAgain) {
    const auto home = tovrin::test::systemRoot() / "Users/nobody";
    const auto plain = home / "reconnect";
    fs::create_directories(home);
    fs::copy_file(TOVRIN_MESSAGE_CLIENT, plain);
    ASSERT_EQ(tovrin::test::runProgram("/bin/chown", {"-R", "nobody:nogroup", home.string()}).exitCode, 0);
    std::vector<std::unique_ptr<Process>> crowd;
    crowd.push_back(
        std::make_unique<Process>("/usr/bin/setpriv", asNobody(plain, {"crowd", "32", "20", "restamp"})));
    pushWhileAttacked(crowd, 12); // a push a heartbeat, each ending an episode of refusals
    // The first refusal of each episode is said: judged, or turned away at the door.
    const auto log = service_->log();
    EXPECT_LE(ChargeService::count(log, "): " + plain.string() + " is not signed"),
              static_cast<int>(Message::CheckBudget::perWindow))
        << log;
    EXPECT_NE(log.find(" at the door: user 65534 has had"), std::string::npos) << log;
}

// Every thread of process `pid` on one core, the first this test may use; the
// threads it starts later inherit it.
void pinToOneCore(pid_t pid) {
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    int core = 0;
    while (!CPU_ISSET(core, &mine))
        ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    const auto tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : fs::directory_iterator(tasks))
        EXPECT_EQ(::sched_setaffinity(std::stoi(task.path().filename()), sizeof one, &one), 0);
}

// Four accounts each keep 16 connections open, re-stamping their own copy of
// the signed program, padded to 64 MiB, before each: every check of theirs
// must read a whole program. The application's program is known to the
// service: its pushes, one after the other, are each served within a second
// (they took 2 to 5 s, some refused, when a check waiting for a read held its
// place and checks went first come first served), also with the service on a
// single core.
class Restamping : public CrowdAttack, public ::testing::WithParamInterface<bool> {};

TEST_P(Restamping, TheApplicationIsNeverBehindOtherAccountsReads) {
    if (GetParam()) pinToOneCore(service_->pid());
    ASSERT_EQ(run(application_, {"send", R"({"limit":80})"}), "ok"); // its program read before the attack
    std::vector<std::unique_ptr<Process>> accounts;
    for (int i = 1; i <= 4; ++i) {
        const auto id = std::to_string(60000 + i);
        const auto copy = paddedCopy(application_, "Stamp-" + id, underTheCap, id + ":" + id);
        accounts.push_back(std::make_unique<Process>("/usr/bin/setpriv",
                                                     asUser(id, id, copy, {"crowd", "16", "20", "restamp"})));
    }
    EXPECT_LE(pushWhileAttacked(accounts, 0), std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Service, Restamping, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnOneCore" : "OnEveryCore"; });

// Four accounts, each holding as many connections as one user may for 20 s
// and opening another at once whenever one is closed: together more than the
// service takes from everyone. Admitted as the application run by those
// accounts and then silent, they hold every seat; refused for their program,
// once at a check and then at the door, they hold seats only until then.
class Accounts : public CrowdAttack, public ::testing::WithParamInterface<Client> {};

TEST_P(Accounts, FourAccountsCrowdingTheDoorDoNotKeepTheApplicationOut) {
    const auto program = GetParam() == Client::application ? application_ : client(GetParam());
    const std::pair<std::string, std::string> accounts[] = {
        {"nobody", "nogroup"}, {"daemon", "daemon"}, {"bin", "bin"}, {"sys", "sys"}};
    std::vector<std::unique_ptr<Process>> crowds;
    for (const auto& [user, group] : accounts)
        crowds.push_back(std::make_unique<Process>("/usr/bin/setpriv",
                                                   asUser(user, group, program, {"crowd", "32", "20"})));
    ASSERT_TRUE(service_->waitForLog(GetParam() == Client::application ? "every connection is taken"
                                                                       : "is not signed"))
        << service_->log();
    // One push after the other: a seat freed now and then must not be what lets it in.
    pushWhileAttacked(crowds, 0);
}

INSTANTIATE_TEST_SUITE_P(Clients, Accounts, ::testing::Values(Client::unsignedCopy, Client::application),
                         [](const auto& info) {
                             return info.param == Client::application ? "SignedApplication" : "Unsigned";
                         });

// Accounts without number, each keeping one connection open for 20 s and
// opening it again as soon as the service closes it: together more than the
// service seats. The application, served once before, is served each time,
// one push after the other, within a second. They run the application itself,
// admitted and then silent or sending a byte of a request a second; or each
// its own copy of the signed program padded to 64 MiB, re-stamped before each
// connection, whose check waits for a read. (The application was served none
// of ten pushes beside 64 such accounts when a newcomer whose user held
// nothing was refused once every user held one seat.)
struct Crowd {
    const char* name;
    int accounts;
    const char* holding; // the client's crowd mode: "" (silent), "trickle" or "restamp"
};

void PrintTo(const Crowd& crowd, std::ostream* out) {
    *out << crowd.name;
}

class Door : public CrowdAttack, public ::testing::WithParamInterface<Crowd> {};

TEST_P(Door, TheApplicationFindsASeatHoweverManyAccountsHoldOne) {
    const auto& crowd = GetParam();
    ASSERT_EQ(run(application_, {"send", R"({"limit":80})"}), "ok"); // served once, its program read
    std::vector<std::unique_ptr<Process>> accounts;
    for (int i = 1; i <= crowd.accounts; ++i) {
        const auto id = std::to_string(61000 + i);
        std::vector<std::string> args = {"crowd", "1", "20"};
        if (*crowd.holding) args.push_back(crowd.holding);
        const bool ownCopy = std::string_view(crowd.holding) == "restamp";
        const auto program =
            ownCopy ? paddedCopy(application_, "Door-" + id, underTheCap, id + ":" + id) : application_;
        accounts.push_back(std::make_unique<Process>("/usr/bin/setpriv", asUser(id, id, program, args)));
    }
    EXPECT_LE(pushWhileAttacked(accounts, 0), std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Accounts, Door,
                         ::testing::Values(Crowd{"SixtyFourSilent", 64, ""},
                                           Crowd{"TwoHundredTrickling", 200, "trickle"},
                                           Crowd{"SeventyWaitingForReads", 70, "restamp"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another account makes and removes a name for the application's program
// every millisecond for 20 s, which changes the file's change time and link
// count and nothing else, between nearly any two looks of the service at it:
// every push is served within a second, one after the other
// (all were refused as "changed before it was read", and the application's
// user kept out for a minute after, when the change time told the versions of
// a program apart). The kernel lets a user link a file it does not own only
// with fs.protected_hardlinks off, as macOS always does.
class Relinking : public CrowdAttack {
  protected:
    static constexpr const char* guard = "/proc/sys/fs/protected_hardlinks";

    void SetUp() override {
        std::ifstream(guard) >> protected_;
        std::ofstream(guard) << 0 << std::flush;
        int now = -1;
        std::ifstream(guard) >> now;
        ASSERT_EQ(now, 0) << "the test must be able to let users link others' files (as root)";
        CrowdAttack::SetUp();
    }
    void TearDown() override {
        if (!protected_.empty()) std::ofstream(guard) << protected_ << std::flush;
        CrowdAttack::TearDown();
    }

    std::string protected_;
};

TEST_F(Relinking, AnotherAccountsLinksToTheApplicationLeaveItServed) {
    ASSERT_EQ(run(application_, {"send", R"({"limit":80})"}), "ok"); // its program read
    // A directory of the attacker's on the program's file system.
    const auto home = tovrin::test::systemRoot() / "Users/nobody";
    fs::create_directories(home);
    ASSERT_EQ(tovrin::test::runProgram("/bin/chown", {"nobody:nogroup", home.string()}).exitCode, 0);
    std::vector<std::unique_ptr<Process>> linker;
    linker.push_back(std::make_unique<Process>(
        "/usr/bin/setpriv", asNobody(client(Client::unsignedCopy),
                                     {"relink", application_.string(), (home / "Tovrin").string(), "20"})));
    EXPECT_LE(pushWhileAttacked(linker, 0), std::chrono::seconds(1));
    EXPECT_GT(std::stol(linker.front()->out()), 0) << linker.front()->err();
}

} // namespace crowd_attack
