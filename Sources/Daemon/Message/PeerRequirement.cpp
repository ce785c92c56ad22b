#include "PeerRequirement.hpp"

namespace codesign = platform::codesign;

namespace Message {

PeerRequirement PeerRequirement::fromOwnSignature() {
    return PeerRequirement(codesign::ownIdentity());
}

PeerRequirement::PeerRequirement(std::optional<codesign::Identity> team) : team_(std::move(team)) {}

std::optional<std::string> PeerRequirement::refuses(pid_t pid) const {
    if (!team_)
        return "this service carries no team signature, so it cannot check its clients; refusing them";
    auto checked = codesign::checkProcess(pid, codesign::applicationIdentifier, *team_);
    if (auto* refusal = std::get_if<codesign::Refusal>(&checked))
        return "refused a client (pid " + std::to_string(pid) + "): " + refusal->reason;
    return std::nullopt;
}

} // namespace Message
