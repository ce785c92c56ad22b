#include "Listener.hpp"

#include "Daemon/LogFile.hpp"
#include "Daemon/UvHandle.hpp"
#include "PeerRequirement.hpp"
#include "Platform/Directories.hpp"
#include "ServiceMethods.hpp"
#include "Shared/XPC/WireCodec.hpp"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wire = TovrinServiceProtocol::wire;
using TovrinServiceProtocol::Method;

namespace Message {

namespace {

// One warning per kind of trouble until a request is served again.
struct Episodes {
    bool refused = false;
    bool badFrame = false;
    bool silent = false;
    bool crowded = false;
    void end() { *this = {}; }
};

void warnOnce(bool& flag, const std::string& message) {
    if (flag) return;
    flag = true;
    log("\u26A0\uFE0F message service: " + message);
}

struct Connection {
    int fd = -1;
    pid_t pid = 0;
    std::string buffer;
    UvHandle<uv_poll_t> poll;
    UvHandle<uv_timer_t> timeout;
};

struct Listener {
    uv_loop_t* loop = nullptr;
    int fd = -1;
    UvHandle<uv_poll_t> poll;
    // Taken from the service's own signature at the first connection, not at
    // start: hashing the program would hold up the service's first tick.
    std::optional<PeerRequirement> requirement;
    Episodes episodes;
    std::map<Connection*, std::unique_ptr<Connection>> open;
};

Listener& listener() {
    static Listener instance;
    return instance;
}

void finish(Connection* c) {
    auto& l = listener();
    auto it = l.open.find(c);
    if (it == l.open.end()) return;
    c->poll.close();
    c->timeout.close();
    ::close(c->fd);
    l.open.erase(it);
}

void answer(Connection* c, const Reply& reply) {
    if (auto frame = wire::encode(wire::replyBody(reply)))
        (void)::send(c->fd, frame->data(), frame->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    finish(c);
}

void serve(Connection* c, const nlohmann::json& body) {
    auto request = wire::parseRequest(body);
    if (!request) {
        warnOnce(listener().episodes.badFrame, "a request named no method of the service");
        finish(c);
        return;
    }
    listener().episodes.end();
    auto reply = [c](const Reply& r) { answer(c, r); };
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
    auto* c = static_cast<Connection*>(handle->data);
    if (status < 0) {
        finish(c);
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
            finish(c);
            return;
        }
        // Bytes written by any other process holding the connection (a child that
        // kept it across the parent's exec of the application) are not the client's.
        if (sender(message) != c->pid) {
            warnOnce(listener().episodes.refused, "refused bytes that the checked client did not send");
            finish(c);
            return;
        }
        c->buffer.append(chunk, static_cast<size_t>(n));
        auto decoded = wire::decode(c->buffer);
        if (auto* error = std::get_if<wire::DecodeError>(&decoded)) {
            warnOnce(listener().episodes.badFrame, std::string(wire::describe(*error)));
            finish(c);
            return;
        }
        if (auto* frame = std::get_if<wire::Frame>(&decoded)) {
            uv_poll_stop(c->poll.get());
            uv_timer_stop(c->timeout.get());
            serve(c, frame->object);
            return;
        }
    }
}

void admit(int fd) {
    auto& l = listener();
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        ::close(fd);
        return;
    }
    // Checked before a byte of the request is read.
    if (!l.requirement) l.requirement = PeerRequirement::fromOwnSignature();
    if (auto refusal = l.requirement->refuses(peer.pid)) {
        warnOnce(l.episodes.refused, *refusal);
        ::close(fd);
        return;
    }
    if (l.open.size() >= maxOpenConnections) {
        warnOnce(l.episodes.crowded, "too many connections at once; a new one was closed");
        ::close(fd);
        return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->pid = peer.pid;
    if (uv_poll_init(l.loop, c->poll.get(), fd) != 0 || uv_timer_init(l.loop, c->timeout.get()) != 0) {
        ::close(fd);
        return;
    }
    c->poll.markInitialised();
    c->timeout.markInitialised();
    c->poll.get()->data = c.get();
    c->timeout.get()->data = c.get();
    uv_poll_start(c->poll.get(), UV_READABLE, readable);
    uv_timer_start(
        c->timeout.get(),
        [](uv_timer_t* t) {
            warnOnce(listener().episodes.silent, "a client sent no request in time");
            finish(static_cast<Connection*>(t->data));
        },
        readTimeoutMs, 0);
    auto* raw = c.get();
    l.open.emplace(raw, std::move(c));
}

void incoming(uv_poll_t*, int status, int) {
    if (status < 0) return;
    for (;;) {
        int fd = ::accept4(listener().fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        admit(fd);
    }
}

// The run directory must be one only this user (root) can change: anyone else
// could put their own socket in the service's place.
bool safeDirectory(const std::string& directory) {
    platform::makeDirectories(directory);
    struct stat st {};
    return ::lstat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> openSocket(const std::string& path) {
    const std::string directory = platform::directoryOf(path);
    if (!safeDirectory(directory)) return directory + " may be changed by others";
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return path + " is in the way";
        ::unlink(path.c_str()); // left by an earlier run: one service per system
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return path + " is too long for a socket";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        // Any user's application may connect; the peer check decides who is served.
        ::chmod(path.c_str(), 0666) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return path + ": " + reason;
    }
    listener().fd = fd;
    return std::nullopt;
}

} // namespace

} // namespace Message

void startXPCListener(uv_loop_t* loop) {
    auto& l = Message::listener();
    l.loop = loop;
    if (auto problem = Message::openSocket(TovrinServiceProtocol::socketPath())) {
        log("\u26A0\uFE0F message service: not listening, " + *problem);
        return;
    }
    if (uv_poll_init(loop, l.poll.get(), l.fd) != 0) return;
    l.poll.markInitialised();
    uv_poll_start(l.poll.get(), UV_READABLE, Message::incoming);
    log("XPC listening on " + std::string(TovrinServiceProtocol::tovrinMachServiceName));
}
