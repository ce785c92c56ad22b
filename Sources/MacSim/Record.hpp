#pragma once

#include "Platform/SMCDriver.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// The controller's side of the 80-byte struct-call record.
namespace macsim::record {

using platform::smc::Record;

// The layout is the user client's; what the controller answers is its own.
using platform::smc::Command;
using platform::smc::get32;
using platform::smc::maxValueSize;
using platform::smc::put32;
namespace field = platform::smc::field;

// Result bytes the controller answers with; any non-zero value is a refusal.
inline constexpr uint8_t resultDone = 0x00;
inline constexpr uint8_t resultNoKey = 0x84;
inline constexpr uint8_t resultBadSize = 0x85;
inline constexpr uint8_t resultNotWritable = 0x86;
inline constexpr uint8_t resultBadIndex = 0xB8;

// A four-character code with the first character in the most significant byte.
uint32_t fourCC(std::string_view name);
std::string fourCCName(uint32_t code);

} // namespace macsim::record
