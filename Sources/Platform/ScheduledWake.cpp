/*
 * Both functions send the simulated Mac a power request naming the time, as seconds since the wall
 * clock's epoch, plus the event's id and type, and return the integer status of its reply. They
 * differ in the op they send and in what a missing reply means.
 */
#include "ScheduledWake.hpp"

#include "MacSimClient.hpp"

#include <chrono>
#include <string>

namespace platform::power {

IOReturn cancelScheduledWake(clock::WallTime at, std::string_view id, std::string_view type) {
    // A double keeps the fractional part of the time.
    double seconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    auto reply = macsim::call(
        {{"op", "power.cancel"}, {"date", seconds}, {"id", std::string(id)}, {"type", std::string(type)}});
    // With no reply, cancelling reports not responding, while scheduling reports not found.
    if (!reply) return kIOReturnNotResponding;
    auto it = reply->find("status");
    // A reply without an integer status counts as no answer.
    if (it == reply->end() || !it->is_number_integer()) return kIOReturnNotResponding;
    return static_cast<IOReturn>(it->get<int64_t>());
}

} // namespace platform::power

namespace platform::power {

IOReturn scheduleWake(clock::WallTime at, std::string_view id, std::string_view type) {
    double seconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    auto reply = macsim::call(
        {{"op", "power.schedule"}, {"date", seconds}, {"id", std::string(id)}, {"type", std::string(type)}});
    if (!reply) return kIOReturnNotFound;
    auto it = reply->find("status");
    if (it == reply->end() || !it->is_number_integer()) return kIOReturnNotResponding;
    return static_cast<IOReturn>(it->get<int64_t>());
}

} // namespace platform::power
