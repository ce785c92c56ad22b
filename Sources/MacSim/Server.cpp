/*
 * Runs the simulated Mac's control socket. listen() must succeed before run(): it refuses when
 * another server answers on the path, binds a Unix socket, and routes SIGINT, SIGTERM and SIGHUP
 * into a signalfd. run() then polls the listener, the signalfd and every client on each pass.
 * Bytes are split into newline-delimited JSON requests, or into fixed-size records once a client
 * switches to binary, and answered through reply(), which queues output and flushes what the
 * socket takes. After each poll, tick() advances launch jobs, prompts, the machine and the sleep
 * sequence. Clients marked closing are erased only after the pass.
 */
#include "Server.hpp"

#include "Constants.hpp"
#include "Platform/AtomicFile.hpp"
#include "Platform/Directories.hpp"
#include "Platform/SMCChannel.hpp"
#include "ProcessHandle.hpp"
#include "Requests.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace macsim {

namespace {

// launchd.json sits in the state file's directory. An empty state path gives an empty path rather
// than a file in the directory of an empty path.
std::string launchStatePath(const std::string& statePath) {
    return statePath.empty() ? std::string() : platform::directoryOf(statePath) + "/launchd.json";
}

} // namespace

// statePath_ is declared before launch_, so it has already been moved in when launchStatePath
// reads it. The parameter itself would be empty by then. The callback gives launch_ the simulated
// uptime, not real time.
Server::Server(Machine& machine, std::string socketPath, std::string statePath)
    : machine_(machine), socketPath_(std::move(socketPath)), statePath_(std::move(statePath)),
      launch_(launchStatePath(statePath_), [&machine] { return machine.clock().uptime().count(); }) {}

Server::~Server() {
    // Processes paused for the sleep are continued before their pidfds close, so shutting down
    // does not leave them stopped.
    for (int process : stopped_) {
        process::signal(process, SIGCONT);
        ::close(process);
    }
    for (auto& [id, c] : clients_) {
        ::close(c.fd);
        if (c.process >= 0) ::close(c.process);
    }
    // The socket file is unlinked only when a listening descriptor was opened. A server that found
    // another live listener leaves that listener's file alone.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    if (signalFd_ >= 0) ::close(signalFd_);
}

std::optional<std::string> Server::listen() {
    sockaddr_un addr{};
    // sun_path must also hold the terminating NUL, so a path exactly sizeof(sun_path) long is
    // refused.
    if (socketPath_.size() >= sizeof(addr.sun_path)) return "socket path too long: " + socketPath_;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    platform::makeDirectories(platform::directoryOf(socketPath_));

    // A connect that succeeds means another server answers. A refused one means the file is stale,
    // and it is unlinked so that bind does not fail with EADDRINUSE.
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe >= 0) {
        bool live = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(probe);
        if (live) return "another simulated Mac already listens on " + socketPath_;
    }
    ::unlink(socketPath_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return std::string("socket: ") + std::strerror(errno);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0)
        return "cannot listen on " + socketPath_ + ": " + std::strerror(errno);
    // Every local user may connect: what needs root is refused per request.
    ::chmod(socketPath_.c_str(), 0666);

    // The stop signals are blocked and read from signalFd_ instead, so they reach run() as a poll
    // event and end the loop in order rather than interrupting it.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGHUP);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    signalFd_ = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    // Writes to a vanished peer then fail with EPIPE instead of killing the server.
    std::signal(SIGPIPE, SIG_IGN);

    if (!statePath_.empty()) {
        platform::makeDirectories(platform::directoryOf(statePath_));
        // Recording the starting state lets persist() skip writing until something has changed.
        savedState_ = machine_.save().dump();
    }
    return std::nullopt;
}

