#pragma once

#include "Platform/SMCDriver.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// The fields of the controller's 80-byte struct-call record, little-endian.
namespace macsim::record {

using platform::smc::Record;

inline constexpr std::size_t keyOffset = 0;
inline constexpr std::size_t sizeOffset = 28;
inline constexpr std::size_t typeOffset = 32;
inline constexpr std::size_t resultOffset = 40;
inline constexpr std::size_t commandOffset = 42;
inline constexpr std::size_t indexOffset = 44;
inline constexpr std::size_t bytesOffset = 48;
inline constexpr std::size_t maxValue = 32;

enum Command : uint8_t { readValue = 5, writeValue = 6, keyAtIndex = 8, keyInfo = 9 };

// Result bytes the controller answers with; any non-zero value is a refusal.
inline constexpr uint8_t resultDone = 0x00;
inline constexpr uint8_t resultNoKey = 0x84;
inline constexpr uint8_t resultBadSize = 0x85;
inline constexpr uint8_t resultNotWritable = 0x86;
inline constexpr uint8_t resultBadIndex = 0xB8;

uint32_t u32(const Record& r, std::size_t offset);
void putU32(Record& r, std::size_t offset, uint32_t value);

// A four-character code with the first character in the most significant byte.
uint32_t fourCC(std::string_view name);
std::string fourCCName(uint32_t code);

} // namespace macsim::record
