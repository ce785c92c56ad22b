#pragma once

#include "MacSimFixture.hpp"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

// The charge service running on a simulated Mac in the test's private system
// root, and what a user would see of it: config.json, status.json, the log.
class ChargeService {
  public:
    using Json = tovrin::test::Json;

    explicit ChargeService(tovrin::test::MacSim& mac) : mac_(&mac) {}
    ~ChargeService() { stop(); }

    static std::filesystem::path dataDir() {
        return tovrin::test::systemRoot() / "Library" / "Application Support" / "Tovrin";
    }
    static std::filesystem::path logPath() {
        return tovrin::test::systemRoot() / "Library" / "Logs" / "Tovrin" / "daemon.log";
    }

    // config.json as the application's fallback writes it: a new file renamed over the old.
    static void writeConfig(const Json& settings) {
        std::filesystem::create_directories(dataDir());
        const auto temp = dataDir() / ".config.json.test";
        std::ofstream(temp, std::ios::trunc) << settings.dump();
        std::filesystem::rename(temp, dataDir() / "config.json");
    }
    static Json readJson(const std::string& name) {
        std::ifstream in(dataDir() / name);
        return Json::parse(in, nullptr, false);
    }
    static Json config() { return readJson("config.json"); }
    static Json status() { return readJson("status.json"); }
    static std::string log() {
        std::ifstream in(logPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The Mac's time (seconds since 1970) of the log's first line holding `piece` after offset `after`.
    static std::optional<double> stampOf(const std::string& text, const std::string& piece, std::size_t after = 0) {
        const auto at = text.find(piece, after);
        if (at == std::string::npos) return std::nullopt;
        const auto start = text.rfind('\n', at);
        std::tm utc{};
        if (!strptime(text.c_str() + (start == std::string::npos ? 0 : start + 1), "%Y-%m-%dT%H:%M:%SZ", &utc))
            return std::nullopt;
        return static_cast<double>(timegm(&utc));
    }
    static int count(const std::string& text, const std::string& piece) {
        int n = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
            ++n;
        return n;
    }

    // What a failed wait saw.
    std::string diagnosis() {
        return "status.json " + status().dump() + "\nmacsim " + mac_->status().dump() + "\nlog\n" + log();
    }

    // Starts the service with the Mac's clock at real speed until it has
    // published its first state (or, where it says it cannot write its files,
    // printed its first tick's summary; or ended), then at the speed the clock
    // had: however late a loaded machine starts it, the battery cannot move
    // far meanwhile.
    bool start(const std::vector<std::string>& args = {},
               const std::filesystem::path& program = TOVRIN_DAEMON_PATH) {
        return launch(args, program, false);
    }
    // Starts it as `start` does and leaves the Mac's clock paused the moment the
    // service has published its first state, for a test that times what follows
    // from there (`mac.resumeFor`, `mac.resume`).
    bool startPaused() { return launch({}, TOVRIN_DAEMON_PATH, true); }
    // A process in a job-control stop ("T" in /proc/PID/stat), as the Mac's sleep leaves one.
    static bool stoppedBySignal(int pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const auto end = stat.rfind(") ");
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
    }
    // The first tick's summary from a service that cannot write status.json.
    static bool cannotRecord(const std::string& out) {
        return out.find("  LED=") != std::string::npos &&
               (out.find("cannot record in") != std::string::npos ||
                out.find("nothing is written through it") != std::string::npos);
    }
    int pid() const { return daemon_ ? daemon_->pid() : -1; }
    std::string out() const { return daemon_ ? daemon_->out() : std::string(); }
    std::string err() const { return daemon_ ? daemon_->err() : std::string(); }
    // The exit code once the service ended by itself within `bound`.
    std::optional<int> waitForExit(std::chrono::milliseconds bound) {
        if (!daemon_) return std::nullopt;
        auto code = daemon_->wait(bound);
        if (code) daemon_.reset();
        return code;
    }
    // Ends the service with `signal` (SIGTERM: it hands charging back and exits 0).
    // One that the Mac's sleep stopped is let go on to take it; only such a one:
    // a continue that reached a service already ending would drop the stop that
    // the sanitizers' leak check waits for as it exits.
    std::optional<int> stop(int signal = SIGTERM) {
        if (!daemon_) return std::nullopt;
        const bool stopped = stoppedBySignal(daemon_->pid());
        daemon_->signal(signal);
        if (stopped) daemon_->signal(SIGCONT);
        auto code = daemon_->wait(std::chrono::seconds(10));
        daemon_.reset();
        return code;
    }
    // The simulated Mac that came up in place of the one the service started on.
    void follow(tovrin::test::MacSim& mac) { mac_ = &mac; }

    // Waits (bounded, real time) until `holds` is true of status.json and the
    // simulated Mac; re-checked at every power event and every 100 ms.
    bool waitFor(const std::function<bool(const Json& status, const Json& mac)>& holds,
                 std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        return mac_->waitFor(
            [&](const Json& mac) {
                const Json published = status();
                return published.is_object() && holds(published, mac);
            },
            bound);
    }
    bool waitForState(const std::string& state, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        return waitFor([&](const Json& s, const Json&) { return s.value("state", "") == state; }, bound);
    }
    bool waitForLog(const std::string& piece, int times = 1,
                    std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        return mac_->waitFor([&](const Json&) { return count(log(), piece) >= times; }, bound);
    }
    // Waits until `holds`, for no more than `simulated` seconds of the Mac's
    // clock; true when it held within them. Meanwhile the clock runs slowly
    // enough for those seconds to last 20 real ones, so that a service that a
    // loaded machine runs late still has its ticks inside them.
    bool waitWithin(double simulated, const std::function<bool(const Json& status, const Json& mac)>& holds) {
        const double speed = mac_->status().value("speed", 1.0);
        const double slowed = std::clamp(simulated / 20, 0.01, speed);
        if (slowed < speed) mac_->set("speed", slowed);
        const double until = mac_->status().value("time", 0.0) + simulated;
        bool held = false;
        mac_->waitFor(
            [&](const Json& mac) {
                const Json published = status();
                held = published.is_object() && holds(published, mac);
                return held || mac.value("time", 0.0) >= until;
            },
            std::chrono::seconds(30));
        if (slowed < speed) mac_->set("speed", speed);
        return held;
    }
    // Lets the service run `simulated` seconds of the Mac's time.
    bool runFor(double simulated) {
        const double until = mac_->status().value("time", 0.0) + simulated;
        return mac_->waitFor([&](const Json& mac) { return mac.value("time", 0.0) >= until; },
                             std::chrono::seconds(30));
    }

  private:
    bool launch(const std::vector<std::string>& args, const std::filesystem::path& program,
                bool pauseOnceStarted) {
        const Json mac = mac_->status();
        const double speed = mac.value("speed", 1.0);
        const double before = mac.value("time", 0.0);
        if (speed > 1) mac_->set("speed", 1);
        daemon_ = std::make_unique<tovrin::test::Process>(program, args);
        if (daemon_->started())
            mac_->waitFor(
                [&](const Json&) {
                    const Json published = status();
                    return (published.is_object() && published.contains("state") &&
                            published.value("startedAt", 0.0) >= before) ||
                           cannotRecord(daemon_->out()) ||
                           daemon_->wait(std::chrono::milliseconds(0)).has_value();
                },
                std::chrono::seconds(20));
        if (pauseOnceStarted) mac_->pause();
        if (speed > 1) mac_->set("speed", speed);
        return daemon_->started();
    }

    tovrin::test::MacSim* mac_;
    std::unique_ptr<tovrin::test::Process> daemon_;
};

namespace tovrin::test {

// Most scenarios run the Mac at a simulated minute in 0.1 s.
inline constexpr double speed = 600;

// A key's bytes in a snapshot of the simulated Mac's status, "?" when it has none.
inline std::string key(const Json& mac, const char* name) {
    return mac["keys"].value(name, "?");
}

} // namespace tovrin::test
