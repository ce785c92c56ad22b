#include "ServiceClient.hpp"

#include "Platform/AtomicFile.hpp"
#include "Platform/SysRoot.hpp"
#include "WireCodec.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace wire = TovrinServiceProtocol::wire;
using TovrinServiceProtocol::Method;
using TovrinServiceProtocol::Reply;

namespace ServiceClient {

namespace {

using Clock = std::chrono::steady_clock;

// Larger than the service ever writes; a bigger file is not read into memory.
constexpr std::size_t settingsFileCap = 64 * 1024;

class Socket {
  public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Waits for `events` until the deadline; false when it passed first.
bool await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true; // the read or write that follows tells what is wrong
    }
}

// Connects, then makes the socket non-blocking. While the service's queue of
// connections not yet accepted is full (others connecting faster than it
// accepts), a non-blocking connect fails at once; a blocking one waits for
// room, here until the deadline. nullopt once connected, else what to say.
std::optional<std::string_view> connectTo(int fd, const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return notReachable;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return stoppedResponding;
        const timeval wait{static_cast<time_t>(left / 1'000'000), static_cast<suseconds_t>(left % 1'000'000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0) return notReachable;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        if (errno == EINTR) continue; // a Unix socket's connect is not under way after a signal
        if (errno == EAGAIN) return stoppedResponding;
        return notReachable;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return notReachable;
    return std::nullopt;
}

// The next frame's body, or the text of why there is none.
std::variant<nlohmann::json, std::string> receive(int fd, std::string& buffer, Clock::time_point deadline) {
    for (;;) {
        auto decoded = wire::decode(buffer);
        if (auto* frame = std::get_if<wire::Frame>(&decoded)) {
            buffer.erase(0, frame->consumed);
            return std::move(frame->object);
        }
        if (std::holds_alternative<wire::DecodeError>(decoded))
            return std::string(notReachable); // not the protocol
        if (!await(fd, POLLIN, deadline)) return std::string(stoppedResponding);
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return std::string(notReachable); // closed on us: a service that did not take this client
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> sendAll(int fd, const std::string& frame, Clock::time_point deadline) {
    for (std::size_t sent = 0; sent < frame.size();) {
        ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!await(fd, POLLOUT, deadline)) return std::string(stoppedResponding);
            continue;
        }
        return std::string(notReachable);
    }
    return std::nullopt;
}

// The service speaks first: the request goes out only once it has admitted us.
std::variant<Reply, std::string> exchange(int fd, const std::string& frame, Clock::time_point deadline) {
    std::string buffer;
    auto admission = receive(fd, buffer, deadline);
    if (auto* text = std::get_if<std::string>(&admission)) return *text;
    if (!wire::isAdmission(std::get<nlohmann::json>(admission))) return std::string(notReachable);
    if (auto failure = sendAll(fd, frame, deadline)) return *failure;
    auto body = receive(fd, buffer, deadline);
    if (auto* text = std::get_if<std::string>(&body)) return *text;
    auto reply = wire::parseReply(std::get<nlohmann::json>(body));
    if (!reply) return std::string(notReachable); // not the protocol
    return *reply;
}

std::optional<std::string> perform(Method method, std::string_view defaultRefusal, Seconds timeout) {
    auto outcome = call(method, nullptr, timeout);
    if (auto* text = std::get_if<std::string>(&outcome)) return *text;
    return textFor(std::get<Reply>(outcome), defaultRefusal);
}

// The object in the file, or an empty one when it is missing, not a small
// regular file, or not a JSON object. Opened without blocking: a pipe in its
// place must not hang the application.
nlohmann::json storedSettings(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nlohmann::json::object();
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= settingsFileCap) {
        text.resize(static_cast<std::size_t>(st.st_size));
        ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    auto object = nlohmann::json::parse(text, nullptr, false);
    return object.is_object() ? object : nlohmann::json::object();
}

} // namespace

std::variant<Reply, std::string> call(Method method, const nlohmann::json& settings, Seconds timeout) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    auto frame = wire::encode(wire::requestBody(method, settings));
    if (!frame) return std::string(couldNotEncode);
    Socket socket;
    if (socket.get() < 0) return std::string(notReachable);
    if (auto failure = connectTo(socket.get(), TovrinServiceProtocol::socketPath(), deadline))
        return std::string(*failure);
    return exchange(socket.get(), *frame, deadline);
}

std::optional<std::string> textFor(const Reply& reply, std::string_view defaultRefusal) {
    if (reply.ok) return std::nullopt;
    if (reply.message && !reply.message->empty()) return *reply.message;
    return std::string(defaultRefusal);
}

bool writeSettingsFile(const nlohmann::json& payload, std::string_view configFile) {
    auto path = platform::systemPath(configFile);
    auto merged = storedSettings(path);
    for (const auto& [key, value] : payload.items())
        merged[key] = value;
    return platform::writeFileAtomically(path, merged.dump());
}

std::optional<std::string> apply(const nlohmann::json& payload, std::string_view configFile,
                                 Seconds timeout) {
    if (!payload.is_object()) return std::string(couldNotEncode);
    try {
        (void)payload.dump(); // text that is not UTF-8 cannot travel as JSON
    } catch (const nlohmann::json::exception&) {
        return std::string(couldNotEncode);
    }
    auto outcome = call(Method::applySettings, payload, timeout);
    std::optional<std::string> failure;
    if (auto* text = std::get_if<std::string>(&outcome))
        failure = *text;
    else
        failure = textFor(std::get<Reply>(outcome), refusedChange);
    if (!failure || *failure == couldNotEncode) return failure;
    if (writeSettingsFile(payload, configFile)) return std::nullopt;
    return failure;
}

std::optional<std::string> restartService(Seconds timeout) {
    return perform(Method::restart, didNotRestart, timeout);
}

std::optional<std::string> releaseCharge(Seconds timeout) {
    return perform(Method::releaseCharge, notReachable, timeout);
}

std::optional<std::string> purgeAllData(Seconds timeout) {
    return perform(Method::purgeAllData, couldNotRemoveData, timeout);
}

} // namespace ServiceClient
