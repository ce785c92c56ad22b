#include "Listener.hpp"

#include "CheckCounts.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Startup/UvHandle.hpp"
#include "ListeningSocket.hpp"
#include "OffLoop.hpp"
#include "PeerRequirement.hpp"
#include "Seats.hpp"
#include "ServiceMethods.hpp"
#include "Shared/XPC/WireCodec.hpp"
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
#include <sys/socket.h>
#include <unistd.h>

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

// A connection goes through these in order; the checks run off the loop, as
// many at a time as the bounds allow, the others queued in order of arrival.
enum class Stage { queued, admitting, waiting, checking, serving };

struct Connection {
    std::uint64_t id = 0;
    int fd = -1;
    pid_t pid = 0;
    uid_t uid = 0;
    std::shared_ptr<const platform::peer::PidFd> handle; // the process that connected, where the kernel says
    Stage stage = Stage::queued;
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
    // Wakes the queue when checks pass their deadline and make room in all.
    UvHandle<uv_timer_t> lapse;
    Verdicts verdicts;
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

// What a refusal judged for good is kept, so that the same program or process
// is turned away at the door next time.
void keep(const Connection& c, const Refused& refusal) {
    auto& l = listener();
    if (refusal.program) l.verdicts.keepProgram(c.uid, *refusal.program, refusal.reason, Clock::now());
    if (refusal.process) l.verdicts.keepProcess(c.uid, c.pid, c.handle, refusal.reason);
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
// until its thread returns, whatever becomes of the connection.
template <typename Outcome>
void offTheLoop(Connection& c, Stage stage, std::function<Outcome()> check,
                void (*then)(Connection&, const Outcome&)) {
    auto& l = listener();
    const auto id = c.id;
    c.stage = stage;
    arm(c, checkDeadlineMs);
    const auto counted = l.checks.start(c.uid, Clock::now() + std::chrono::milliseconds(checkDeadlineMs));
    bool started = l.offLoop->run([id, counted, check = std::move(check), then]() -> OffLoop::Then {
        return [id, counted, outcome = check(), then] {
            listener().checks.returned(counted);
            if (auto* connection = find(id)) {
                uv_timer_stop(connection->timer.get());
                then(*connection, outcome);
            }
            startChecks(); // its thread is free again
        };
    });
    if (started) return;
    l.checks.returned(counted);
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
            uv_timer_stop(c->timer.get());
            // The request counts only while its sender is still the process admitted.
            const auto peer = c->peer;
            offTheLoop<std::pair<std::optional<Refused>, nlohmann::json>>(
                *c, Stage::checking,
                [peer, body = std::move(frame->object)] {
                    return std::make_pair(PeerRequirement::stillAdmitted(peer), body);
                },
                rechecked);
            return;
        }
    }
}

// The peer speaks only once told it may: bytes already waiting were written
// before the check's end, perhaps by a program the process ran before an exec.
void admitted(Connection& c, const std::variant<AdmittedPeer, Refused>& outcome) {
    if (auto* refusal = std::get_if<Refused>(&outcome)) {
        keep(c, *refusal);
        refused(c.pid, refusal->reason);
        finish(c.id);
        return;
    }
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
    c.peer = std::get<AdmittedPeer>(outcome);
    c.stage = Stage::waiting;
    uv_poll_start(c.poll.get(), UV_READABLE, readable);
    arm(c, readTimeoutMs);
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

// Starts the checks of queued connections, oldest first, while the bounds
// allow: a user with many checks under way waits, others go ahead. When the
// bound in all is what holds them, they are looked at again as soon as a check
// passes its deadline.
void startChecks() {
    auto& l = listener();
    auto it = l.open.begin();
    for (; it != l.open.end() && l.checks.roomInAll(Clock::now());) {
        auto& c = *it->second;
        ++it; // `c` may be finished below
        if (c.stage != Stage::queued || !l.checks.mayStart(c.uid, Clock::now())) continue;
        if (hungUp(c.fd)) {
            finish(c.id);
            continue;
        }
        const auto id = c.id;
        const platform::peer::Recorded peer{c.pid, c.uid, c.handle};
        offTheLoop<std::variant<AdmittedPeer, Refused>>(
            c, Stage::admitting, [requirement = l.requirement, peer] { return requirement->admit(peer); },
            admitted);
        it = l.open.upper_bound(id); // a check that could not start finished it, and others may have gone
    }
    if (it == l.open.end()) return;
    if (auto lapse = l.checks.nextLapse(Clock::now())) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*lapse - Clock::now()).count();
        uv_timer_start(
            l.lapse.get(), [](uv_timer_t*) { startChecks(); }, static_cast<uint64_t>(wait), 0);
    }
}

bool unserved(const Connection& c) {
    return c.stage == Stage::queued || c.stage == Stage::admitting || c.stage == Stage::waiting;
}

// Closes the oldest unserved connection of a user holding `most`, for a
// newcomer of `uid`; false when that user's are all being served.
bool makeRoom(uid_t uid, std::size_t most) {
    auto& l = listener();
    for (auto& [id, c] : l.open) {
        if (!unserved(*c) || countOf(l.perUser, c->uid) != most) continue;
        if (!l.episodes.displaced)
            warnOnce(l.episodes.displaced, "every connection is taken; the oldest unserved one of user " +
                                               std::to_string(c->uid) + " was closed to let user " +
                                               std::to_string(uid) + " in");
        finish(id);
        return true;
    }
    return false;
}

std::size_t mostHeld() {
    std::size_t most = 0;
    for (const auto& [uid, n] : listener().perUser)
        most = std::max(most, n);
    return most;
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

// Whether a connection of `uid` may have a seat; nothing when it may not, and
// the refusal said.
std::optional<Seat> seatOf(uid_t uid) {
    auto& l = listener();
    const bool full = l.open.size() >= maxOpenConnections;
    const auto seat = seatFor(l.open.size(), countOf(l.perUser, uid), full ? mostHeld() : 0);
    if (seat == Seat::take || seat == Seat::displace) return seat;
    crowded(uid, seat);
    return std::nullopt;
}

// Whether the connection gets its seat, making room for it when the rule says so.
bool seated(uid_t uid, Seat seat) {
    if (seat == Seat::take || makeRoom(uid, mostHeld())) return true;
    crowded(uid, Seat::allTaken);
    return false;
}

// A peer refused before for what it is now, by what the kernel keeps of it:
// the process, while it runs; the program it runs, by file and name. No
// check, no thread, nothing read from its files.
bool refusedBefore(pid_t pid) {
    auto& l = listener();
    const std::string* kept = l.verdicts.ofProcess(pid);
    if (!kept)
        if (auto program = platform::codesign::runningProgram(pid))
            kept = l.verdicts.ofProgram(*program, Clock::now());
    if (kept) refused(pid, *kept, " again");
    return kept;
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
    auto seat = seatOf(peer.uid);
    if (!seat || refusedBefore(peer.pid) || !seated(peer.uid, *seat)) {
        ::close(fd);
        return;
    }
    auto c = std::make_unique<Connection>();
    c->id = ++l.lastId;
    c->fd = fd;
    c->pid = peer.pid;
    c->uid = peer.uid;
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
