#pragma once

#include "IOReturn.hpp"
#include "MacSimClient.hpp"

#include <cstdint>
#include <optional>
#include <vector>

// Registration for the system's sleep and wake messages, and the power-source
// change notification. Each is a connection whose descriptor a loop watches;
// when it turns readable, `take()` hands over what arrived.
namespace platform::power {

inline constexpr uint32_t kIOMessageCanSystemSleep = 0xE0000270;
inline constexpr uint32_t kIOMessageSystemWillSleep = 0xE0000280;
inline constexpr uint32_t kIOMessageSystemHasPoweredOn = 0xE0000300;

struct SystemPowerMessage {
    uint32_t type = 0;                    // one of the kIOMessage values above
    long long argument = 0;               // what `allowPowerChange` acknowledges
    std::optional<uint32_t> capabilities; // "System Capabilities" with powered-on
};

class SystemPowerPort {
  public:
    // Nothing when the system cannot be reached.
    static std::optional<SystemPowerPort> registerForSystemPower();

    int fd() const { return connection_.fd(); }
    bool closed() const { return connection_.closed(); }
    std::vector<SystemPowerMessage> take();
    // Lets the sleep go ahead; macOS waits up to 30 s for it.
    IOReturn allowPowerChange(long long argument);

  private:
    explicit SystemPowerPort(macsim::Connection connection) : connection_(std::move(connection)) {}
    macsim::Connection connection_;
};

class PowerSourceWatch {
  public:
    static std::optional<PowerSourceWatch> create();

    int fd() const { return connection_.fd(); }
    bool closed() const { return connection_.closed(); }
    // True when the power sources changed since the last call.
    bool changed();

  private:
    explicit PowerSourceWatch(macsim::Connection connection) : connection_(std::move(connection)) {}
    macsim::Connection connection_;
};

} // namespace platform::power
