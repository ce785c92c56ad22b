/*
 * Stores refusals in three maps that must agree: `programs_` and `processes_` hold the verdicts,
 * while `users_` holds each user's deques in the order kept and a stamp of when it was last
 * refused. Every keep goes through `of`, which may evict the user refused longest ago along with
 * all its entries. `forgetProgram` and `forgetProcess` remove an entry from both its map and its
 * user's deque.
 */
#include "Verdicts.hpp"

#include <algorithm>

namespace codesign = platform::codesign;

namespace Message {

// `users_[user]` creates the entry when new; it is stamped before the size check, so the user just
// touched holds the newest stamp and is never the one evicted.
Verdicts::Kept& Verdicts::of(uid_t user) {
    auto& kept = users_[user];
    kept.last = ++refusals_;
    if (users_.size() <= users) return kept;
    // The user refused longest ago makes room.
    auto oldest = std::min_element(users_.begin(), users_.end(), [](const auto& a, const auto& b) {
        return a.second.last < b.second.last;
    });
    for (const auto& program : oldest->second.programs)
        programs_.erase({oldest->first, program});
    for (pid_t pid : oldest->second.processes)
        processes_.erase(pid);
    users_.erase(oldest);
    return kept;
}

void Verdicts::keepProgram(uid_t user, const codesign::ProgramId& program, const std::string& reason,
                           Time now) {
    // Forgetting first moves a refusal kept again to the back of the deque, instead of listing it
    // twice.
    forgetProgram(user, program);
    auto& kept = of(user);
    kept.programs.push_back(program);
    programs_[{user, program}] = {reason, now + programLife};
    // The front is oldest: a ninth program pushes out the first one kept.
    if (kept.programs.size() > programsPerUser) forgetProgram(user, kept.programs.front());
}

void Verdicts::keepProcess(uid_t user, pid_t pid, std::shared_ptr<const platform::peer::PidFd> handle,
                           const std::string& reason) {
    if (!handle || pid <= 0) return;
    forgetProcess(pid);
    auto& kept = of(user);
    // Iterates a copy, since `forgetProcess` erases from `kept.processes`; the handles of ended
    // processes are let go here.
    for (auto others = kept.processes; pid_t other : others)
        if (!processes_.at(other).handle->running()) forgetProcess(other);
    kept.processes.push_back(pid);
    processes_[pid] = {user, std::move(handle), reason};
    if (kept.processes.size() > processesPerUser) forgetProcess(kept.processes.front());
}

const std::string* Verdicts::ofProgram(uid_t user, const codesign::ProgramId& program, Time now) {
    auto it = programs_.find({user, program});
    if (it == programs_.end()) return nullptr;
    // Past `until`, the entry is erased on read, so the minute counts from when it was kept.
    if (now < it->second.until) return &it->second.reason;
    forgetProgram(user, program);
    return nullptr;
}

const std::string* Verdicts::ofProcess(uid_t user, pid_t pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) return nullptr;
    if (it->second.handle->running()) return it->second.user == user ? &it->second.reason : nullptr;
    forgetProcess(pid);
    return nullptr;
}

void Verdicts::forgetProgram(uid_t user, const codesign::ProgramId& program) {
    auto it = programs_.find({user, program});
    if (it == programs_.end()) return;
    auto& list = users_[user].programs;
    list.erase(std::find(list.begin(), list.end(), program));
    programs_.erase(it);
}

void Verdicts::forgetProcess(pid_t pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) return;
    auto& list = users_[it->second.user].processes;
    list.erase(std::find(list.begin(), list.end(), pid));
    processes_.erase(it);
}

} // namespace Message
