/*
 * Maps the desktop's colour-scheme setting to a scheme, a scheme to the glyph's fill and optional
 * outline, and a glyph side to an outline width; the three are independent pure functions.
 */
#include "Logic/Kit/TrayInk.hpp"

#include <algorithm>

namespace app::TrayInk {
namespace {

constexpr std::uint32_t darkInk = 0x14171A;
constexpr std::uint32_t lightInk = 0xEEF0F2;

} // namespace

Scheme fromAppearanceSetting(std::optional<std::uint32_t> colorScheme) {
    if (colorScheme == 1u) return Scheme::dark;
    if (colorScheme == 2u) return Scheme::light;
    return Scheme::unknown;
}

Ink forScheme(Scheme scheme) {
    switch (scheme) {
    case Scheme::light:
        return {darkInk, std::nullopt};
    case Scheme::dark:
        return {lightInk, std::nullopt};
    case Scheme::unknown:
        break;
    }
    // An unknown scheme fills dark and outlines light, so one of the two contrasts with either
    // tray.
    return {darkInk, lightInk};
}

double outlineWidth(int side) {
    // 16 px gives 1.5 (16/11 ≈ 1.45, raised to the floor), 22 px gives 2.0, and 33 px and up give
    // 3.0.
    return std::clamp(side / 11.0, 1.5, 3.0);
}

} // namespace app::TrayInk
