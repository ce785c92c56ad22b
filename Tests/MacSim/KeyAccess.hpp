#pragma once

// Reads and writes controller keys through the platform's user client, the
// way the charge service's layer does: key information first, then the value.

#include "Platform/SMCDriver.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keyaccess {

namespace smc = platform::smc;

inline smc::Record keyRecord(const std::string& key, uint8_t command) {
    smc::Record in{};
    for (std::size_t i = 0; i < 4; ++i)
        in[3 - i] = static_cast<uint8_t>(key[i]);
    in[42] = command;
    return in;
}

// The value, or nothing when a call fails or the controller refuses.
inline std::optional<std::vector<uint8_t>> read(smc::Connection conn, const std::string& key) {
    smc::Record in = keyRecord(key, 9), out{};
    if (smc::callStructMethod(conn, smc::structMethodSelector, in, out) != platform::kIOReturnSuccess ||
        out[40] != 0)
        return std::nullopt;
    uint32_t size = out[28];
    in[28] = out[28];
    in[42] = 5;
    if (smc::callStructMethod(conn, smc::structMethodSelector, in, out) != platform::kIOReturnSuccess ||
        out[40] != 0)
        return std::nullopt;
    return std::vector<uint8_t>(out.begin() + 48, out.begin() + 48 + std::min<uint32_t>(size, 32));
}

// True when the controller took the value.
inline bool write(smc::Connection conn, const std::string& key, const std::vector<uint8_t>& bytes) {
    smc::Record in = keyRecord(key, 6), out{};
    in[28] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), in.begin() + 48);
    return smc::callStructMethod(conn, smc::structMethodSelector, in, out) == platform::kIOReturnSuccess &&
           out[40] == 0;
}

} // namespace keyaccess
