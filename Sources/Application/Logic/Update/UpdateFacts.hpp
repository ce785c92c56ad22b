#pragma once

#include "Logic/Time/Instant.hpp"
#include "Logic/Update/Appcast.hpp"

#include <QString>
#include <optional>

// What the update checker publishes, and how each of the updater's three
// callbacks changes it.
namespace app {

struct UpdateFacts {
    std::optional<QString> available; // display version of the update found
    bool critical = false;
    bool checking = false; // a check the user asked for is running
    std::optional<Instant> lastCheck;
    bool unreachable = false; // the last cycle ended with a real error
    bool automatic = true;
    bool operator==(const UpdateFacts&) const = default;
};

// How an update cycle ends. `noUpdate` is not a failure: it is how a cycle
// that found nothing ends.
namespace UpdateError {
constexpr int noUpdate = 1001;
constexpr int feedUnreachable = 2001; // no answer, an HTTP error, too long, too many redirects
constexpr int feedUnreadable = 2002;  // an answer that is no feed
} // namespace UpdateError

UpdateFacts foundUpdate(UpdateFacts facts, const UpdateItem& item);
UpdateFacts foundNoUpdate(UpdateFacts facts);
UpdateFacts cycleFinished(UpdateFacts facts, std::optional<Instant> lastCheck, std::optional<int> error);

// Automatic checks ask at most once a day. A last check in the future (a
// clock set back) does not hold them off.
bool backgroundCheckDue(std::optional<Instant> lastCheck, Instant now);

} // namespace app
