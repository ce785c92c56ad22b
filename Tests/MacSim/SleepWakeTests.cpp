#include "KeyAccess.hpp"
#include "MacSimFixture.hpp"
#include "Platform/Clock.hpp"
#include "Platform/Hex.hpp"
#include "Platform/MacSimClient.hpp"
#include "Platform/ScheduledWake.hpp"
#include "Platform/SystemPower.hpp"

#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tovrin::test;
namespace clk = platform::clock;

// A client in its own process, registered for sleep and wake. It writes one
// key, says 'r' on the pipe, acknowledges (when `answers`) every sleep message
// and says 'f' (full) or 'd' (dark) at powered-on.
class Registered {
  public:
    explicit Registered(bool answers) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            run(fds[1], answers);
        }
        ::close(fds[1]);
        pipe_ = fds[0];
    }
    ~Registered() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (pipe_ >= 0) ::close(pipe_);
    }
    int pid() const { return pid_; }

    // The next word from the client, 10 s at most.
    char next() {
        pollfd p{pipe_, POLLIN, 0};
        char c = '?';
        if (::poll(&p, 1, 10000) == 1 && ::read(pipe_, &c, 1) == 1) return c;
        return '?';
    }

    char state() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(in, line);
        auto close = line.rfind(')');
        return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
    }

  private:
    static void say(int out, char word) {
        if (::write(out, &word, 1) != 1) ::_exit(1);
    }

    [[noreturn]] static void run(int out, bool answers) {
        auto port = platform::power::SystemPowerPort::registerForSystemPower();
        auto c = platform::macsim::Connection::open();
        if (!port || !c) ::_exit(1);
        auto opened = c->request({{"op", "smc.open"}});
        platform::smc::Record record = keyaccess::keyRecord("CHTE", 6);
        record[28] = 4;
        record[48] = 1;
        c->request({{"op", "smc.call"},
                    {"connection", opened.value().value("connection", 0u)},
                    {"selector", 2},
                    {"input", platform::hex::encode(record)}});
        say(out, 'r');
        for (;;) {
            pollfd p{port->fd(), POLLIN, 0};
            ::poll(&p, 1, 1000);
            for (const auto& m : port->take()) {
                if (m.type == platform::power::kIOMessageSystemHasPoweredOn) {
                    say(out, m.capabilities == 15u ? 'f' : 'd');
                    ::_exit(0);
                }
                if (answers) port->allowPowerChange(m.argument);
            }
            if (port->closed()) ::_exit(1);
        }
    }

    int pid_ = -1;
    int pipe_ = -1;
};

bool anchorAsleep() {
    std::ifstream in(clk::anchorFile());
    std::stringstream text;
    text << in.rdbuf();
    auto anchor = clk::decode(text.str());
    return anchor && anchor->asleep;
}

TEST(MacSimSleep, AcknowledgedSleepStopsRegisteredClientsUntilTheWake) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    Registered client(true);
    ASSERT_EQ(client.next(), 'r');

    Json reply = mac.sleep();
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    ASSERT_EQ(reply["acks"].size(), 2u) << reply.dump();
    for (const auto& [i, type] : {std::pair{0, "canSleep"}, std::pair{1, "willSleep"}}) {
        const Json& ack = reply["acks"][i];
        EXPECT_EQ(ack["type"], type);
        EXPECT_EQ(ack["pid"], client.pid());
        EXPECT_FALSE(ack["timedOut"].get<bool>());
        EXPECT_EQ(ack["writesBefore"], 1) << "the client's key write came before its acknowledgement";
    }
    EXPECT_EQ(client.state(), 'T');
    EXPECT_TRUE(anchorAsleep());
    EXPECT_TRUE(mac.status()["sleeping"].get<bool>());
    EXPECT_FALSE(mac.sleep().value("ok", true)) << "already asleep";

    ASSERT_TRUE(mac.wake());
    EXPECT_EQ(client.next(), 'f');
    EXPECT_FALSE(anchorAsleep());
    EXPECT_EQ(mac.status()["capabilities"], 15);
}

TEST(MacSimSleep, ASilentClientIsWaitedForUntilTheTimeOut) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    Registered client(false);
    ASSERT_EQ(client.next(), 'r');
    Json reply = mac.sleep();
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    ASSERT_EQ(reply["acks"].size(), 2u);
    EXPECT_TRUE(reply["acks"][0]["timedOut"].get<bool>());
    EXPECT_TRUE(reply["acks"][1]["timedOut"].get<bool>());
    EXPECT_EQ(client.state(), 'T');
    ASSERT_TRUE(mac.wake(true));
    EXPECT_EQ(client.next(), 'd');
    EXPECT_EQ(mac.status()["capabilities"], 9);
}

