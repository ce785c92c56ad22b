#pragma once

#include "LaunchDefinition.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

// The simulated Mac's launchd: launch-daemon definitions that applications
// register from their bundles, the approval a person gives them
// (`macsim approve`), and the approved daemons run with keep-alive. A daemon
// runs as the simulated Mac's own user (root on a real run), in its own
// session, standard input and output on /dev/null and standard error appended
// to the definition's path. Definitions a person placed in
// /Library/LaunchDaemons by hand (with an absolute "Program") are loaded as
// found, run without approval, and stopped when their file goes.
namespace macsim {

enum class LaunchStatus { notRegistered, enabled, requiresApproval, notFound };
std::string_view name(LaunchStatus status);

// A registration call's failure, with the error numbers the Mac's service
// management gives (2: part of the bundle missing, 1: not permitted).
struct LaunchError {
    int code = 0;
    std::string description;
};

class LaunchService {
  public:
    using Clock = std::function<double()>; // the Mac's uptime in seconds

    // `statePath`: where registrations and approvals are kept; empty keeps nothing.
    LaunchService(std::string statePath, Clock uptime);
    ~LaunchService();
    LaunchService(const LaunchService&) = delete;
    LaunchService& operator=(const LaunchService&) = delete;

    // The definition `plistName` of the bundle at `bundle` (an absolute path on this machine).
    std::optional<LaunchError> registerDaemon(const std::string& bundle, const std::string& plistName);
    // Stops the daemon with SIGTERM (SIGKILL when it is still there after
    // the exit time-out) and forgets the registration.
    std::optional<LaunchError> unregisterDaemon(const std::string& bundle, const std::string& plistName);
    LaunchStatus status(const std::string& bundle, const std::string& plistName) const;
    // What a person allows in Login Items: one label, or every one waiting
    // (launch daemons and login items). The labels approved.
    std::vector<std::string> approve(const std::optional<std::string>& label);
    // An application's own login item, which an application registers by
    // itself; it waits for approval only while `requireLoginApproval` is on
    // (a knob for tests and demos: the Mac asks for it only now and then).
    LaunchStatus loginItemStatus(const std::string& identifier);
    void requireLoginApproval(bool on) { loginApproval_ = on; }
    nlohmann::json list() const;

    // Reaps daemons that exited and starts the ones that should run.
    void tick();
    // The Mac shutting down: SIGTERM to every daemon, none started again.
    void terminateAll();
    bool anyRunning();
    void killAll();

    static constexpr double throttleSeconds = 10;    // launchd's shortest time between two starts of a job
    static constexpr double exitTimeoutSeconds = 20; // launchd's default ExitTimeOut before SIGKILL
    // The simulated clock may run many times faster than a process's own
    // shutdown, which takes real time (more under the sanitizers): a daemon
    // told to go gets at least this long on the wall clock as well.
    static constexpr std::chrono::seconds exitGrace{5};

  private:
    struct Job {
        std::string bundle;
        std::string plistName;
        LaunchDefinition definition;
        pid_t pid = 0;
        std::optional<double> lastStart;
        int runs = 0;
        std::optional<int> lastExit; // the exit code, or 128 + the signal
        bool handPlaced = false;     // from /Library/LaunchDaemons; plistName is its file
    };

    void start(Job& job);
    // SIGTERM to its process, and the job forgotten.
    void stop(std::map<std::string, Job>::iterator job);
    void scanHandPlaced();
    void reap();
    // A stopped daemon that outlives the exit time-out (hung, or stopped by a
    // signal) is killed, so that it frees what a new one needs.
    void killOverdue();
    void load();
    void save() const;

    std::string statePath_;
    Clock uptime_;
    std::map<std::string, Job> jobs_; // by label
    std::set<std::string> approved_;  // labels a person allowed; kept across unregistering
    struct Stopping {
        double uptime; // when it was told, on the simulated clock
        std::chrono::steady_clock::time_point wall;
    };
    std::map<pid_t, Stopping> stopping_; // unregistered daemons not yet gone
    bool loginApproval_ = false;
    std::set<std::string> loginWaiting_; // login items that asked while approval was required
    bool shuttingDown_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastScan_;
};

} // namespace macsim
