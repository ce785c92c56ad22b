/*
 * Client for the simulated Mac's Unix socket, which carries one JSON value per line. A Connection
 * buffers what it reads, keeps lines with an "event" key for takeEvents, and gives request the
 * first other line as its reply. A request that times out adds to a count of replies still owed,
 * so that many later non-event lines are dropped instead of being taken as answers to newer
 * requests. call shares one connection under a lock, opening a new one when it is closed, and
 * session counts those openings. exchange reads raw bytes from the same buffer.
 */
#include "MacSimClient.hpp"

#include "SysRoot.hpp"
#include "WriteAll.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::macsim {

namespace {

// A peer that sends this many bytes without a newline is taken as broken and closed, which bounds
// the buffer.
constexpr size_t maxLine = 1 << 20; // a status with every key is a few KiB

bool isEvent(const Json& line) {
    return line.is_object() && line.contains("event");
}

} // namespace

std::string socketPath() {
    return systemPath("/var/run/macsim.sock");
}

std::optional<Connection> Connection::open() {
    std::string path = socketPath();
    sockaddr_un addr{};
    // sun_path has to hold the path and its terminating NUL, so a path as long as the field is
    // refused rather than cut short.
    if (path.size() >= sizeof(addr.sun_path)) return std::nullopt;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return Connection(fd);
}

Connection::Connection(Connection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), closed_(other.closed_), buffer_(std::move(other.buffer_)),
      events_(std::move(other.events_)), lateReplies_(other.lateReplies_) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The descriptor held until now is closed before the other's is taken, so it is not
        // leaked.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        closed_ = other.closed_;
        buffer_ = std::move(other.buffer_);
        events_ = std::move(other.events_);
        lateReplies_ = other.lateReplies_;
    }
    return *this;
}

Connection::~Connection() {
    if (fd_ >= 0) ::close(fd_);
}

bool Connection::send(const Json& message) {
    if (closed_ || fd_ < 0) return false;
    // A failed send marks the connection closed, which makes call open a new one.
    if (sendAll(fd_, message.dump() + "\n")) return true;
    closed_ = true;
    return false;
}

bool Connection::exchange(std::span<const uint8_t> request, std::span<uint8_t> reply,
                          std::chrono::milliseconds timeout) {
    if (closed_ || fd_ < 0) return false;
    if (!sendAll(fd_, {reinterpret_cast<const char*>(request.data()), request.size()})) {
        closed_ = true;
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each readAvailable appends at most 8192 bytes, so this loops until the reply's full length
    // is buffered or time runs out.
    while (buffer_.size() < reply.size() && !closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        readAvailable(true, left);
    }
    // A short reply gives false and leaves whatever did arrive in the buffer.
    if (buffer_.size() < reply.size()) return false;
    std::copy_n(buffer_.begin(), reply.size(), reply.begin());
    buffer_.erase(0, reply.size());
    return true;
}

bool Connection::readAvailable(bool block, std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, block ? static_cast<int>(timeout.count()) : 0);
    // An interrupted poll reports true, so callers loop and work out their remaining time again.
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char chunk[8192];
    // MSG_DONTWAIT keeps recv from blocking even after poll said readable; EAGAIN then counts as
    // still open.
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    // A return of 0 means the peer shut the connection.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    if (buffer_.size() > maxLine && buffer_.find('\n') == std::string::npos) closed_ = true;
    return !closed_;
}

std::optional<Json> Connection::nextLine() {
    auto end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return Json::parse(line, nullptr, false); // a bad line parses as discarded, never throws
}

std::optional<Json> Connection::request(const Json& message, std::chrono::milliseconds timeout) {
    if (!send(message)) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
        // Lines already buffered are handled before reading more, since one read can bring
        // several.
        while (auto line = nextLine()) {
            if (isEvent(*line))
                events_.push_back(std::move(*line));
            else if (lateReplies_ > 0)
                --lateReplies_;
            else
                return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // A false read while still open and before the deadline loops again; once closed, the
        // while condition ends the loop.
        if (!readAvailable(true, left) && !closed_ && std::chrono::steady_clock::now() >= deadline) break;
    }
    // Reached on timeout or close; the reply may still come, so it is counted as owed.
    ++lateReplies_;
    return std::nullopt;
}

std::vector<Json> Connection::takeEvents() {
    // Reads everything available without waiting before the lines are sorted.
    while (!closed_ && readAvailable(false, std::chrono::milliseconds(0))) {
    }
    while (auto line = nextLine()) {
        if (isEvent(*line))
            events_.push_back(std::move(*line));
        else if (lateReplies_ > 0)
            --lateReplies_;
    }
    return std::exchange(events_, {});
}

namespace {
std::atomic<std::uint64_t> sessions{0};
} // namespace

std::uint64_t session() {
    // Starts at 0 and rises by one for each connection call opens, so a changed value tells a
    // caller the connection was replaced.
    return sessions.load();
}

std::optional<Json> call(const Json& message) {
    static std::mutex lock;
    static std::optional<Connection> shared;
    std::lock_guard guard(lock);
    // Two attempts: when the shared connection is found closed after sending, a new one is opened
    // and the message is sent once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!shared || shared->closed()) {
            shared = Connection::open();
            if (shared) ++sessions;
        }
        if (!shared) return std::nullopt;
        if (auto reply = shared->request(message)) return reply;
        if (!shared->closed()) return std::nullopt; // alive but silent: do not send twice
        // Dropping it makes the second attempt open a fresh connection.
        shared.reset();
    }
    return std::nullopt;
}

bool ok(const std::optional<Json>& reply) {
    if (!reply || !reply->is_object()) return false;
    auto it = reply->find("ok");
    // Only a boolean true counts; "ok": 1 or "ok": "true" gives false.
    return it != reply->end() && it->is_boolean() && it->get<bool>();
}

std::string text(const Json& message, const char* key) {
    if (!message.is_object()) return {};
    auto it = message.find(key);
    // A non-object message, a missing key or a non-string value all give an empty string.
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace platform::macsim
