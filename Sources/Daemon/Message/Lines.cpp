/*
 * Keeps a queue of waiting ids for each user, a map from each id back to its user, and order_,
 * which holds each user that has a line exactly once. take() serves the chosen user's oldest id
 * and sends that user to the back.
 */
#include "Lines.hpp"

#include <algorithm>
#include <limits>

namespace Message {

void Lines::join(uid_t user, Id id) {
    users_[id] = user;
    auto& line = lines_[user];
    // A user enters order_ only with its first waiting id, so it appears there once.
    if (line.empty()) order_.push_back(user);
    line.push_back(id);
}

void Lines::leave(Id id) {
    auto it = users_.find(id);
    if (it == users_.end()) return;
    const uid_t user = it->second;
    users_.erase(it);
    auto& line = lines_[user];
    line.erase(std::find(line.begin(), line.end(), id));
    if (!line.empty()) return;
    lines_.erase(user);
    order_.erase(std::find(order_.begin(), order_.end(), user));
}

std::optional<Lines::Id> Lines::take(const May& may, const Rank& rank) {
    auto next = order_.end();
    std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
    // Ties keep the earlier user, and the scan stops at rank 0, which nothing can beat. Without
    // rank every user ranks 0, so the first permitted user goes; with order [A,B] ranked 5 and 3,
    // B is taken.
    for (auto it = order_.begin(); it != order_.end() && lowest > 0; ++it) {
        if (!may(*it)) continue;
        const std::uint64_t r = rank ? rank(*it, lines_[*it].front()) : 0;
        if (r < lowest) {
            next = it;
            lowest = r;
        }
    }
    if (next == order_.end()) return std::nullopt;
    const uid_t user = *next;
    order_.erase(next);
    auto& line = lines_[user];
    const Id id = line.front();
    line.pop_front();
    users_.erase(id);
    if (line.empty())
        lines_.erase(user);
    else
        order_.push_back(user);
    return id;
}

} // namespace Message
