/*
 * Hands out tickets into one FIFO line per user and lets a ticket begin only when it heads its
 * user's line, its user has no read under way, and its user is near enough the front of the
 * waiting users to fit the free slots. order_ rotates: a user whose read begins goes to the back
 * if it still has tickets. reads_ keeps a read until end(), even past its deadline, so the slot
 * count uses only reads still within their deadlines while the user's turn stays held.
 */
#include "ReadTurns.hpp"

#include "Deadlines.hpp"

#include <algorithm>

namespace platform::codesign {

ReadTurns::Ticket ReadTurns::ask(uid_t user) {
    // Tickets start at 1 and only rise, so each is unique; a user enters order_ only when its line
    // was empty, so it appears there once.
    const Ticket ticket = ++last_;
    waiting_[ticket] = user;
    auto& line = lines_[user];
    if (line.empty()) order_.push_back(user);
    line.push_back(ticket);
    return ticket;
}

bool ReadTurns::begin(Ticket ticket, Time now, Time deadline) {
    auto it = waiting_.find(ticket);
    if (it == waiting_.end()) return false;
    const uid_t user = it->second;
    // Only the head of the user's line may start, and never while another read of that user runs,
    // even one past its deadline.
    if (reading(user) || lines_[user].front() != ticket) return false;
    const auto live = withinDeadline(reads_, now);
    if (live >= slots_) return false;
    // Its user must be among the first in line of those free to read, one a free slot.
    std::size_t ahead = 0;
    for (uid_t other : order_) {
        if (other == user) break;
        if (!reading(other)) ++ahead;
    }
    // Example: slots 3 and one live read leave 2 free; with two waiting, non-reading users ahead,
    // ahead is 2 and this ticket waits.
    if (ahead >= slots_ - live) return false;
    waiting_.erase(it);
    reads_[ticket] = {user, deadline};
    auto& line = lines_[user];
    line.pop_front();
    // The user leaves its place and, with tickets left, rejoins behind every other waiting user.
    order_.erase(std::find(order_.begin(), order_.end(), user));
    if (line.empty())
        lines_.erase(user);
    else
        order_.push_back(user); // its next read waits for the others' turns
    return true;
}

void ReadTurns::end(Ticket ticket) {
    // Gives back the slot, if still held, and the user's turn; an unknown ticket changes nothing.
    reads_.erase(ticket);
}

void ReadTurns::withdraw(Ticket ticket) {
    auto it = waiting_.find(ticket);
    // A ticket that has begun or was withdrawn is no longer waiting, so nothing changes.
    if (it == waiting_.end()) return;
    const uid_t user = it->second;
    waiting_.erase(it);
    auto& line = lines_[user];
    line.erase(std::find(line.begin(), line.end(), ticket));
    if (!line.empty()) return;
    lines_.erase(user);
    order_.erase(std::find(order_.begin(), order_.end(), user));
}

bool ReadTurns::reading(uid_t user) const {
    return std::any_of(reads_.begin(), reads_.end(), [&](const auto& r) { return r.second.user == user; });
}

std::optional<ReadTurns::Time> ReadTurns::nextDeadline(Time now) const {
    return platform::nextDeadline(reads_, now);
}

} // namespace platform::codesign
