/*
 * Tracks checks by id, each with its user and deadline. start() adds one, returned() removes it,
 * and mayStart() requires room for the user as well as room in all.
 */
#include "CheckCounts.hpp"

#include "Platform/Deadlines.hpp"

#include <algorithm>

namespace Message {

bool CheckCounts::roomInAll(Time now) const {
    return platform::withinDeadline(checks_, now) < inAll_;
}

bool CheckCounts::mayStart(uid_t user, Time now) const {
    const auto ofUser =
        std::count_if(checks_.begin(), checks_.end(), [&](const auto& c) { return c.second.user == user; });
    return static_cast<std::size_t>(ofUser) < perUser_ && roomInAll(now);
}

CheckCounts::Id CheckCounts::start(uid_t user, Time deadline) {
    checks_[++last_] = {user, deadline};
    return last_;
}

void CheckCounts::returned(Id check) {
    checks_.erase(check);
}

std::optional<CheckCounts::Time> CheckCounts::nextLapse(Time now) const {
    return platform::nextDeadline(checks_, now);
}

std::uint64_t millisecondsUntil(CheckCounts::Time when, CheckCounts::Time now) {
    if (when <= now) return 0;
    // A time 1.2 ms ahead gives 2; a time already passed gives 0.
    return static_cast<std::uint64_t>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

} // namespace Message
