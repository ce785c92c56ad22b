#pragma once

#include <string_view>

// How the MagSafe light is driven: left to macOS, steady green or orange, or
// blinking green while the battery is on its way to the target.
enum class LedMode { system, green, orange, blink };

constexpr std::string_view name(LedMode mode) {
    switch (mode) {
    case LedMode::system:
        return "system";
    case LedMode::green:
        return "green";
    case LedMode::orange:
        return "orange";
    case LedMode::blink:
        return "blink";
    }
    return "system";
}
