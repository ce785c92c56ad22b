#include "Listener.hpp"

#include "CheckBudget.hpp"
#include "CheckCounts.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Startup/UvHandle.hpp"
#include "Lines.hpp"
#include "ListeningSocket.hpp"
#include "OffLoop.hpp"
#include "PeerRequirement.hpp"
#include "Seats.hpp"
#include "ServiceMethods.hpp"
#include "Shared/XPC/WireCodec.hpp"
#include "Standings.hpp"
#include "Verdicts.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace wire = TovrinServiceProtocol::wire;
using TovrinServiceProtocol::Method;
using Clock = std::chrono::steady_clock;

namespace Message {

namespace {

// One warning per kind of trouble until a request is served again.
struct Episodes {
    bool refused = false;
    bool badFrame = false;
    bool silent = false;
    bool crowded = false;
    bool displaced = false;
    bool slow = false;
    void end() { *this = {}; }
};

void warnOnce(bool& flag, const std::string& message) {
    if (flag) return;
    flag = true;
    log("\u26A0\uFE0F message service: " + message);
}

// A connection goes through these in order; the checks and the reads run off
// the loop, as many at a time as the bounds allow, the others waiting in lines
// where users take turns. A check that finds its program unread gives up its
// place and waits for a read turn, or, while another connection's read of the
// same file is under way, for that read (`parked`), and is checked again after.
enum class Stage { queued, admitting, unread, parked, reading, waiting, checking, serving };

struct Connection {
    std::uint64_t id = 0;
    int fd = -1;
    pid_t pid = 0;
    uid_t uid = 0;
    std::shared_ptr<const platform::peer::PidFd> handle; // the process that connected, where the kernel says
    Stage stage = Stage::queued;
    bool programRead = false;     // at the door, its program had been read
    Clock::time_point deadline{}; // its check's, once begun, then its read's
    Clock::time_point readFrom{}; // when its read began, and was spent for
    Clock::time_point admittedAt{};
    std::optional<UnreadPeer> unread;
    AdmittedPeer peer;
    std::string buffer;
    UvHandle<uv_poll_t> poll;
    UvHandle<uv_timer_t> timer;
};

struct Listener {
    uv_loop_t* loop = nullptr;
    int fd = -1;
    UvHandle<uv_poll_t> poll;
    // Shared with the checks off the loop, which may outlive a connection.
    std::shared_ptr<PeerRequirement> requirement = std::make_shared<PeerRequirement>();
    std::unique_ptr<OffLoop> offLoop;
    Episodes episodes;
    std::uint64_t lastId = 0;
    std::map<std::uint64_t, std::unique_ptr<Connection>> open;
    std::map<uid_t, std::size_t> perUser;
    CheckCounts checks{maxChecksPerUser, maxCheckThreads};
    // Reads are checks too, and counted as such besides.
    CheckCounts reads{1, maxReads};
    Lines queued; // for a check
    Lines toRead; // for a read of their program
    std::set<platform::codesign::FileStamp> reading;
    // Wakes the lines when checks or reads pass their deadline and make room in all.
    UvHandle<uv_timer_t> lapse;
    Verdicts verdicts;
    CheckBudget budget;
    Standings standings;
};

Listener& listener() {
    static Listener instance;
    return instance;
}

Connection* find(std::uint64_t id) {
    auto& l = listener();
    auto it = l.open.find(id);
    return it == l.open.end() ? nullptr : it->second.get();
}

void count(std::map<uid_t, std::size_t>& counts, uid_t uid, bool add) {
    if (add) {
        ++counts[uid];
    } else if (--counts[uid] == 0) {
        counts.erase(uid);
    }
}

void startChecks();

void finish(std::uint64_t id) {
    auto& l = listener();
    auto it = l.open.find(id);
    if (it == l.open.end()) return;
    auto& c = *it->second;
    // Admitted, it said nothing before it was closed.
    if (c.stage == Stage::waiting) l.standings.lost(c.uid);
    l.queued.leave(id);
    l.toRead.leave(id);
    count(l.perUser, c.uid, false);
    c.poll.close();
    c.timer.close();
    ::close(c.fd);
    l.open.erase(it);
}

// Said once an episode, and formatted only then.
void refused(pid_t pid, const std::string& reason, const char* how = "") {
    auto& flag = listener().episodes.refused;
    if (!flag) warnOnce(flag, "refused a client (pid " + std::to_string(pid) + ")" + how + ": " + reason);
}

// What a user has had checked in the last minute; `program` is what it runs now.
std::string overBudget(uid_t uid, const std::string& program) {
    return "user " + std::to_string(uid) + " has had " + std::to_string(CheckBudget::perWindow) +
           " programs checked in the last minute, and " + program + " has not been read";
}

// What a refusal judged for good is kept, so that the same program or process
// is turned away at the door next time.
void keep(const Connection& c, const Refused& refusal) {
    auto& l = listener();
    if (refusal.program) l.verdicts.keepProgram(c.uid, *refusal.program, refusal.reason, Clock::now());
    if (refusal.process) l.verdicts.keepProcess(c.uid, c.pid, c.handle, refusal.reason);
    if (refusal.program || refusal.process) l.standings.lost(c.uid);
}

void expired(uv_timer_t* timer) {
    const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(timer->data));
    auto* c = find(id);
    if (!c) return;
    if (c->stage == Stage::waiting)
        warnOnce(listener().episodes.silent, "a client sent no request in time");
    else
        warnOnce(listener().episodes.slow, "a client could not be checked in time; it was closed");
    finish(id);
}

// Armed from the loop's time as it is now, not as it was cached before the
// callback that arms it: a step that took long must not eat the next one's time.
void arm(Connection& c, uint64_t ms) {
    uv_update_time(listener().loop);
    uv_timer_start(c.timer.get(), expired, ms, 0);
}

void answer(std::uint64_t id, const Reply& reply) {
    auto* c = find(id);
    if (!c) return;
    if (auto frame = wire::encode(wire::replyBody(reply)))
        (void)::send(c->fd, frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    finish(id);
}

void serve(std::uint64_t id, const nlohmann::json& body) {
    auto request = wire::parseRequest(body);
    if (!request) {
        warnOnce(listener().episodes.badFrame, "a request named no method of the service");
        finish(id);
        return;
    }
    listener().episodes.end();
    auto reply = [id](const Reply& r) { answer(id, r); };
    switch (request->method) {
    case Method::applySettings:
        applySettings(request->settings, reply);
        break;
    case Method::purgeAllData:
        purgeAllData(reply);
        break;
    case Method::restart:
        restart(reply);
        break;
    case Method::releaseCharge:
        releaseCharge(reply);
        break;
    }
}

// Runs `check` off the loop, then `then` on it with the outcome, unless the
// connection has been closed meanwhile (its deadline passed). The check counts
// until its thread returns, whatever becomes of the connection; so does
// `returned`, run then.
template <typename Outcome>
void offTheLoop(Connection& c, Stage stage, Clock::time_point deadline, std::function<Outcome()> check,
                void (*then)(Connection&, const Outcome&), std::function<void()> returned = {}) {
    auto& l = listener();
    const auto id = c.id;
    c.stage = stage;
    const auto counted = l.checks.start(c.uid, deadline);
    bool started = l.offLoop->run([id, counted, check = std::move(check), then, returned]() -> OffLoop::Then {
        return [id, counted, outcome = check(), then, returned] {
            listener().checks.returned(counted);
            if (returned) returned();
            if (auto* connection = find(id)) {
                uv_timer_stop(connection->timer.get());
                then(*connection, outcome);
            }
            startChecks(); // its thread is free again
        };
    });
    if (started) return;
    l.checks.returned(counted);
    if (returned) returned();
    finish(id);
}

void rechecked(Connection& c, const std::pair<std::optional<Refused>, nlohmann::json>& outcome) {
    if (const auto& refusal = outcome.first) {
        keep(c, *refusal);
        if (!listener().episodes.refused)
            warnOnce(listener().episodes.refused,
                     "refused a request (pid " + std::to_string(c.pid) + "): " + refusal->reason);
        finish(c.id);
        return;
    }
    c.stage = Stage::serving;
    listener().standings.served(c.uid);
    serve(c.id, outcome.second);
}

// The process that sent these bytes, as the kernel says.
std::optional<pid_t> sender(const msghdr& message) {
    for (auto* cm = CMSG_FIRSTHDR(&message); cm; cm = CMSG_NXTHDR(const_cast<msghdr*>(&message), cm)) {
        if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_CREDENTIALS) continue;
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(cm), sizeof credentials);
        return credentials.pid;
    }
    return std::nullopt;
}

