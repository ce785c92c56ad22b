#pragma once

#include "Platform/CodeSignature.hpp"
#include "Platform/PeerProcess.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>

namespace Message {

// A process admitted as the application: what names it and the file it ran.
struct AdmittedPeer {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
    platform::codesign::FileStamp program;
    std::shared_ptr<const platform::peer::PidFd> handle; // may be empty
};

// Why a peer may not be served, for the log, and what the refusal judged for
// good: the program it runs, or the process itself (a tracer, namespaces of its
// own, code from elsewhere). Neither when it says only how things stood at the
// moment (the process ended, a read came too late).
struct Refused {
    std::string reason;
    std::optional<platform::codesign::ProgramId> program;
    bool process = false;
    bool rootsChange = false; // the program changed under the check, as only root can change it
};

// A peer whose program's signature holds but whose file is still to be read:
// once it has been, and the process is still this one, it is `peer`.
struct UnreadPeer {
    AdmittedPeer peer;
    platform::codesign::Unread program;
};

using Admission = std::variant<AdmittedPeer, Refused, UnreadPeer>;

// Who may talk to the service: the process the kernel recorded at connect, in
// the service's own pid and user namespaces, running the application
// ("com.tovrin.Tovrin") signed by the service's own team, untraced, and
// running no code but that program's and the system's root-owned libraries. A
// service without a team signature has nothing to check against and serves
// no one.
//
// Checks read files a peer chooses and its /proc entries: they may be slow, and
// run off the service's loop. A check reads no program: one whose file has not
// been read yet is read by a step of its own (at most once per version of the
// file, never above the size cap), whose turn the listener gives (Listener.hpp).
// Safe to call from several threads.
class PeerRequirement {
  public:
    // The team is taken from the signature of the running service at the first
    // check: the program that runs does not change, even when a newer one is
    // installed over its file.
    PeerRequirement() = default;
    explicit PeerRequirement(std::optional<platform::codesign::Identity> team);

    // The admitted peer, or why `peer` may not be served, or the read its
    // program still needs.
    Admission admit(const platform::peer::Recorded& peer);
    // Reads the program of `unread`, by `until`, and ends its check.
    std::variant<AdmittedPeer, Refused> admitRead(const UnreadPeer& unread, uid_t user,
                                                  std::chrono::steady_clock::time_point until);
    // Whether the file `program` names has been read.
    bool knows(const platform::codesign::FileStamp& program) { return hashes_.has(program); }

    // Nothing while `peer` is still the same process running the same file and
    // no other code, untraced; otherwise why not. Reads its mappings again, so
    // that code loaded since its admission is seen.
    static std::optional<Refused> stillAdmitted(const AdmittedPeer& peer);

  private:
    const std::optional<platform::codesign::Identity>& team();

    std::once_flag teamTaken_;
    std::optional<platform::codesign::Identity> team_;
    platform::codesign::HashCache hashes_;
};

} // namespace Message
