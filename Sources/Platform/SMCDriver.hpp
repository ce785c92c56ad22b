#pragma once

#include "IOReturn.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

// The "AppleSMC" user client: open, the struct call, close.
namespace platform::smc {

using Connection = uint32_t; // 0 = not open
inline constexpr uint32_t structMethodSelector = 2;
inline constexpr std::size_t recordSize = 80;
using Record = std::array<uint8_t, recordSize>;

// The record's fields: little-endian, at fixed offsets.
inline constexpr std::size_t maxValueSize = 32;
namespace field {
inline constexpr std::size_t key = 0;
inline constexpr std::size_t valueSize = 28;
inline constexpr std::size_t valueType = 32;
inline constexpr std::size_t result = 40;
inline constexpr std::size_t command = 42;
inline constexpr std::size_t index = 44;
inline constexpr std::size_t bytes = 48;
} // namespace field

// Commands of the struct call; unscoped, so a record's raw command byte compares with them.
enum Command : uint8_t { readValue = 5, writeValue = 6, keyAtIndex = 8, keyInfo = 9 };

inline uint32_t get32(const Record& record, std::size_t offset) {
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
           uint32_t(record[offset + 3]) << 24;
}

inline void put32(Record& record, std::size_t offset, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The read of a key's value that follows its key-information call: the same
// request with the read command and the value size the information gave.
inline Record readAfterKeyInfo(Record keyInfoInput, const Record& keyInfoOutput) {
    put32(keyInfoInput, field::valueSize, get32(keyInfoOutput, field::valueSize));
    keyInfoInput[field::command] = readValue;
    return keyInfoInput;
}

// kIOReturnNotFound when the Mac has no controller service.
IOReturn open(Connection& connection);
IOReturn close(Connection connection);
// False once the connection that opened `connection` has gone (the Mac's
// controller service went away and came back): its calls then fail with
// kIOReturnBadArgument, as for any connection that is not open.
bool current(Connection connection);
// One struct call: an 80-byte record in, an 80-byte record out.
IOReturn callStructMethod(Connection connection, uint32_t selector, const Record& input, Record& output);

} // namespace platform::smc
