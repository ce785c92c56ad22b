#pragma once

#include "Platform/CodeSignature.hpp"
#include "Platform/PeerProcess.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>

namespace Message {

// Refusals kept for what they judged, so that a peer refused once is refused
// again at the door from what the kernel says of it, with no check: a program
// that is not the signed one, by its file and name, for a minute (a signature
// put beside an unchanged program is seen after that); a process found traced,
// in namespaces of its own or running code from elsewhere, for as long as its
// handle says it runs. Each is kept for the user refused and holds for no
// other: another user may run the same file once it is signed.
//
// Bounded: each user keeps its last few of each, and the users refused last
// (at most 512 programs and 256 process handles).
class Verdicts {
  public:
    using Time = std::chrono::steady_clock::time_point;
    static constexpr auto programLife = std::chrono::minutes(1);

    void keepProgram(uid_t user, const platform::codesign::ProgramId& program, const std::string& reason,
                     Time now);
    // Kept only with a handle that names the process.
    void keepProcess(uid_t user, pid_t pid, std::shared_ptr<const platform::peer::PidFd> handle,
                     const std::string& reason);

    // The kept refusal of `program` run by `user`, if any.
    const std::string* ofProgram(uid_t user, const platform::codesign::ProgramId& program, Time now);
    // The kept refusal of the process of `user` that has `pid` now: the one
    // refused, if it still runs (while it does, no other process has its pid).
    const std::string* ofProcess(uid_t user, pid_t pid);

  private:
    struct Program {
        std::string reason;
        Time until;
    };
    struct Process {
        uid_t user;
        std::shared_ptr<const platform::peer::PidFd> handle;
        std::string reason;
    };
    // What one user's refusals left: oldest first.
    struct Kept {
        std::deque<platform::codesign::ProgramId> programs;
        std::deque<pid_t> processes;
        std::uint64_t last = 0;
    };
    // A kept process holds its handle open: fewer of them, and those of
    // processes that have ended let go at once.
    static constexpr std::size_t programsPerUser = 8;
    static constexpr std::size_t processesPerUser = 4;
    static constexpr std::size_t users = 64;

    using UserProgram = std::pair<uid_t, platform::codesign::ProgramId>;

    Kept& of(uid_t user);
    void forgetProgram(uid_t user, const platform::codesign::ProgramId& program);
    void forgetProcess(pid_t pid);

    std::map<UserProgram, Program> programs_;
    std::map<pid_t, Process> processes_;
    std::map<uid_t, Kept> users_;
    std::uint64_t refusals_ = 0;
};

} // namespace Message
