#pragma once

// Test support: a simulated Mac and our own programs in a private system root.
//
//   tovrin::test::MacSim mac("key-pair", 600, {"--percent", "75"});
//   ASSERT_TRUE(mac.running()) << mac.error();
//   mac.unplug();
//   auto r = tovrin::test::runProgram(tovrin::test::binary("TOVRIN_DAEMON"), {"--probe", "--json"});
//   EXPECT_EQ(r.exitCode, 0) << r.err;
//   EXPECT_TRUE(mac.waitFor([](const auto& s) { return s["keys"]["CH0B"] == "02"; }));
//
// Everything runs in the test's own system root (SystemRoot.hpp).
//
// A process registered for sleep and wake (a subscription to "system") is
// stopped while the simulated Mac sleeps, unless it is the one that asked for
// the sleep; so a test drives sleep itself and keeps registered clients in
// child processes.
//
// Binaries come from the environment that CMake gives the test
// (`tovrin_macsim_test` in Tests/CMakeLists.txt sets TOVRIN_MACSIM).

#include "SystemRoot.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tovrin::test {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The path in the named environment variable ("TOVRIN_MACSIM",
// "TOVRIN_DAEMON", ...); empty when unset.
std::filesystem::path binary(const char* environmentName);

inline constexpr double fastSpeed = 600; // ten simulated minutes per second

class MacSim {
  public:
    // Starts `macsim serve --profile P --speed N ARGS...` in the private root
    // and waits (30 s at most) until it listens. Check `running()`. More serve
    // options go in `args`: {"--percent", "75", "--unplugged", "--temp", "41"}.
    explicit MacSim(std::string profile = "single-key", double speed = 60,
                    std::vector<std::string> args = {});
    ~MacSim(); // stops it
    MacSim(const MacSim&) = delete;
    MacSim& operator=(const MacSim&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    int pid() const { return pid_; }

    // One request on the socket; the reply, or {"ok": false, "error": ...}.
    Json request(const Json& message, std::chrono::milliseconds wait = 10s);
    bool ok(const Json& message) { return request(message).value("ok", false); }

    bool plug() { return ok({{"op", "plug"}}); }
    bool unplug() { return ok({{"op", "unplug"}}); }
    bool set(const std::string& what, const Json& value) {
        return ok({{"op", "set"}, {"what", what}, {"value", value}});
    }
    bool fault(const std::string& name, bool on = true) {
        return ok({{"op", "fault"}, {"name", name}, {"on", on}});
    }
    // The key's bytes as lowercase hex ("01000000"); nothing for a key it lacks.
    std::optional<std::string> key(const std::string& name);
    Json status(); // the `macsim status --json` object
    Json writes(); // the controller's write log, oldest first
    Json calls();  // the calls made on macOS's own limit, oldest first
    Json sleep();  // the reply: {"ok", "acks": [...]} once asleep
    bool wake(bool dark = false) { return ok({{"op", "wake"}, {"dark", dark}}); }

    // The clock stands still (time, uptime, the battery, the service's timers)
    // until `resume`: what a test does meanwhile happens at one simulated
    // instant, however long a loaded machine takes to do it.
    // Each fails the running test when the simulated Mac does not do it.
    bool pause();
    bool resume();
    // Lets the clock go on for `simulated` seconds, then stand still again until
    // `resume`; returns once it stands. However late the test or the loaded
    // machine, the clock stops exactly that far on: a span that must end in
    // time (on the adapter for less than ten minutes) ends in time.
    bool resumeFor(double simulated);
    // `act()` with the clock paused; its result.
    template <typename Act> decltype(auto) whilePaused(Act&& act) {
        struct Resume {
            MacSim& mac;
            ~Resume() { mac.resume(); }
        } resume{*this};
        pause();
        return act();
    }

    // Re-reads the status at every power event (and at least every 100 ms)
    // until `holds` is true or `bound` (real time) runs out.
    bool waitFor(const std::function<bool(const Json& status)>& holds, std::chrono::milliseconds bound = 10s);

    // SIGTERM, then waits for the exit (SIGKILL after 10 s). Idempotent.
    void stop();

  private:
    int pid_ = -1;
    int pidfd_ = -1;
    std::string error_;
};

struct ProgramResult {
    int exitCode = -1; // the signal number + 128 when killed by one
    std::string out;
    std::string err;
    bool timedOut = false;
};

// A program of ours, run with the private root in its environment (plus
// `environment`, "NAME=value" each), its output captured in files.
class Process {
  public:
    Process(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {});
    ~Process(); // SIGKILL when still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    bool signal(int sig);
    // The exit code once it ended within `bound`; nothing when it still runs.
    std::optional<int> wait(std::chrono::milliseconds bound);
    std::string out() const;
    std::string err() const;

  private:
    int pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> exit_;
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
};

// Runs a program to its end (killed after `bound`).
ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds bound = 30s,
                         const std::vector<std::string>& environment = {});

} // namespace tovrin::test
