#pragma once

#include <span>

// Whether the application shows a Dock icon: a menu-bar application has none,
// but while one of its ordinary windows is on screen it is a regular one.
namespace app::dock {

enum class Policy { accessory, regular };

inline constexpr int normalLevel = 0;

struct Window {
    bool visible = false;
    int level = normalLevel; // panels and other floating windows sit above it
};

// Regular while some visible window sits at the normal level.
Policy wanted(std::span<const Window> windows);

} // namespace app::dock