void readable(uv_poll_t* handle, int status, int) {
    const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle->data));
    auto* c = find(id);
    if (!c) return;
    if (status < 0) {
        finish(id);
        return;
    }
    for (;;) {
        char chunk[4096];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec io{chunk, sizeof chunk};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(c->fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            warnOnce(listener().episodes.badFrame, std::string(wire::describe(wire::DecodeError::truncated)));
            finish(id);
            return;
        }
        // Bytes written by any other process holding the connection (a child that
        // kept it across the parent's exec of the application) are not the client's.
        if (sender(message) != c->pid) {
            warnOnce(listener().episodes.refused, "refused bytes that the checked client did not send");
            finish(id);
            return;
        }
        c->buffer.append(chunk, static_cast<size_t>(n));
        auto decoded = wire::decode(c->buffer);
        if (auto* error = std::get_if<wire::DecodeError>(&decoded)) {
            warnOnce(listener().episodes.badFrame, std::string(wire::describe(*error)));
            finish(id);
            return;
        }
        if (auto* frame = std::get_if<wire::Frame>(&decoded)) {
            uv_poll_stop(c->poll.get());
            arm(*c, checkDeadlineMs);
            // The request counts only while its sender is still the process admitted.
            const auto peer = c->peer;
            offTheLoop<std::pair<std::optional<Refused>, nlohmann::json>>(
                *c, Stage::checking, Clock::now() + std::chrono::milliseconds(checkDeadlineMs),
                [peer, body = std::move(frame->object)] {
                    return std::make_pair(PeerRequirement::stillAdmitted(peer), body);
                },
                rechecked);
            return;
        }
    }
}

