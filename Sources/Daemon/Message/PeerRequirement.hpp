#pragma once

#include "Platform/CodeSignature.hpp"

#include <cstdint>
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
};

// Who may talk to the service: a process running the application
// ("com.tovrin.Tovrin") signed by the service's own team, untraced, and
// running no code from outside its bundle and the system's libraries. A
// service without a team signature has nothing to check against and serves
// no one.
//
// Checks read files a peer chooses (its program, at most once per version of
// the file and never above the size cap) and its /proc entries: they may be
// slow, and run off the service's loop. Safe to call from several threads.
class PeerRequirement {
  public:
    // The team is taken from the signature of the running service at the first
    // check: the program that runs does not change, even when a newer one is
    // installed over its file.
    PeerRequirement() = default;
    explicit PeerRequirement(std::optional<platform::codesign::Identity> team);

    // The admitted peer, or why `pid` may not be served, for the log.
    std::variant<AdmittedPeer, std::string> admit(pid_t pid);

    // Nothing while `peer` is still the same process running the same file,
    // untraced; otherwise why not.
    static std::optional<std::string> stillAdmitted(const AdmittedPeer& peer);

  private:
    const std::optional<platform::codesign::Identity>& team();

    std::once_flag teamTaken_;
    std::optional<platform::codesign::Identity> team_;
    platform::codesign::HashCache hashes_;
};

} // namespace Message
