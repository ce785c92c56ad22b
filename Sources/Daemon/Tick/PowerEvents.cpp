/*
 * Subscribes to power-source changes and to system sleep and wake messages, and polls each
 * facility's descriptor on the libuv loop. A power-source change runs evaluate; system power
 * messages are drained and passed to systemPowerCallback. Any error or closed facility tears both
 * subscriptions down together and sets the lost flag. resubscribe then rebuilds them through start
 * until one attempt succeeds.
 */
#include "PowerEvents.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Sleep/SleepWake.hpp"
#include "Daemon/Startup/UvHandle.hpp"
#include "Globals.hpp"
#include "Platform/SystemPower.hpp"
#include "Tick.hpp"

#include <optional>

namespace {

using platform::power::PowerSourceWatch;
using platform::power::SystemPowerPort;

struct Notifications {
    std::optional<PowerSourceWatch> powerSources;
    UvHandle<uv_poll_t> powerSourcesPoll;
    std::optional<SystemPowerPort> rootPort;
    UvHandle<uv_poll_t> rootPortPoll;
    bool lost = false; // they ended with the Mac; said once, until they are back
};

Notifications& notifications() {
    static Notifications instance;
    return instance;
}

// Both end together when the Mac goes away; the heartbeat carries on and
// subscribes again.
void endBoth() {
    // The polls close before the facilities whose descriptors they watch are destroyed.
    auto& n = notifications();
    n.powerSourcesPoll.close();
    n.rootPortPoll.close();
    n.powerSources.reset();
    n.rootPort.reset();
    gRootPort = 0;
}

void lose() {
    auto& n = notifications();
    endBoth();
    if (!n.lost) log("⚠️ power and sleep notifications ended — subscribing again at every heartbeat");
    n.lost = true;
}

void deliverSystemPower() {
    auto& n = notifications();
    for (const auto& m : n.rootPort->take())
        systemPowerCallback(m.type, m.argument, m.capabilities);
    if (n.rootPort && n.rootPort->closed()) lose();
}

void onPowerSources(uv_poll_t*, int status, int) {
    auto& n = notifications();
    // changed is read first because lose resets powerSources; evaluate still runs after a loss
    // when the last reading showed a change.
    bool changed = status >= 0 && n.powerSources->changed();
    if (status < 0 || n.powerSources->closed()) lose();
    if (changed) evaluate();
}

void onSystemPower(uv_poll_t*, int status, int) {
    if (status < 0) {
        lose();
        return;
    }
    deliverSystemPower();
}

template <typename Facility>
bool watch(uv_loop_t* loop, std::optional<Facility>& facility, UvHandle<uv_poll_t>& poll,
           uv_poll_cb callback) {
    if (!facility) return false;
    // markInitialised follows only a successful init, so a failed init lets UvHandle free the
    // handle at once instead of through uv_close.
    if (uv_poll_init(loop, poll.get(), facility->fd()) != 0) return false;
    poll.markInitialised();
    return uv_poll_start(poll.get(), UV_READABLE, callback) == 0;
}

} // namespace

namespace PowerEvents {

bool start(uv_loop_t* loop) {
    auto& n = notifications();
    endBoth(); // handles of an earlier subscription go first
    // Fresh handles replace the ones endBoth closed. The result is true only when both watches
    // started; gRootPort is set whenever registration succeeded, even if its poll did not start.
    n.powerSourcesPoll = UvHandle<uv_poll_t>();
    n.rootPortPoll = UvHandle<uv_poll_t>();
    n.powerSources = PowerSourceWatch::create();
    bool sources = watch(loop, n.powerSources, n.powerSourcesPoll, onPowerSources);
    n.rootPort = SystemPowerPort::registerForSystemPower();
    bool power = watch(loop, n.rootPort, n.rootPortPoll, onSystemPower);
    if (n.rootPort) {
        gRootPort = 1; // registered for sleep and wake
        // Messages that came with the registration's reply wait in the port already.
        deliverSystemPower();
    }
    return sources && power;
}

void resubscribe(uv_loop_t* loop) {
    auto& n = notifications();
    if (!n.lost) return;
    // A failed attempt leaves lost set, so the next heartbeat tries again.
    if (!start(loop)) {
        endBoth();
        return;
    }
    n.lost = false;
    log("power and sleep notifications back");
}

bool allowPowerChange(long long messageId) {
    auto& n = notifications();
    return n.rootPort && n.rootPort->allowPowerChange(messageId) == platform::kIOReturnSuccess;
}

} // namespace PowerEvents
