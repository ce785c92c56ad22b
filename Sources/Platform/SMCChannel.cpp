/*
 * Turns channel calls and replies into fixed byte records and back: each 32-bit field is written
 * and read little-endian by put and get, and the 80-byte record is copied after those fields.
 */
#include "SMCChannel.hpp"

#include <algorithm>

namespace platform::smc::channel {

namespace {

// Byte i takes bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
void put(uint8_t* at, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

std::array<uint8_t, requestSize> encode(const Call& call) {
    std::array<uint8_t, requestSize> bytes{};
    put(bytes.data(), call.connection);
    put(bytes.data() + 4, call.selector);
    // The record fills bytes 8 to 87 of the 88-byte request.
    std::copy(call.input.begin(), call.input.end(), bytes.begin() + 8);
    return bytes;
}

Call decodeCall(std::span<const uint8_t, requestSize> bytes) {
    Call call{get(bytes.data()), get(bytes.data() + 4), {}};
    std::copy(bytes.begin() + 8, bytes.end(), call.input.begin());
    return call;
}

std::array<uint8_t, replySize> encode(const Reply& reply) {
    std::array<uint8_t, replySize> bytes{};
    put(bytes.data(), static_cast<uint32_t>(reply.status));
    // A failed status leaves the output bytes zero, whatever reply.output holds.
    if (reply.status == 0) std::copy(reply.output.begin(), reply.output.end(), bytes.begin() + 4);
    return bytes;
}

Reply decodeReply(std::span<const uint8_t, replySize> bytes) {
    // The status is read as an unsigned 32-bit value, then cast to IOReturn.
    Reply reply{static_cast<IOReturn>(get(bytes.data())), {}};
    if (reply.status == 0) std::copy(bytes.begin() + 4, bytes.end(), reply.output.begin());
    return reply;
}

} // namespace platform::smc::channel
