#include "PeerRequirement.hpp"

#include "Platform/Directories.hpp"
#include "Platform/PeerProcess.hpp"

namespace codesign = platform::codesign;
namespace peer = platform::peer;

namespace Message {

namespace {

std::string refusal(pid_t pid, const std::string& reason) {
    return "refused a client (pid " + std::to_string(pid) + "): " + reason;
}

std::optional<std::string> traced(pid_t pid) {
    auto tracer = peer::tracer(pid);
    if (!tracer) return "its process has ended";
    if (*tracer != 0) return "it is traced by process " + std::to_string(*tracer);
    return std::nullopt;
}

} // namespace

PeerRequirement::PeerRequirement(std::optional<codesign::Identity> team) : team_(std::move(team)) {
    std::call_once(teamTaken_, [] {});
}

const std::optional<codesign::Identity>& PeerRequirement::team() {
    std::call_once(teamTaken_, [this] { team_ = codesign::ownIdentity(); });
    return team_;
}

// What this stand-in proves on Linux: at the moment of the check, the process
// (named by pid and start time, the same before and after) runs the signed
// file of the application, unchanged, from inside its bundle; no process
// traces it; it was not started with the loader told to bring in other code;
// every file mapped executable in it is the bundle's or the system's. And the
// request read later comes from that same process, still untraced and running
// that file. What it cannot prove: that nothing changed the process's memory
// before the application made itself not dumpable early in main (a tracer
// from the start, PTRACE_TRACEME before the exec, that detached again, or a
// write through /proc/<pid>/mem by the same user), nor code that a process
// loads into anonymous memory itself. Root can change any process unseen. The
// Mac's signature checks of the running code have no equal here.
std::variant<AdmittedPeer, std::string> PeerRequirement::admit(pid_t pid) {
    if (!team())
        return std::string("this service carries no team signature, so it cannot check its clients; "
                           "refusing them");
    const auto started = peer::startTime(pid);
    if (!started) return refusal(pid, "its process has ended");
    if (auto reason = traced(pid)) return refusal(pid, *reason);
    auto checked = codesign::checkProcess(pid, codesign::applicationIdentifier, *team(), hashes_);
    if (auto* refused = std::get_if<codesign::Refusal>(&checked)) return refusal(pid, refused->reason);
    const auto& verified = std::get<codesign::Verified>(checked);
    const auto contents = platform::directoryOf(platform::directoryOf(verified.path));
    if (auto reason = peer::foreignCode(pid, contents)) return refusal(pid, *reason);
    // Still the same process, running the file checked, when the check ends:
    // an exec during it shows as another file, a new process as another start.
    AdmittedPeer admitted{pid, *started, verified.program};
    if (auto reason = stillAdmitted(admitted)) return refusal(pid, *reason);
    return admitted;
}

std::optional<std::string> PeerRequirement::stillAdmitted(const AdmittedPeer& admitted) {
    if (peer::startTime(admitted.pid) != admitted.startTime) return "its process has ended";
    if (codesign::programStamp(admitted.pid) != admitted.program) return "it runs another program now";
    return traced(admitted.pid);
}

} // namespace Message