void refusedAfterCheck(Connection& c, const Refused& refusal) {
    keep(c, refusal);
    refused(c.pid, refusal.reason);
    finish(c.id);
}

// The peer speaks only once told it may: bytes already waiting were written
// before the check's end, perhaps by a program the process ran before an exec.
void admitted(Connection& c, const AdmittedPeer& peer) {
    char first = 0;
    const ssize_t waiting = ::recv(c.fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    const bool quiet = waiting < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (waiting > 0)
        warnOnce(listener().episodes.refused,
                 "refused a client (pid " + std::to_string(c.pid) + "): it spoke before it was admitted");
    auto frame = wire::encode(wire::admissionBody());
    if (!quiet || !frame ||
        ::send(c.fd, frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(frame->size())) {
        finish(c.id);
        return;
    }
    c.peer = peer;
    c.stage = Stage::waiting;
    c.admittedAt = Clock::now();
    uv_poll_start(c.poll.get(), UV_READABLE, readable);
    arm(c, readTimeoutMs);
}

void programRead(Connection& c, const std::variant<AdmittedPeer, Refused>& outcome) {
    if (auto* refusal = std::get_if<Refused>(&outcome)) {
        if (refusal->rootsChange) listener().budget.forgive(c.uid, c.readFrom);
        refusedAfterCheck(c, *refusal);
    } else
        admitted(c, std::get<AdmittedPeer>(outcome));
}

// A check that refused costs its user as a read does; one whose program is
// unread waits for a read turn, still within its deadline.
void checked(Connection& c, const Admission& outcome) {
    auto& l = listener();
    const auto now = Clock::now();
    if (auto* peer = std::get_if<AdmittedPeer>(&outcome)) {
        admitted(c, *peer);
        return;
    }
    if (auto* refusal = std::get_if<Refused>(&outcome)) {
        if (!refusal->rootsChange) l.budget.spend(c.uid, now);
        refusedAfterCheck(c, *refusal);
        return;
    }
    const auto& unread = std::get<UnreadPeer>(outcome);
    if (l.budget.exhausted(c.uid, now)) {
        refused(c.pid, overBudget(c.uid, unread.program.program.path));
        finish(c.id);
        return;
    }
    c.unread = unread;
    arm(c, millisecondsUntil(c.deadline, now));
    if (l.reading.contains(unread.program.program.stamp)) {
        c.stage = Stage::parked;
        return;
    }
    c.stage = Stage::unread;
    l.toRead.join(c.uid, c.id);
}

// A read of `program` has returned: the connections that waited for it are
// checked again, and find its hash or read it themselves.
void readReturned(const platform::codesign::FileStamp& program) {
    auto& l = listener();
    l.reading.erase(program);
    for (auto& [id, c] : l.open)
        if (c->stage == Stage::parked && c->unread->program.program.stamp == program) {
            c->stage = Stage::queued;
            l.queued.join(c->uid, id);
        }
}

std::size_t countOf(const std::map<uid_t, std::size_t>& counts, uid_t uid) {
    auto it = counts.find(uid);
    return it == counts.end() ? 0 : it->second;
}

// A peer that closed its end before it was told it may speak wants nothing:
// no check is owed to it. (One that sent bytes early is checked, and refused.)
bool hungUp(int fd) {
    char first = 0;
    const ssize_t n = ::recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

std::uint64_t toRead(const Connection& c) {
    return static_cast<std::uint64_t>(c.unread->program.program.stamp.size);
}

void startCheck(Connection& c, Clock::time_point now) {
    auto& l = listener();
    // A check begun again after another's read keeps its first deadline.
    if (c.deadline == Clock::time_point{}) {
        c.deadline = now + std::chrono::milliseconds(checkDeadlineMs);
        arm(c, checkDeadlineMs);
    }
    const platform::peer::Recorded peer{c.pid, c.uid, c.handle};
    offTheLoop<Admission>(
        c, Stage::admitting, c.deadline,
        [requirement = l.requirement, peer] { return requirement->admit(peer); }, checked);
}

// A read begun has a check's whole time: one begun with what its wait left
// would often end unfinished, its slot and its core spent for nothing.
void startRead(Connection& c, Clock::time_point now) {
    auto& l = listener();
    const auto program = c.unread->program.program.stamp;
    c.deadline = now + std::chrono::milliseconds(checkDeadlineMs);
    c.readFrom = now;
    arm(c, checkDeadlineMs);
    l.budget.spend(c.uid, now, toRead(c));
    l.reading.insert(program);
    const auto counted = l.reads.start(c.uid, c.deadline);
    offTheLoop<std::variant<AdmittedPeer, Refused>>(
        c, Stage::reading, c.deadline,
        [requirement = l.requirement, unread = *c.unread, uid = c.uid, until = c.deadline] {
            return requirement->admitRead(unread, uid, until);
        },
        programRead,
        [counted, program] {
            listener().reads.returned(counted);
            readReturned(program);
        });
}

// Starts reads and checks while the bounds allow, users taking turns: reads
// first, two at a time in all and one per user, by the bytes each user will
// have had read in the last minute once its next is (hashing costs by the
// byte: a user whose programs are large waits for others' small ones, which
// are quick, and the application, read rarely and small, is not behind a turn
// of every other user's); then the checks of connections queued, which a read
// waited for holds no place of. When the bound in all is what holds them, the
// lines are looked at again as soon as a check or a read passes its deadline.
void startChecks() {
    auto& l = listener();
    const auto now = Clock::now(); // once: every bound below is judged at one moment
    while (auto id = l.toRead.take(
               [&](uid_t uid) { return l.reads.mayStart(uid, now) && l.checks.mayStart(uid, now); },
               [&](uid_t uid, Lines::Id next) { return l.budget.readBy(uid, now) + toRead(*find(next)); })) {
        auto& c = *find(*id);
        if (hungUp(c.fd)) {
            finish(c.id);
        } else if (l.budget.exhausted(c.uid, now)) {
            refused(c.pid, overBudget(c.uid, c.unread->program.program.path));
            finish(c.id);
        } else if (l.reading.contains(c.unread->program.program.stamp)) {
            c.stage = Stage::parked;
        } else {
            startRead(c, now);
        }
    }
    while (auto id = l.queued.take([&](uid_t uid) { return l.checks.mayStart(uid, now); })) {
        auto& c = *find(*id);
        if (hungUp(c.fd))
            finish(c.id);
        else
            startCheck(c, now);
    }
    if (l.queued.empty() && l.toRead.empty()) return;
    auto lapse = l.checks.nextLapse(now);
    if (auto read = l.reads.nextLapse(now); read && (!lapse || *read < *lapse)) lapse = read;
    if (!lapse) return;
    uv_update_time(l.loop);
    uv_timer_start(
        l.lapse.get(), [](uv_timer_t*) { startChecks(); }, millisecondsUntil(*lapse, now), 0);
}

// Displaced to let a connection of `uid` in.
void displace(std::uint64_t id, uid_t uid) {
    auto& l = listener();
    if (!l.episodes.displaced) {
        const auto* c = find(id);
        warnOnce(l.episodes.displaced, "every connection is taken; one of user " + std::to_string(c->uid) +
                                           " not yet served was closed to let user " + std::to_string(uid) +
                                           " in");
    }
    finish(id);
}

// A newcomer of `uid` closed for want of a seat. Said once an episode and
// formatted only then: a connection turned away costs no allocation.
void crowded(uid_t uid, Seat seat) {
    auto& flag = listener().episodes.crowded;
    if (flag) return;
    warnOnce(flag,
             seat == Seat::userFull
                 ? "too many connections from user " + std::to_string(uid) + "; a new one was closed"
                 : "every connection is taken; a new one of user " + std::to_string(uid) + " was closed");
}

// The connections held, oldest first, as the seats' rule sees them: one
// admitted and still silent past the application's time to speak ranks as
// its user will once it is closed so.
struct Held {
    std::vector<Holder> holders;
    std::vector<std::uint64_t> ids;
};

const Held& held(Clock::time_point now) {
    static Held all; // kept: the door is full whenever this is asked
    auto& l = listener();
    all.holders.clear();
    all.ids.clear();
    for (const auto& [id, c] : l.open) {
        const bool admitted = c->stage == Stage::waiting;
        const bool silent = admitted && now - c->admittedAt > std::chrono::milliseconds(silentGraceMs);
        all.holders.push_back({c->uid,
                               countOf(l.perUser, c->uid),
                               {silent ? Standing::lost : l.standings.of(c->uid), admitted || c->programRead},
                               c->stage == Stage::checking || c->stage == Stage::serving});
        all.ids.push_back(id);
    }
    return all;
}

// Where a connection of `uid` ranked `rank` may sit; the refusal said when nowhere.
std::optional<Placement> placeOf(uid_t uid, Rank rank, Clock::time_point now) {
    auto& l = listener();
    static const Held none;
    const auto& seats = l.open.size() >= maxOpenConnections ? held(now) : none;
    const auto place = seatFor(uid, countOf(l.perUser, uid), rank, seats.holders);
    if (place.seat == Seat::take) return place;
    if (place.seat == Seat::displace) return Placement{Seat::displace, seats.ids[place.victim]};
    crowded(uid, place.seat);
    return std::nullopt;
}

// A peer refused before for what it is now, by what the kernel keeps of it:
// the process, while it runs; the program it runs, by file and name; or of a
// user that has had its full checks of the minute, running a program not read
// yet. No check, no thread, nothing read from its files. `program`: what it
// runs, when that was looked at.
bool turnedAway(uid_t uid, pid_t pid, std::optional<platform::codesign::ProgramId>& program) {
    auto& l = listener();
    const auto now = Clock::now();
    const std::string* kept = l.verdicts.ofProcess(uid, pid);
    if (!kept) {
        program = platform::codesign::runningProgram(pid);
        if (program) kept = l.verdicts.ofProgram(uid, *program, now);
    }
    if (kept) {
        refused(pid, *kept, " again");
        return true;
    }
    if (!l.budget.exhausted(uid, now) || (program && l.requirement->knows(program->stamp))) return false;
    if (!l.episodes.refused)
        refused(pid, overBudget(uid, program ? program->path : "its program"), " at the door");
    return true;
}

void admit(int fd) {
    auto& l = listener();
    ucred peer{};
    socklen_t length = sizeof peer;
    // Most of a churn has hung up by now: one system call turns it away.
    if (hungUp(fd) || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        ::close(fd);
        return;
    }
    // Whether it could have a seat at all, before anything of its program is
    // looked at: a crowd turned away costs no more than its credentials.
    const auto now = Clock::now();
    const auto standing = l.standings.of(peer.uid);
    std::optional<platform::codesign::ProgramId> program;
    if (!placeOf(peer.uid, {standing, true}, now) || turnedAway(peer.uid, peer.pid, program)) {
        ::close(fd);
        return;
    }
    const bool read = program && l.requirement->knows(program->stamp);
    auto place = placeOf(peer.uid, {standing, read}, now);
    if (!place) {
        ::close(fd);
        return;
    }
    if (place->seat == Seat::displace) displace(place->victim, peer.uid);
    auto c = std::make_unique<Connection>();
    c->id = ++l.lastId;
    c->fd = fd;
    c->pid = peer.pid;
    c->uid = peer.uid;
    c->programRead = read;
    c->handle = platform::peer::peerHandle(fd, peer.pid);
    if (uv_poll_init(l.loop, c->poll.get(), fd) != 0 || uv_timer_init(l.loop, c->timer.get()) != 0) {
        ::close(fd);
        return;
    }
    c->poll.markInitialised();
    c->timer.markInitialised();
    c->poll.get()->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(c->id));
    c->timer.get()->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(c->id));
    // Waiting for its check is bounded as waiting for its request is.
    arm(*c, readTimeoutMs);
    count(l.perUser, peer.uid, true);
    l.queued.join(peer.uid, c->id);
    l.open.emplace(c->id, std::move(c));
    startChecks();
}

// A bounded batch a turn of the loop, never until the queue is empty: under
// churn it never is, and the tick, the checks' results and the signals wait
// for the loop's next turn. The socket stays readable, so the loop comes back.
void incoming(uv_poll_t*, int status, int) {
    if (status < 0) return;
    for (std::size_t taken = 0; taken < acceptsPerTurn; ++taken) {
        int fd = ::accept4(listener().fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        admit(fd);
    }
}

} // namespace

} // namespace Message

void startXPCListener(uv_loop_t* loop) {
    auto& l = Message::listener();
    l.loop = loop;
    l.offLoop = std::make_unique<Message::OffLoop>(loop);
    if (uv_timer_init(loop, l.lapse.get()) != 0) return;
    l.lapse.markInitialised();
    uv_unref(reinterpret_cast<uv_handle_t*>(l.lapse.get()));
    auto socket = Message::openListeningSocket(TovrinServiceProtocol::socketPath());
    if (auto* problem = std::get_if<std::string>(&socket)) {
        log("\u26A0\uFE0F message service: not listening, " + *problem);
        return;
    }
    l.fd = std::get<int>(socket);
    if (uv_poll_init(loop, l.poll.get(), l.fd) != 0) return;
    l.poll.markInitialised();
    uv_poll_start(l.poll.get(), UV_READABLE, Message::incoming);
    log("XPC listening on " + std::string(TovrinServiceProtocol::tovrinMachServiceName));
}
