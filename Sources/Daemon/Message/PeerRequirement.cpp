#include "PeerRequirement.hpp"

namespace codesign = platform::codesign;
namespace peer = platform::peer;

namespace Message {

namespace {

Refused ofTheMoment(std::string reason) {
    return {std::move(reason), std::nullopt, false};
}

Refused of(peer::Unsafe unsafe) {
    return {std::move(unsafe.reason), std::nullopt, unsafe.lasting};
}

std::optional<Refused> traced(pid_t pid) {
    auto tracer = peer::tracer(pid);
    if (!tracer) return ofTheMoment("its process has ended");
    if (*tracer != 0)
        return Refused{"it is traced by process " + std::to_string(*tracer), std::nullopt, true};
    return std::nullopt;
}

// Why what the process is now may not be served: its namespaces, a tracer,
// code other than its program's. Read after the program is known.
std::optional<Refused> unsafeNow(pid_t pid, const codesign::FileStamp& program) {
    if (auto unsafe = peer::foreignNamespace(pid)) return of(*unsafe);
    if (auto refused = traced(pid)) return refused;
    if (auto unsafe = peer::foreignCode(pid, {program.device, program.inode})) return of(*unsafe);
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

// What this stand-in proves on Linux: the process is the one that connected
// (by the handle the kernel recorded at connect, where the kernel offers one;
// by pid and start time, the same before and after, where it does not); it
// shares the service's pid and user namespaces, so the pid its messages carry
// is its own; at the moment of the check and again when its request is read,
// it runs the signed file of the application, unchanged; no process traces
// it; it was not started with the loader told to bring in other code; and
// every file mapped executable in it is that program itself or a library in
// the system's directories that only root could have written. What it cannot
// prove: that nothing changed the process's memory before the application made
// itself not dumpable early in main (a tracer from the start, PTRACE_TRACEME
// before the exec, that detached again, or a write through /proc/<pid>/mem by
// the same user), nor code that a process builds in anonymous or shared memory
// itself, nor what the process did between two reads of its mappings (code
// loaded, run and unmapped in between). Without the recorded handle (kernels
// before 6.5, or before 5.3 without any handle) a pid ended and reused between
// the connect and the check is not seen. Root can change any process unseen.
// The Mac's signature checks of the running code, page by page, have no equal
// here.
Admission PeerRequirement::admit(const peer::Recorded& recorded) {
    const pid_t pid = recorded.pid;
    if (!team())
        return ofTheMoment("this service carries no team signature, so it cannot check its clients; "
                           "refusing them");
    const auto started = peer::startTime(pid);
    if (!started) return ofTheMoment("its process has ended");
    // Inside namespaces of its own a process may name another as the sender:
    // known before anything of its program is read.
    if (auto unsafe = peer::foreignNamespace(pid)) return of(*unsafe);
    if (auto refused = traced(pid)) return *refused;
    auto checked =
        codesign::checkProcess(pid, recorded.uid, codesign::applicationIdentifier, *team(), hashes_);
    if (auto* refused = std::get_if<codesign::Refusal>(&checked))
        return Refused{refused->reason, refused->program, false, refused->rootsChange};
    if (auto* unread = std::get_if<codesign::Unread>(&checked))
        return UnreadPeer{{pid, *started, unread->program.stamp, recorded.handle}, *unread};
    const auto& verified = std::get<codesign::Verified>(checked);
    // Still the same process, running the file checked and nothing else, when
    // the check ends: an exec during it shows as another file, a new process as
    // another start or an ended handle.
    AdmittedPeer admitted{pid, *started, verified.program, recorded.handle};
    if (auto refused = stillAdmitted(admitted)) return *refused;
    return admitted;
}

// The file is opened again through the process, and read only while it is the
// one checked; then the process is looked at again, as admit() ends.
std::variant<AdmittedPeer, Refused> PeerRequirement::admitRead(const UnreadPeer& unread, uid_t user,
                                                               std::chrono::steady_clock::time_point until) {
    auto read = codesign::readProgram(unread.program, user, hashes_, until);
    if (auto* refused = std::get_if<codesign::Refusal>(&read))
        return Refused{refused->reason, refused->program, false, refused->rootsChange};
    if (auto refused = stillAdmitted(unread.peer)) return *refused;
    return unread.peer;
}

std::optional<Refused> PeerRequirement::stillAdmitted(const AdmittedPeer& admitted) {
    if (peer::startTime(admitted.pid) != admitted.startTime) return ofTheMoment("its process has ended");
    if (auto now = codesign::programStamp(admitted.pid); now != admitted.program) {
        // An install over the file in place is root's doing, not its user's.
        auto refused = ofTheMoment("it runs another program now");
        refused.rootsChange = now && codesign::changedByRootAlone(admitted.program, *now);
        return refused;
    }
    auto refused = unsafeNow(admitted.pid, admitted.program);
    // Last: while the process the kernel recorded still runs, every read above
    // under its pid was of it.
    if (admitted.handle && !admitted.handle->running()) return ofTheMoment("its process has ended");
    return refused;
}

} // namespace Message
