#pragma once

#include "Platform/IOReturn.hpp"
#include "Platform/SMCDriver.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The controller's user client: open it, read or write one key through the
// struct call, close it. Every function answers with the driver's status code.
namespace smc {

using platform::IOReturn;
using Connection = platform::smc::Connection;

using platform::smc::Command;
using platform::smc::maxValueSize;
namespace field = platform::smc::field;

struct Reading {
    uint32_t key = 0;
    uint32_t valueSize = 0;
    uint32_t valueType = 0;
    std::array<uint8_t, maxValueSize> bytes{};
};

// Four characters, the first in the most significant byte. Only the first four
// characters count; a shorter name is padded with zero bytes.
uint32_t packKey(std::string_view name);

IOReturn SMCOpen(Connection& conn);
IOReturn SMCClose(Connection conn);
IOReturn SMCReadKey(Connection conn, uint32_t key, Reading& reading);
IOReturn SMCWriteKey(Connection conn, uint32_t key, std::span<const uint8_t> bytes);
// False once a struct call found the controller gone (not responding) or the
// connection no longer open, until a call goes through or an open succeeds.
bool answering();
// False when `conn` closed with the controller it was opened on.
bool connectionCurrent(Connection conn);

// Writes the four characters of the key at `index` and a terminating zero.
IOReturn SMCKeyAtIndex(Connection conn, uint32_t index, std::array<char, 5>& name);

} // namespace smc