TEST(MacSimSleep, AScheduledWakeEndsTheSleepAsAMaintenanceWake) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    // Scheduled and asleep at one instant: at this speed two minutes are a fifth
    // of a real second, which a loaded machine may spend before the sleep.
    ASSERT_TRUE(mac.pause());
    auto soon = clk::now() + std::chrono::minutes(2);
    auto later = clk::now() + std::chrono::hours(5);
    EXPECT_EQ(platform::power::scheduleWake(later, "com.tovrin.daemon", "wake"), platform::kIOReturnSuccess);
    EXPECT_EQ(platform::power::cancelScheduledWake(later, "com.tovrin.daemon", "wake"),
              platform::kIOReturnSuccess);
    EXPECT_EQ(platform::power::cancelScheduledWake(later, "com.tovrin.daemon", "wake"),
              platform::kIOReturnNotFound);
    EXPECT_EQ(platform::power::scheduleWake(soon, "com.tovrin.daemon", "wake"), platform::kIOReturnSuccess);
    EXPECT_EQ(mac.status()["scheduledWakes"].size(), 1u);
    ASSERT_TRUE(mac.sleep().value("ok", false));

    // Two minutes on, and not before, the Mac wakes.
    ASSERT_TRUE(mac.resumeFor(119));
    EXPECT_TRUE(mac.status()["sleeping"].get<bool>());
    ASSERT_TRUE(mac.resume());
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return !s["sleeping"].get<bool>(); }));
    Json s = mac.status();
    EXPECT_EQ(s["capabilities"], 9);
    EXPECT_TRUE(s["scheduledWakes"].empty());
    ASSERT_TRUE(mac.wake()) << "a full wake follows the maintenance wake";
    EXPECT_EQ(mac.status()["capabilities"], 15);
    EXPECT_FALSE(mac.wake()) << "already fully awake";
}

TEST(MacSimSleep, TheAdapterComingOrGoingWakesTheMacDarkly) {
    struct Case {
        const char* what;
        bool pluggedBefore;
        bool acWake;
        bool wakes;
    } cases[] = {
        {"plugged in", false, true, true},
        {"unplugged", true, true, true},
        {"plugged in, wake on AC off", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MacSim mac("single-key", fastSpeed,
                   {"--percent", "60", c.pluggedBefore ? "--plugged" : "--unplugged"});
        ASSERT_TRUE(mac.running()) << mac.error();
        ASSERT_TRUE(mac.set("ac-wake", c.acWake ? 1 : 0));
        ASSERT_TRUE(mac.sleep().value("ok", false));
        ASSERT_TRUE(c.pluggedBefore ? mac.unplug() : mac.plug());
        if (c.wakes) {
            EXPECT_TRUE(mac.waitFor([](const Json& s) { return !s["sleeping"].get<bool>(); }));
            EXPECT_EQ(mac.status()["capabilities"], 9);
        } else {
            // The battery charging from the new adapter shows the change took; the Mac slept on.
            EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["battery"]["percent"] >= 62; }));
            EXPECT_TRUE(mac.status()["sleeping"].get<bool>());
        }
    }
}

TEST(MacSimSleep, AMaintenanceWakeSleepsAgainThroughTheWholeSequence) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("dark-wake-seconds", 60));
    Registered client(true);
    ASSERT_EQ(client.next(), 'r');
    ASSERT_TRUE(mac.sleep().value("ok", false));
    ASSERT_TRUE(mac.unplug());
    EXPECT_EQ(client.next(), 'd'); // the client says so at powered-on, then ends
    // Back asleep by itself, the client's departure notwithstanding.
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["sleeping"].get<bool>(); }));

    // A full wake stays awake.
    ASSERT_TRUE(mac.wake());
    const double woke = mac.status().value("time", 0.0);
    EXPECT_TRUE(mac.waitFor([&](const Json& s) { return s.value("time", 0.0) > woke + 300; }));
    EXPECT_FALSE(mac.status()["sleeping"].get<bool>());
}

TEST(MacSimSleep, AWakeThatFallsDueWhileTheSleepIsUnderWayIsNotLost) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    // Each phase of this sleep waits out the whole acknowledgement time (at
    // least 2 real seconds, 20 simulated minutes here). The wake is due ten
    // seconds after the sleep begins: the sleep and the clock going on are
    // asked in one go, so that the wake falls due during the first phase
    // however late the machine runs this test.
    ASSERT_TRUE(mac.fault("late-ack"));
    ASSERT_TRUE(mac.pause());
    auto due = clk::now() + std::chrono::seconds(10);
    ASSERT_EQ(platform::power::scheduleWake(due, "com.tovrin.daemon", "wake"), platform::kIOReturnSuccess);
    auto asker = platform::macsim::Connection::open();
    ASSERT_TRUE(asker);
    ASSERT_TRUE(asker->send({{"op", "sleep"}}) && asker->send({{"op", "resume"}}));
    // Woken darkly by it; a wake dropped while the Mac was still awake would leave it asleep.
    // The sleep itself lasts at least two phases of 2 real seconds.
    EXPECT_TRUE(mac.waitFor(
        [](const Json& s) { return s["capabilities"] == 9 && !s["sleeping"].get<bool>(); }, 4s + 10s));
}