int Server::run() {
    bool stop = false;
    // On the way down the daemons are stopped first, while the Mac still
    // answers them, so that they can hand back what they hold.
    std::optional<RealTime> daemonsGone;
    for (;;) {
        // On the first pass after a signal, daemons are told to terminate and get daemonStopWait.
        // The loop keeps serving until none runs or that time passes, and then killAll() ends the
        // rest.
        if (stop && !daemonsGone) {
            launch_.terminateAll();
            daemonsGone = std::chrono::steady_clock::now() + limits::daemonStopWait;
        }
        if (daemonsGone && (!launch_.anyRunning() || std::chrono::steady_clock::now() > *daemonsGone)) break;
        // The poll set is rebuilt on every pass: index 0 is the listener, 1 is the signalfd, and
        // client i sits at i + 2. POLLOUT is asked for only while output is pending, because a
        // writable socket would otherwise wake poll at once on every pass.
        std::vector<pollfd> fds;
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({signalFd_, POLLIN, 0});
        std::vector<int> ids;
        for (auto& [id, c] : clients_) {
            short events = POLLIN;
            if (!c.out.empty()) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
            ids.push_back(id);
        }
        // The loopPeriod timeout keeps tick() running when there is no traffic. Any error other
        // than EINTR returns 1 without killing daemons or persisting.
        int ready = ::poll(fds.data(), fds.size(), static_cast<int>(limits::loopPeriod.count()));
        if (ready < 0 && errno != EINTR) return 1;
        if (ready > 0) {
            if (fds[1].revents & POLLIN) {
                signalfd_siginfo info{};
                if (::read(signalFd_, &info, sizeof info) > 0) stop = true;
            }
            if (fds[0].revents & POLLIN) accept();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                // Each client is looked up again by id. Clients accepted during this pass have no
                // entry in ids and are polled on the next pass.
                auto it = clients_.find(ids[i]);
                if (it == clients_.end()) continue;
                short revents = fds[i + 2].revents;
                // Hang-ups and errors go to readFrom, where recv returns 0 or fails and the client
                // is marked closing.
                if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(it->second);
                if (!it->second.closing && (revents & POLLOUT)) writeTo(it->second);
            }
        }
        tick();
        for (auto it = clients_.begin(); it != clients_.end();) {
            if (it->second.closing) {
                // The client is moved out before the erase, so drop() can close its descriptors
                // and clear its traces after it has left the map.
                Client gone = std::move(it->second);
                it = clients_.erase(it);
                drop(gone);
            } else {
                ++it;
            }
        }
    }
    launch_.killAll();
    // The forced write ignores persistEvery, so the final state is saved.
    persist(true);
    return 0;
}

void Server::accept() {
    // Drains every pending connection on the non-blocking listener and stops at EAGAIN or any
    // error. Beyond maxClients, a connection is accepted and closed at once so that it does not
    // stay queued.
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        if (clients_.size() >= static_cast<std::size_t>(limits::maxClients)) {
            ::close(fd);
            continue;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
        Client c;
        c.fd = fd;
        // Ids start at 1 and only grow, so within a run no client ever has id 0 or a reused id.
        c.id = nextClientId_++;
        c.pid = cred.pid;
        // The pidfd is held for the whole connection, so later signals reach the process that
        // connected even if its pid is reused.
        c.process = process::handleOfPeer(fd, cred.pid);
        // Credentials that could not be read count as nobody's.
        const bool known = len == sizeof cred;
        c.uid = known ? cred.uid : static_cast<uid_t>(-1);
        c.root = known && cred.uid == 0;
        clients_.emplace(c.id, std::move(c));
    }
}

void Server::readFrom(Client& c) {
    char chunk[8192];
    for (;;) {
        // Reads until EAGAIN. After each chunk every complete request is handled. Once a request
        // switches the client to binary, the bytes left in the same buffer are decoded as records.
        ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) { // gone, maybe in the middle of a request: nothing of it is done
            c.closing = true;
            return;
        }
        c.in.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while (!c.closing) {
            if (c.binary) {
                if (c.in.size() < platform::smc::channel::requestSize) break;
                handleBinaryCall(c);
            } else if ((end = c.in.find('\n')) != std::string::npos) {
                std::string line = c.in.substr(0, end);
                c.in.erase(0, end + 1);
                // Empty lines are skipped without a reply.
                if (!line.empty()) handleLine(c, line);
            } else {
                break;
            }
        }
        // The limit applies only to what is left after complete requests were taken, that is, an
        // unterminated line or a partial record. The error is flushed now, because the client is
        // erased after this poll pass.
        if (c.in.size() > limits::maxRequestLine) {
            reply(c, failure("request line too long"));
            writeTo(c);
            c.closing = true;
            return;
        }
    }
}

