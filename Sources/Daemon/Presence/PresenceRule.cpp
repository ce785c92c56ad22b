/*
 * Maps what one presence check finds and remembers to a Step: a present bundle ends a miss or
 * dormancy, and an absent one starts or completes the grace period.
 */
#include "PresenceRule.hpp"

#include "Daemon/Tick/Constants.hpp"

namespace presence {

Step decide(const Facts& f) {
    if (f.present) {
        if (f.dormant) return Step::leaveDormancy;
        return f.goneSince ? Step::cleared : Step::none;
    }
    // A dormant service stays dormant while the bundle is still missing.
    if (f.dormant) return Step::none;
    if (!f.goneSince) return Step::firstMiss;
    // The grace period is measured from the first miss, and reaching exactly appGraceSeconds
    // already counts as complete.
    return f.now - *f.goneSince >= constants::appGraceSeconds ? Step::goDormant : Step::none;
}

std::string missingLine(const std::optional<std::string>& appPath) {
    const auto grace = static_cast<long long>(constants::appGraceSeconds.count());
    return "app missing at " + appPath.value_or("?") + " \u2014 handing the charge back to macOS in " +
           std::to_string(grace) + "s unless it comes back";
}

} // namespace presence
