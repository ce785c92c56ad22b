/*
 * Each watch opens its own connection to the simulated Mac, subscribed to one topic. A caller's
 * loop waits on fd() and then drains what arrived with take() or changed(). System events become
 * IOKit-style power messages, and a sleep goes ahead when its message number is sent back as
 * "power.ack".
 */
#include "SystemPower.hpp"

#include <limits>

namespace platform::power {

namespace {

std::optional<macsim::Connection> subscribed(const char* topic) {
    auto connection = macsim::Connection::open();
    // A connection that opens but whose subscribe request is refused counts as no watch at all.
    if (!connection || !macsim::ok(connection->request({{"op", "subscribe"}, {"topics", {topic}}})))
        return std::nullopt;
    return connection;
}

std::optional<SystemPowerMessage> messageOf(const macsim::Json& event) {
    if (macsim::text(event, "event") != "system") return std::nullopt;
    SystemPowerMessage m;
    auto type = macsim::text(event, "type");
    // Any other system event type is dropped rather than passed on with type 0.
    if (type == "canSleep")
        m.type = kIOMessageCanSystemSleep;
    else if (type == "willSleep")
        m.type = kIOMessageSystemWillSleep;
    else if (type == "poweredOn")
        m.type = kIOMessageSystemHasPoweredOn;
    else
        return std::nullopt;
    auto id = event.find("message");
    // Drops a number whose long long reading has the wrong sign for how it is stored, such as an
    // unsigned value too large for long long.
    if (id == event.end() || !id->is_number_integer() ||
        id->is_number_unsigned() != (id->get<long long>() >= 0))
        return std::nullopt;
    m.argument = id->get<long long>();
    auto caps = event.find("capabilities");
    // Capabilities are optional: a missing, signed or over-32-bit value leaves them empty while
    // the message still counts.
    if (caps != event.end() && caps->is_number_unsigned() && caps->get<uint64_t>() <= UINT32_MAX)
        m.capabilities = static_cast<uint32_t>(caps->get<uint64_t>());
    return m;
}

} // namespace

std::optional<SystemPowerPort> SystemPowerPort::registerForSystemPower() {
    auto connection = subscribed("system");
    if (!connection) return std::nullopt;
    return SystemPowerPort(std::move(*connection));
}

std::vector<SystemPowerMessage> SystemPowerPort::take() {
    std::vector<SystemPowerMessage> out;
    for (const auto& event : connection_.takeEvents())
        if (auto m = messageOf(event)) out.push_back(*m);
    return out;
}

IOReturn SystemPowerPort::allowPowerChange(long long argument) {
    // A failed send reads as kIOReturnNotResponding.
    return connection_.send({{"op", "power.ack"}, {"message", argument}}) ? kIOReturnSuccess
                                                                          : kIOReturnNotResponding;
}

std::optional<PowerSourceWatch> PowerSourceWatch::create() {
    auto connection = subscribed("power");
    if (!connection) return std::nullopt;
    return PowerSourceWatch(std::move(*connection));
}

bool PowerSourceWatch::changed() {
    bool any = false;
    for (const auto& event : connection_.takeEvents())
        any = any || macsim::text(event, "event") == "power.changed";
    return any;
}

} // namespace platform::power