void Server::writeTo(Client& c) {
    // A partial send erases only the bytes taken. On EAGAIN the rest waits for POLLOUT. A zero
    // send or any other error marks the client closing.
    while (!c.out.empty()) {
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            c.closing = true;
            return;
        }
        c.out.erase(0, static_cast<std::size_t>(n));
    }
}

void Server::reply(Client& c, const Json& message) {
    // Compact dump on one line, with newline as the delimiter. Invalid UTF-8 in strings is
    // replaced instead of throwing.
    c.out += message.dump(-1, ' ', false, Json::error_handler_t::replace);
    c.out += '\n';
    // A client that does not read its replies is closed once its pending output passes
    // maxPendingOutput, rather than buffering without bound.
    if (c.out.size() > limits::maxPendingOutput)
        c.closing = true;
    else
        writeTo(c);
}

void Server::broadcast(const std::string& topic, const Json& event) {
    for (auto& [id, c] : clients_)
        if (!c.closing && c.topics.count(topic)) reply(c, event);
}

void Server::drop(Client& c) {
    ::close(c.fd);
    if (c.process >= 0) ::close(c.process);
    // Removing the id from waitingFor_ lets a pending sleep phase advance without waiting for the
    // deadline.
    machine_.dropPeer(c.id);
    waitingFor_.erase(c.id);
    prompts_.forget(c.id);
}

