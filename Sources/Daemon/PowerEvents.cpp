/*
 * Subscribes to power and system events over a macsim connection and feeds them to the daemon:
 * power changes run `evaluate`, and sleep and wake messages go to `systemPowerCallback`. One
 * process-wide `Subscription` holds the connection and the libuv poll that watches its descriptor.
 * `start` must succeed before events flow and before `allowPowerChange` can acknowledge one.
 */
#include "PowerEvents.hpp"

#include "Constants.hpp"
#include "Globals.hpp"
#include "Platform/MacSimClient.hpp"
#include "Seams.hpp"
#include "UvHandle.hpp"

#include <limits>
#include <optional>

namespace {

using platform::macsim::Json;

struct Subscription {
    std::optional<platform::macsim::Connection> connection;
    UvHandle<uv_poll_t> poll;
};

// Made on first call; `onReadable` reaches the connection through it, not through the poll handle.
Subscription& subscription() {
    static Subscription instance;
    return instance;
}

// Maps the event's type to its IOKit message constant; an unknown type gives nothing and the event
// is dropped.
std::optional<uint32_t> messageType(const Json& event) {
    auto type = event.value("type", std::string());
    if (type == "canSleep") return constants::kIOMessageCanSystemSleep;
    if (type == "willSleep") return constants::kIOMessageSystemWillSleep;
    if (type == "poweredOn") return constants::kIOMessageSystemHasPoweredOn;
    return std::nullopt;
}

// Gives the integer field as T only when it fits: an unsigned value above T's maximum or a signed
// one below T's minimum gives nothing, so -1 read as `uint32_t` gives nothing.
template <typename T> std::optional<T> number(const Json& event, const char* key) {
    auto it = event.find(key);
    if (it == event.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        auto value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(value);
    }
    auto value = it->get<int64_t>();
    if (value < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::nullopt;
    return static_cast<T>(value);
}

void deliver(const Json& event) {
    if (!event.is_object()) return;
    auto name = event.value("event", std::string());
    if (name == "power.changed") {
        evaluate();
    } else if (name == "system") {
        auto type = messageType(event);
        auto id = number<long long>(event, "message");
        // A system event with no readable id still reaches the callback, with id 0.
        if (type) systemPowerCallback(*type, id.value_or(0), number<uint32_t>(event, "capabilities"));
    }
}

void onReadable(uv_poll_t*, int status, int) {
    auto& sub = subscription();
    if (!sub.connection) return;
    // A poll error stops the watching; the connection itself stays open.
    if (status < 0) {
        sub.poll.close();
        return;
    }
    for (const auto& event : sub.connection->takeEvents())
        deliver(event);
    // The Mac went away: its notifications end with it; the heartbeat goes on.
    if (sub.connection->closed()) sub.poll.close();
}

} // namespace

namespace PowerEvents {

bool start(uv_loop_t* loop) {
    auto& sub = subscription();
    sub.connection = platform::macsim::Connection::open();
    if (!sub.connection) return false;
    auto reply = sub.connection->request({{"op", "subscribe"}, {"topics", {"power", "system"}}});
    if (!platform::macsim::ok(reply)) {
        sub.connection.reset();
        return false;
    }
    if (uv_poll_init(loop, sub.poll.get(), sub.connection->fd()) != 0) return false;
    sub.poll.markInitialised();
    gRootPort = 1; // registered for sleep and wake
    // Events that came with the reply are waiting in the connection already.
    for (const auto& event : sub.connection->takeEvents())
        deliver(event);
    // Watching begins only after the queued events are delivered, so they run before anything read
    // later.
    return uv_poll_start(sub.poll.get(), UV_READABLE, onReadable) == 0;
}

bool allowPowerChange(long long messageId) {
    auto& sub = subscription();
    // False when `start` never opened a connection or the send fails.
    return sub.connection && sub.connection->send({{"op", "power.ack"}, {"message", messageId}});
}

} // namespace PowerEvents
