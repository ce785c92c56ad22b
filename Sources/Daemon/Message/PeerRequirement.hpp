#pragma once

#include "Platform/CodeSignature.hpp"
#include "Platform/PeerProcess.hpp"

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
};

// Who may talk to the service: the process the kernel recorded at connect, in
// the service's own pid and user namespaces, running the application
// ("com.tovrin.Tovrin") signed by the service's own team, untraced, and
// running no code but that program's and the system's root-owned libraries. A
// service without a team signature has nothing to check against and serves
// no one.
//
// Checks read files a peer chooses (its program, at most once per version of
// the file, one at a time per user and two in all, never above the size cap)
// and its /proc entries: they may be slow, and run off the service's loop.
// Safe to call from several threads.
class PeerRequirement {
  public:
    // The team is taken from the signature of the running service at the first
    // check: the program that runs does not change, even when a newer one is
    // installed over its file.
    PeerRequirement() = default;
    explicit PeerRequirement(std::optional<platform::codesign::Identity> team);

    // The admitted peer, or why `peer` may not be served.
    std::variant<AdmittedPeer, Refused> admit(const platform::peer::Recorded& peer);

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
