/*
 * Reads and writes a key by its four-character name over the shared gConn, giving nothing or false
 * on any driver failure.
 */
#include "SMCKeys.hpp"

#include <algorithm>

namespace {

constexpr std::size_t keyNameLength = 4;

} // namespace

std::optional<std::vector<uint8_t>> readKey(std::string_view name) {
    // A name of another length is refused here rather than truncated or padded by packKey.
    if (name.size() != keyNameLength) return std::nullopt;
    smc::Reading reading;
    if (smc::SMCReadKey(gConn, smc::packKey(name), reading) != platform::kIOReturnSuccess)
        return std::nullopt;
    // Only valueSize bytes come back, capped at maxValueSize.
    auto size = std::min<std::size_t>(reading.valueSize, smc::maxValueSize);
    return std::vector<uint8_t>(reading.bytes.begin(),
                                reading.bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

bool writeKey(std::string_view name, const std::vector<uint8_t>& bytes) {
    if (name.size() != keyNameLength) return false;
    return smc::SMCWriteKey(gConn, smc::packKey(name), bytes) == platform::kIOReturnSuccess;
}
