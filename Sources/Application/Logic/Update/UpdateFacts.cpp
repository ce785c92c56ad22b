/*
 * State transitions of the published update facts. Each function takes the facts by value and
 * returns a changed copy, and `backgroundCheckDue` decides whether an automatic check should run.
 */
#include "Logic/Update/UpdateFacts.hpp"

namespace app {

namespace {
constexpr double checkInterval = 86'400; // s: once a day, as the settings page promises
}

UpdateFacts foundUpdate(UpdateFacts facts, const UpdateItem& item) {
    facts.available = item.displayVersion;
    facts.critical = item.critical;
    facts.unreachable = false;
    return facts;
}

UpdateFacts foundNoUpdate(UpdateFacts facts) {
    facts.available.reset();
    facts.critical = false;
    facts.unreachable = false;
    return facts;
}

UpdateFacts cycleFinished(UpdateFacts facts, std::optional<Instant> lastCheck, std::optional<int> error) {
    facts.checking = false;
    facts.lastCheck = lastCheck;
    // A noUpdate code ends a cycle that found nothing, so it leaves unreachable as it was, as
    // having no error does.
    if (error && *error != UpdateError::noUpdate) facts.unreachable = true;
    return facts;
}

bool backgroundCheckDue(std::optional<Instant> lastCheck, Instant now) {
    if (!lastCheck) return true;
    const double since = secondsBetween(*lastCheck, now);
    return since >= checkInterval || since < 0;
}

} // namespace app