TEST(MacSimSleep, TheBatteryGoesOnWhileTheClockOfClientsStands) {
    MacSim mac("single-key", fastSpeed, {"--percent", "50"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.sleep().value("ok", false));
    auto uptime = clk::uptime();
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["battery"]["percent"] >= 52; }));
    EXPECT_EQ(clk::uptime(), uptime);
    ASSERT_TRUE(mac.wake());
    EXPECT_TRUE(mac.waitFor([&](const Json&) { return clk::uptime() > uptime; }));
}

TEST(MacSimSleep, AClientCannotGrowTheScheduledWakesWithoutBound) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    auto first = clk::now() + std::chrono::hours(1);
    platform::IOReturn status = platform::kIOReturnSuccess;
    int i = 0;
    for (; i < 10000 && status == platform::kIOReturnSuccess; ++i)
        status = platform::power::scheduleWake(first + std::chrono::minutes(i), "flood", "wake");
    EXPECT_EQ(status, platform::kIOReturnNoResources);
    EXPECT_LT(i, 10000);
    EXPECT_EQ(mac.status()["scheduledWakes"].size(), static_cast<std::size_t>(i - 1));
    // A cancelled wake makes room again.
    EXPECT_EQ(platform::power::cancelScheduledWake(first, "flood", "wake"), platform::kIOReturnSuccess);
    EXPECT_EQ(platform::power::scheduleWake(first, "flood", "wake"), platform::kIOReturnSuccess);
}

// A process that has its pid now, made by asking the kernel for that pid next.
// Nothing when another process took it first.
std::optional<int> processWithPid(int pid) {
    std::ofstream("/proc/sys/kernel/ns_last_pid") << pid - 1 << std::flush;
    int child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    if (child == pid) return child;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::nullopt;
}

// Runs `body` as the first process of a pid namespace of its own, with a /proc
// of that namespace: no other process there takes pids, so a pid asked for is
// the one given. Its word on failure, or nothing. Ending it ends every process
// it left in the namespace.
std::optional<std::string> inOwnPidNamespace(const std::function<std::string()>& body) {
    int said[2];
    if (::pipe(said) != 0) return "no pipe";
    int between = ::fork();
    if (between == 0) {
        ::close(said[0]);
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(2);
        int first = ::fork();
        if (first == 0) {
            std::string word;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                word = "cannot mount the namespace's /proc";
            else
                word = body();
            if (!word.empty() && ::write(said[1], word.data(), word.size()) < 0) ::_exit(1);
            ::_exit(word.empty() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    ::close(said[1]);
    std::string word;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        word.append(buffer, static_cast<std::size_t>(n));
    ::close(said[0]);
    int status = 0;
    ::waitpid(between, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return "cannot make a pid namespace";
    return word.empty() ? "ended with status " + std::to_string(status) : word;
}

TEST(MacSimSleep, TheSleepNeverStopsALaterProcessWithASubscribersPid) {
    // In a namespace of its own, so that no other process of the machine takes
    // the subscriber's pid before the stranger does.
    auto failure = inOwnPidNamespace([]() -> std::string {
        MacSim mac("single-key", fastSpeed);
        if (!mac.running()) return "macsim: " + mac.error();
        // A subscriber leaves its connection to a child that says nothing, and ends.
        int ready[2];
        if (::pipe(ready) != 0) return "no pipe";
        int subscriber = ::fork();
        if (subscriber == 0) {
            auto port = platform::power::SystemPowerPort::registerForSystemPower();
            if (!port) ::_exit(1);
            if (::fork() == 0) {
                const int self = ::getpid();
                if (::write(ready[1], &self, sizeof self) != sizeof self) ::_exit(1);
                ::pause();
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        int heir = 0;
        const bool heard = ::read(ready[0], &heir, sizeof heir) == static_cast<ssize_t>(sizeof heir);
        ::close(ready[0]);
        if (!heard || ::waitpid(subscriber, nullptr, 0) != subscriber)
            return "the subscriber did not register";

        auto stranger = processWithPid(subscriber);
        if (!stranger) return "another process took pid " + std::to_string(subscriber) + " first";
        Json reply = mac.sleep();
        if (!reply.value("ok", false)) return "sleep: " + reply.dump();
        std::ifstream in("/proc/" + std::to_string(*stranger) + "/stat");
        std::string line;
        std::getline(in, line);
        const auto end = line.rfind(')');
        const char state = end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
        if (!mac.wake()) return "no wake";
        return state == 'S' ? "" : "the stranger's state: " + line;
    });
    EXPECT_FALSE(failure) << *failure;
}

} // namespace
