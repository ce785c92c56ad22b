#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The socket of the simulated Mac: line-delimited JSON, one request per line
// answered by one reply line, and event lines on a subscribed connection.
// Every facility of the platform layer that stands in for the Mac's hardware
// or OS services speaks through here. No simulated Mac running means the
// facility is absent.
namespace platform::macsim {

using Json = nlohmann::json;

std::string socketPath();

class Connection {
  public:
    // Nothing when no simulated Mac listens.
    static std::optional<Connection> open();

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Sends one request and waits for its reply line. Event lines that arrive
    // meanwhile are kept for `takeEvents`. Nothing on a broken connection or
    // when no reply came in time.
    std::optional<Json> request(const Json& message,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Sends one line without waiting for an answer (acknowledgements).
    bool send(const Json& message);
    // Sends a fixed-size binary request and reads its fixed-size reply (the
    // controller's struct calls, Protocol.md). False when the connection broke
    // (`closed`) or no whole reply came in time; after a time-out a late reply
    // may still come, so the connection is not used again.
    bool exchange(std::span<const uint8_t> request, std::span<uint8_t> reply,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads what the socket holds without blocking and returns the complete
    // event lines received so far. `closed` turns true when the peer went away.
    std::vector<Json> takeEvents();

    int fd() const { return fd_; }
    bool closed() const { return closed_; }

  private:
    explicit Connection(int fd) : fd_(fd) {}
    bool readAvailable(bool block, std::chrono::milliseconds timeout);
    std::optional<Json> nextLine();

    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
    std::vector<Json> events_;
    // Replies still owed to requests that gave up waiting; they are skipped
    // when they come, so that no later request takes one for its own.
    std::size_t lateReplies_ = 0;
};

// A process-wide connection for request/reply traffic, reopened once when the
// simulated Mac went away and came back. Nothing when it is absent.
std::optional<Json> call(const Json& message);
// Counts the times `call` opened its connection: a change means the simulated
// Mac went away and came back, and what was opened through the old connection
// (a controller user client) closed with it.
std::uint64_t session();

// True when the reply says the request was done.
bool ok(const std::optional<Json>& reply);

// A text field of a message; empty when it is missing or not text, so that a
// malformed line never throws.
std::string text(const Json& message, const char* key);

} // namespace platform::macsim
