/*
 * Reads, writes and places the main window's saved frame, and places dialogs inside a screen area.
 * `parseFrame` and `frameText` round-trip the "x y width height" text. `placeFrame` keeps a saved
 * frame that still overlaps a screen and otherwise centres one on the primary screen.
 * `dialogOrigin` centres over an owner window and pulls the result back into the area.
 */
#include "Logic/Shell/WindowPlace.hpp"

#include <QStringList>
#include <algorithm>

namespace app::mainwindow {
namespace {

// Far beyond any desktop, small enough that no sum below overflows.
constexpr int coordinateBound = 1'000'000;

// Edges are half-open, so touching rectangles do not overlap: a frame 100 wide at x 0 and a screen
// starting at x 100 do not count.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

ScreenRect centredOn(const ScreenRect& area, int width, int height) {
    // The size is clamped to the area first and then raised to the minimum, so the minimum wins.
    // For example, an 800-wide area and a width of 900 give min 800, then max 820, so x becomes
    // area.x - 10 and the window sticks out.
    width = std::max(minWidth, std::min(width, area.width));
    height = std::max(minHeight, std::min(height, area.height));
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

} // namespace

std::optional<ScreenRect> parseFrame(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        // The bound keeps later sums such as x + width inside int. A value out of range rejects
        // the whole frame, as a zero or negative size does below.
        if (!ok || values[i] < -coordinateBound || values[i] > coordinateBound) return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return ScreenRect{values[0], values[1], values[2], values[3]};
}

QString frameText(const ScreenRect& frame) {
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x).arg(frame.y).arg(frame.width).arg(frame.height);
}

ScreenRect placeFrame(const std::optional<ScreenRect>& saved, std::span<const ScreenRect> screens,
                      const ScreenRect& primary) {
    if (!saved) return centredOn(primary, contentWidth, contentHeight);
    ScreenRect frame = *saved;
    frame.width = std::max(frame.width, minWidth);
    frame.height = std::max(frame.height, minHeight);
    if (std::any_of(screens.begin(), screens.end(), [&](const ScreenRect& s) { return overlaps(frame, s); }))
        return frame;
    return centredOn(primary, frame.width, frame.height);
}

} // namespace app::mainwindow

namespace app {

ScreenPoint dialogOrigin(int width, int height, const std::optional<ScreenRect>& owner,
                         const ScreenRect& area) {
    const ScreenRect& over = owner ? *owner : area;
    const int x = over.x + (over.width - width) / 2;
    const int y = over.y + (over.height - height) / 2;
    // The right and bottom edges first, so that a dialog larger than the area shows its top left.
    return {std::max(area.x, std::min(x, area.x + area.width - width)),
            std::max(area.y, std::min(y, area.y + area.height - height))};
}

} // namespace app
