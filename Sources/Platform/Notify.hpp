#pragma once

#include <cstdint>
#include <string_view>

// Darwin's system-wide notifications by name.
namespace platform::notify {

inline constexpr uint32_t statusOK = 0;
inline constexpr uint32_t statusFailed = 1000000;

// Posts the notification to every process that watches the name.
uint32_t post(std::string_view name);

} // namespace platform::notify
