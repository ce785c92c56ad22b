#include "CheckBudget.hpp"

#include <algorithm>

namespace Message {

void CheckBudget::spend(uid_t user, Time now) {
    auto& times = spent_[user];
    times.push_back(now);
    if (times.size() > perWindow) times.pop_front();
    if (spent_.size() <= users) return;
    // The user that spent longest ago makes room.
    spent_.erase(std::min_element(spent_.begin(), spent_.end(), [](const auto& a, const auto& b) {
        return a.second.back() < b.second.back();
    }));
}

std::size_t CheckBudget::spentBy(uid_t user, Time now) const {
    auto it = spent_.find(user);
    if (it == spent_.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [&](Time t) { return now - t < window; }));
}

} // namespace Message
