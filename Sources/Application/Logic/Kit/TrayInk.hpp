#pragma once

#include <cstdint>
#include <optional>

// The tray glyph's ink. The glyph sits on the tray, whose colour is the
// desktop's, not the application's: it follows the desktop's colour scheme
// where the desktop says one, and where it says none it is outlined in the
// opposite tone, so that it stands out on a light tray and on a dark one.
namespace app::TrayInk {

enum class Scheme { unknown, light, dark };

// The freedesktop appearance setting "color-scheme": 1 prefers dark, 2 prefers
// light; 0 (no preference), a missing setting and any other value say nothing.
Scheme fromAppearanceSetting(std::optional<std::uint32_t> colorScheme);

struct Ink {
    std::uint32_t fill;                   // 0xRRGGBB
    std::optional<std::uint32_t> outline; // drawn around the glyph when set
    bool operator==(const Ink&) const = default;
};

Ink forScheme(Scheme scheme);

// The outline's width in pixels at a glyph side, so that it reads at 16 px
// and stays a hairline at 64.
double outlineWidth(int side);

} // namespace app::TrayInk
