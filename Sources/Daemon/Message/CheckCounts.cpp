#include "CheckCounts.hpp"

#include <algorithm>

namespace Message {

bool CheckCounts::roomInAll(Time now) const {
    const auto live =
        std::count_if(checks_.begin(), checks_.end(), [&](const auto& c) { return c.second.deadline > now; });
    return static_cast<std::size_t>(live) < inAll_;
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
    std::optional<Time> next;
    for (const auto& [id, check] : checks_)
        if (check.deadline > now && (!next || check.deadline < *next)) next = check.deadline;
    return next;
}

} // namespace Message
