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

// kIOReturnNotFound when the Mac has no controller service.
IOReturn open(Connection& connection);
IOReturn close(Connection connection);
// One struct call: an 80-byte record in, an 80-byte record out.
IOReturn callStructMethod(Connection connection, uint32_t selector, const Record& input, Record& output);

} // namespace platform::smc