void Server::handleBinaryCall(Client& c) {
    namespace channel = platform::smc::channel;
    // decodeCall reads exactly requestSize bytes; readFrom calls this only when that many are
    // buffered.
    const auto call = channel::decodeCall(std::span<const uint8_t, channel::requestSize>(
        reinterpret_cast<const uint8_t*>(c.in.data()), channel::requestSize));
    c.in.erase(0, channel::requestSize);
    const Peer peer{c.id, c.pid, c.root};
    // The withValue bit is stripped before dispatch. It asks for a follow-up read in the same
    // round trip, so such a call always yields two reply records.
    const uint32_t selector = call.selector & ~channel::withValue;
    channel::Reply reply;
    reply.status = controllerCall(machine_, call.connection, selector, call.input, reply.output, peer);
    auto bytes = channel::encode(reply);
    c.out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (call.selector & channel::withValue) {
        // The read follows only a key information that found its key; else it is not made.
        channel::Reply read{platform::kIOReturnError, {}};
        if (reply.status == platform::kIOReturnSuccess &&
            call.input[platform::smc::field::command] == platform::smc::keyInfo &&
            reply.output[platform::smc::field::result] == record::resultDone)
            read.status =
                controllerCall(machine_, call.connection, selector,
                               platform::smc::readAfterKeyInfo(call.input, reply.output), read.output, peer);
        bytes = channel::encode(read);
        c.out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Applies the same output cap as reply().
    if (c.out.size() > limits::maxPendingOutput)
        c.closing = true;
    else
        writeTo(c);
}

void Server::handleLine(Client& c, const std::string& line) {
    // With exceptions disabled, bad JSON yields a discarded value, which is not an object and so
    // is reported as malformed.
    auto request = Json::parse(line, nullptr, false);
    if (!request.is_object()) return reply(c, failure("malformed request: one JSON object per line"));
    auto op = textField(request, "op", 64);
    if (!op) return reply(c, failure("malformed request: no \"op\""));
    try {
        // acknowledge() never replies, whether or not the ack counts.
        if (*op == "power.ack") return acknowledge(c, request);
        if (*op == "smc.binary") {
            // The ok is queued before the switch, so it is the last JSON line the client receives.
            // Any bytes after this line are records.
            reply(c, {{"ok", true}});
            c.binary = true;
            return;
        }
        if (*op == "subscribe") {
            auto topics = request.find("topics");
            if (topics == request.end() || !topics->is_array())
                return reply(c, failure("missing or invalid \"topics\""));
            // Every topic is checked before any is inserted, so a list with one bad entry
            // subscribes to none.
            for (const auto& t : *topics) {
                if (!t.is_string() || (t != "power" && t != "system" && t != "prefs"))
                    return reply(c, failure("topics are \"power\", \"system\" and \"prefs\""));
            }
            for (const auto& t : *topics)
                c.topics.insert(t.get<std::string>());
            return reply(c, {{"ok", true}});
        }
        // Approving a daemon runs its program as root: an administrator's act, as in Login Items.
        if ((*op == "sleep" || *op == "wake" || *op == "launch.approve" || *op == "login.requireApproval") &&
            !c.root)
            return reply(c, failure(notRoot(*op)));
        // On success the reply comes later, from enterSleep(), together with the acks.
        if (*op == "sleep") return startSleep(c);
        if (op->starts_with("launch.") || op->starts_with("login.")) {
            auto answer = launchRequest(*op, request);
            return reply(c, answer ? *answer : failure("unknown op \"" + *op + "\""));
        }
        // Workspace and prompt ops are matched before wake and the machine's requests.
        if (workspaceRequest(c, *op, request)) return;
        if (*op == "wake") {
            bool dark = request.value("dark", false);
            if (auto error = wake(dark)) return reply(c, failure(*error));
            return reply(c, {{"ok", true}});
        }
        Peer peer{c.id, c.pid, c.root};
        auto answer = machineRequest(machine_, *op, request, peer);
        if (!answer) return reply(c, failure("unknown op \"" + *op + "\""));
        // The prefs event goes out only once the machine accepted the post.
        if (*op == "notify.post" && answer->value("ok", false))
            broadcast("prefs", {{"event", "notify"}, {"name", request.at("name")}});
        if (*op == "status") (*answer)["status"]["lastSleep"] = lastSleepJson();
        reply(c, *answer);
    } catch (const std::exception& e) {
        reply(c, failure(std::string("bad request: ") + e.what()));
    }
}

std::optional<Json> Server::launchRequest(const std::string& op, const Json& request) {
    if (op == "launch.approve") {
        auto label = textField(request, "label");
        return Json{{"ok", true}, {"approved", launch_.approve(label)}};
    }
    if (op == "launch.list") return Json{{"ok", true}, {"jobs", launch_.list()}};
    if (op == "login.status") {
        auto identifier = textField(request, "id");
        if (!identifier) return failure("missing or invalid \"id\"");
        return Json{{"ok", true}, {"status", name(launch_.loginItemStatus(*identifier))}};
    }
    if (op == "login.requireApproval") {
        launch_.requireLoginApproval(request.value("on", true));
        return Json{{"ok", true}};
    }
    // An unknown launch. op without these fields gets the missing-field error rather than unknown
    // op.
    auto bundle = textField(request, "bundle", 4096);
    auto plist = textField(request, "plist");
    if (!bundle || !plist) return failure("missing or invalid \"bundle\" or \"plist\"");
    auto outcome = [](const std::optional<LaunchError>& error) {
        if (!error) return Json{{"ok", true}};
        return Json{{"ok", false}, {"code", error->code}, {"error", error->description}};
    };
    if (op == "launch.register") return outcome(launch_.registerDaemon(*bundle, *plist));
    if (op == "launch.unregister") return outcome(launch_.unregisterDaemon(*bundle, *plist));
    if (op == "launch.status") return Json{{"ok", true}, {"status", name(launch_.status(*bundle, *plist))}};
    // Returning nullopt lets handleLine report the op as unknown.
    return std::nullopt;
}

// Delivers answers owed to another client, which is silently skipped when it has gone or is
// closing.
void Server::replyTo(int clientId, const Json& message) {
    auto it = clients_.find(clientId);
    if (it != clients_.end() && !it->second.closing) reply(it->second, message);
}

bool Server::workspaceRequest(Client& c, const std::string& op, const Json& request) {
    if (op == "admin.run") {
        if (auto refusal = prompts_.ask(c.id, c.pid, request)) reply(c, failure(*refusal));
        // No reply yet: the owed reply arrives through admin.answer or through prompts_.reap() in
        // tick().
        return true; // answered once a person has answered the prompt
    }
    if (op == "admin.answer") {
        // The password a person types: an administrator's act, as approving a daemon is.
        if (!c.root) {
            reply(c, failure("only the simulated Mac's administrator answers the prompt"));
            return true;
        }
        // A missing answer is passed on as an empty string.
        auto outcome = prompts_.answer(request.value("answer", std::string()));
        if (auto* refusal = std::get_if<std::string>(&outcome)) {
            reply(c, failure(*refusal));
            return true;
        }
        // The answering client gets its ok first, then the client that asked gets its owed reply.
        reply(c, {{"ok", true}});
        if (auto& owed = std::get<std::optional<AdminPrompts::Outcome>>(outcome))
            replyTo(owed->clientId, owed->reply);
        return true;
    }
    if (op == "admin.prompts") {
        reply(c, {{"ok", true}, {"prompts", prompts_.list()}});
        return true;
    }
    if (op == "workspace.open") {
        auto url = textField(request, "url", 4096);
        if (!url) {
            reply(c, failure("missing or invalid \"url\""));
            return true;
        }
        // Past maxOpenedPanes, further URLs are still answered with ok but are not recorded.
        if (openedPanes_.size() < limits::maxOpenedPanes) openedPanes_.push_back(*url);
        reply(c, {{"ok", true}});
        return true;
    }
    if (op == "workspace.opened") {
        reply(c, {{"ok", true}, {"urls", openedPanes_}});
        return true;
    }
    return false;
}

void Server::tick() {
    // Launch jobs, prompt timeouts and the machine advance first, so the sleep checks below see
    // the updated machine.
    launch_.tick();
    for (const auto& outcome : prompts_.reap())
        replyTo(outcome.clientId, outcome.reply);
    machine_.advance();
    if (phase_ == Phase::asleep) {
        // A scheduled wake, or the adapter coming or going, is a maintenance wake.
        if (machine_.dueWake() || machine_.adapterWakes()) wake(true);
    } else {
        // A maintenance wake that nobody turned into a full one ends in sleep again.
        const double darkFor = machine_.darkWakeSeconds();
        // For example, with darkWakeSeconds 30 and darkSince_ at 1000, the Mac starts sleeping at
        // wall 1030. Requester id 0 matches no client, so no one gets the final reply, and pid 0
        // excludes no process.
        if (phase_ == Phase::awake && darkFor > 0 && machine_.capabilities() == limits::capabilitiesDark &&
            machine_.clock().wallSeconds() - darkSince_ >= darkFor)
            beginSleep(0, 0);
        // Past wakes of an awake Mac are dropped; one that falls due while a
        // sleep is under way wakes the Mac as soon as it sleeps.
        if (phase_ == Phase::awake) machine_.dueWake();
        if (machine_.takePowerChanged()) broadcast("power", {{"event", "power.changed"}});
        // Here the phase is canSleep or willSleep, which advanceSleep moves on once the acks are
        // in or the deadline passes.
        if (phase_ != Phase::awake) advanceSleep();
    }
    persist(false);
}

void Server::persist(bool force) {
    if (statePath_.empty()) return;
    auto now = std::chrono::steady_clock::now();
    // Writes are throttled to one per persistEvery unless forced. savedState_ changes only after a
    // successful write, so a failed write is retried on a later tick.
    if (!force && now - lastPersist_ < limits::persistEvery) return;
    lastPersist_ = now;
    std::string state = machine_.save().dump();
    if (state == savedState_) return;
    if (platform::writeFileAtomically(statePath_, state)) savedState_ = state;
}

} // namespace macsim
