/*
 * Keeps each user's last mark in one of two bounded maps, stamped from one shared counter; marking
 * a user in one map erases it from the other, so `of` finds it in at most one.
 */
#include "Standings.hpp"

#include <algorithm>

namespace Message {

void Standings::served(uid_t user) {
    mark(served_, lost_, servedKept, user);
}

void Standings::lost(uid_t user) {
    mark(lost_, served_, lostKept, user);
}

Standing Standings::of(uid_t user) const {
    if (served_.contains(user)) return Standing::served;
    if (lost_.contains(user)) return Standing::lost;
    return Standing::unknown;
}

// Erases `user` from `outOf`, stamps it in `into` with the next count, and past `kept` erases the
// smallest stamp: the 257th served user pushes out the one served earliest, never `user`, which
// holds the newest.
void Standings::mark(Last& into, Last& outOf, std::size_t kept, uid_t user) {
    outOf.erase(user);
    into[user] = ++marks_;
    if (into.size() <= kept) return;
    // The user marked longest ago is forgotten.
    into.erase(std::min_element(into.begin(), into.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; }));
}

} // namespace Message
