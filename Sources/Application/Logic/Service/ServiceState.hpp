#pragma once

#include <QString>
#include <optional>
#include <string>

// The charge service as the pages see it: one state out of the registration,
// the published status and the two versions, and the words about it.
namespace app {

enum class ServiceState {
    notInstalled,
    awaitingApproval,
    needsMigration,
    otherCopy,        // another copy's service runs; this copy is in /Applications and takes it over
    otherCopyOutside, // another copy's service runs; this copy is elsewhere
    outdated,
    stale,
    unknown,
    running,
};

struct ServiceFacts {
    bool needsApproval = false;
    bool installed = false;
    bool needsMigration = false;
    std::optional<std::string> daemonPath; // what the running service publishes
    std::string ownDaemonPath;             // the service this copy would register
    std::string bundleMacPath;             // this copy's bundle, as the Mac names it
    std::optional<std::string> daemonVersion;
    std::string appVersion;
    std::string state; // the mirrored state word
};

bool inApplicationsFolder(const std::string& bundleMacPath);
bool serviceFromElsewhere(const ServiceFacts& facts);
bool serviceOutdated(const ServiceFacts& facts);
ServiceState serviceState(const ServiceFacts& facts);

// The one automatic repair a sync may start: this copy takes over another
// copy's service when it lies in /Applications, else an outdated service is
// restarted; each at most once per run.
enum class AutoRepair { none, repoint, restart };
AutoRepair autoRepair(const ServiceFacts& facts, bool triedRepoint, bool triedRestart);

// The limit actually held: macOS's own limit may have a floor above the user's.
int heldLimit(int limit, std::optional<int> nativeFloor);

// How long the service has run ("12 min", "3 h", "2 d"); nothing without a
// start time, for a start in the future, or one too far back to count.
std::optional<QString> uptimeText(std::optional<double> startedAt, double now);

} // namespace app
