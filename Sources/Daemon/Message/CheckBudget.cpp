/*
 * Keeps each user's most recent full checks, at most perWindow of them, each with its time and
 * byte count. It answers how many of those checks, and how many bytes, fall within the last
 * minute; exhausted() compares that count with perWindow.
 */
#include "CheckBudget.hpp"

#include <algorithm>

namespace Message {

void CheckBudget::spend(uid_t user, Time now, std::uint64_t bytes) {
    auto& times = spent_[user];
    times.push_back({now, bytes});
    // Only the newest perWindow entries matter, because exhaustion needs that many inside the
    // window.
    if (times.size() > perWindow) times.pop_front();
    if (spent_.size() <= users) return;
    // The user that spent longest ago makes room.
    spent_.erase(std::min_element(spent_.begin(), spent_.end(), [](const auto& a, const auto& b) {
        return a.second.back().at < b.second.back().at;
    }));
}

void CheckBudget::forgive(uid_t user, Time when) {
    auto it = spent_.find(user);
    if (it == spent_.end()) return;
    auto& times = it->second;
    // Matches the exact time that was spent; a time with no entry leaves the user's record
    // unchanged.
    if (auto spent = std::find_if(times.begin(), times.end(), [&](const Spent& s) { return s.at == when; });
        spent != times.end())
        times.erase(spent);
    if (times.empty()) spent_.erase(it);
}

std::size_t CheckBudget::spentBy(uid_t user, Time now) const {
    auto it = spent_.find(user);
    if (it == spent_.end()) return 0;
    // An entry made at time t counts until just before t plus one minute.
    return static_cast<std::size_t>(std::count_if(it->second.begin(), it->second.end(),
                                                  [&](const Spent& s) { return now - s.at < window; }));
}

std::uint64_t CheckBudget::readBy(uid_t user, Time now) const {
    auto it = spent_.find(user);
    if (it == spent_.end()) return 0;
    std::uint64_t bytes = 0;
    for (const auto& s : it->second)
        if (now - s.at < window) bytes += s.bytes;
    return bytes;
}

} // namespace Message
