#pragma once

#include "SMCDriver.hpp"

#include <array>
#include <span>

// The simulated Mac's channel for the controller's struct calls (Protocol.md):
// fixed records, no JSON. A request is the connection and the selector (32-bit
// little-endian each) and the record; a reply is the call's status (32-bit
// little-endian) and the output record, zero unless the status is 0.
namespace platform::smc::channel {

inline constexpr std::size_t requestSize = 8 + recordSize;
inline constexpr std::size_t replySize = 4 + recordSize;

// Marks a key-information request that is to be answered twice: its own
// reply, then the reply of the value's read that follows it (`readAfterKeyInfo`),
// made at once by the Mac. A key read then costs one round trip instead of two.
inline constexpr uint32_t withValue = 0x8000'0000;

struct Call {
    Connection connection = 0;
    uint32_t selector = 0;
    Record input{};
};

struct Reply {
    IOReturn status = 0;
    Record output{};
};

std::array<uint8_t, requestSize> encode(const Call& call);
Call decodeCall(std::span<const uint8_t, requestSize> bytes);
std::array<uint8_t, replySize> encode(const Reply& reply);
Reply decodeReply(std::span<const uint8_t, replySize> bytes);

} // namespace platform::smc::channel
