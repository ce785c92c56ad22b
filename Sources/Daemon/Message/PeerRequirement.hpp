#pragma once

#include "Platform/CodeSignature.hpp"

#include <optional>
#include <string>
#include <sys/types.h>

namespace Message {

// Who may talk to the service: a process running the application
// ("com.tovrin.Tovrin") signed by the service's own team. A service without a
// team signature has nothing to check against and serves no one.
class PeerRequirement {
  public:
    // From the signature of the running service, taken once: the program that
    // runs does not change, even when a newer one is installed over its file.
    // A check reads the whole program file, so it is not done before it is needed.
    static PeerRequirement fromOwnSignature();
    explicit PeerRequirement(std::optional<platform::codesign::Identity> team = std::nullopt);

    // Nothing when `pid` may be served; otherwise why not, for the log.
    std::optional<std::string> refuses(pid_t pid) const;

  private:
    std::optional<platform::codesign::Identity> team_;
};

} // namespace Message
