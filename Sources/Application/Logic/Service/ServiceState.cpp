/*
 * Folds the registration, the published state and both versions into one ServiceState, and decides
 * on an automatic repair. serviceState and autoRepair share serviceFromElsewhere and
 * serviceOutdated, so they always agree on whose service runs. Both helpers return false while a
 * migration is pending. heldLimit and uptimeText derive the limit in force and the service's
 * running time.
 */
#include "Logic/Service/ServiceState.hpp"

#include "Logic/Service/Version.hpp"

#include <QCoreApplication>
#include <cmath>

namespace app {

bool inApplicationsFolder(const std::string& bundleMacPath) {
    // A plain prefix test on the path as given, so a bundle in a subfolder of /Applications also
    // counts.
    return bundleMacPath.starts_with("/Applications/");
}

bool serviceFromElsewhere(const ServiceFacts& f) {
    // An absent or empty published path is never taken for another copy's service.
    return f.installed && !f.needsMigration && f.daemonPath && !f.daemonPath->empty() &&
           *f.daemonPath != f.ownDaemonPath;
}

bool serviceOutdated(const ServiceFacts& f) {
    // Compares only when version::isPlain accepts both strings; any difference, older or newer,
    // counts as outdated.
    return !f.needsMigration && f.installed && f.daemonVersion && version::isPlain(*f.daemonVersion) &&
           version::isPlain(f.appVersion) && version::compare(*f.daemonVersion, f.appVersion) != 0;
}

ServiceState serviceState(const ServiceFacts& f) {
    // Approval is checked before installation, so a service awaiting approval reads as such
    // whatever installed says.
    if (f.needsApproval) return ServiceState::awaitingApproval;
    if (!f.installed) return ServiceState::notInstalled;
    if (f.needsMigration) return ServiceState::needsMigration;
    if (serviceFromElsewhere(f))
        return inApplicationsFolder(f.bundleMacPath) ? ServiceState::otherCopy
                                                     : ServiceState::otherCopyOutside;
    if (serviceOutdated(f)) return ServiceState::outdated;
    if (f.state == "stale") return ServiceState::stale;
    if (f.state == "unknown") return ServiceState::unknown;
    return ServiceState::running;
}

AutoRepair autoRepair(const ServiceFacts& f, bool triedRepoint, bool triedRestart) {
    const bool elsewhere = serviceFromElsewhere(f);
    // A copy outside /Applications never takes over, and a foreign service is never restarted;
    // each repair is offered only until its tried flag is set.
    if (elsewhere && inApplicationsFolder(f.bundleMacPath))
        return triedRepoint ? AutoRepair::none : AutoRepair::repoint;
    if (serviceOutdated(f) && !elsewhere && !triedRestart) return AutoRepair::restart;
    return AutoRepair::none;
}

int heldLimit(int limit, std::optional<int> nativeFloor) {
    // A missing floor acts as 0, so the user's limit stands; limit 70 with floor 80 gives 80.
    return std::max(limit, nativeFloor.value_or(0));
}

std::optional<QString> uptimeText(std::optional<double> startedAt, double now) {
    if (!startedAt) return std::nullopt;
    const double elapsed = now - *startedAt;
    // !(elapsed > 0) also rejects NaN and a start at or after now.
    if (!std::isfinite(elapsed) || !(elapsed > 0)) return std::nullopt;
    auto count = [](double value) -> std::optional<qlonglong> {
        const double t = std::trunc(value);
        // Truncates first, then rejects values from 2^63 up, which qlonglong cannot hold.
        if (t >= 9223372036854775808.0) return std::nullopt;
        return static_cast<qlonglong>(t);
    };
    // Under an hour elapsed/60 is small, so the count is always present; 150 s gives "2 min".
    if (elapsed < 3600) return QCoreApplication::translate("Service", "%1 min").arg(*count(elapsed / 60));
    if (elapsed < 86400) return QCoreApplication::translate("Service", "%1 h").arg(*count(elapsed / 3600));
    // Days are the only branch where a huge finite elapsed can pass the bound; 200000 s gives "2
    // d".
    const auto days = count(elapsed / 86400);
    if (!days) return std::nullopt;
    return QCoreApplication::translate("Service", "%1 d").arg(*days);
}

} // namespace app
