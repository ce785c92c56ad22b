/*
 * Describes each connected screen for the arrival animation and asks notchGeometry where the
 * animation goes. Qt's screen rectangles are flipped against the primary screen's height before
 * they are passed on, and the resulting frame is flipped back. Only the primary screen is marked
 * as main. When TOVRIN_PRETEND_NOTCH is set to anything but empty or "0", it also gets a pretend
 * menu bar and two bands on either side of a pretend notch.
 */
#include "App/Arrival/ArrivalScreens.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

namespace ArrivalScreens {

namespace {

constexpr double pretendMenuBar = 32;
constexpr double pretendNotchWidth = 200;

bool pretendsNotch() {
    const QByteArray value = qgetenv("TOVRIN_PRETEND_NOTCH");
    return !value.isEmpty() && value != "0";
}

void addNotch(app::ArrivalScreen& screen) {
    const auto& f = screen.frame;
    // For example, a 1920-wide frame leaves (1920 − 200) / 2 = 860 on each side of the notch.
    const double side = (f.width - pretendNotchWidth) / 2;
    // In the flipped frame the bands run from maxY − 32 up to maxY.
    const double y = f.maxY() - pretendMenuBar;
    screen.topInset = pretendMenuBar;
    screen.auxiliaryTopLeft = app::ArrivalRect{f.x, y, side, pretendMenuBar};
    screen.auxiliaryTopRight = app::ArrivalRect{f.maxX() - side, y, side, pretendMenuBar};
}

} // namespace

std::optional<app::NotchGeometry> placement() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    const double primaryHeight = primary->geometry().height();
    std::vector<app::ArrivalScreen> screens;
    std::optional<std::size_t> main;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        app::ArrivalScreen described;
        described.frame = app::flipped({double(g.x()), double(g.y()), double(g.width()), double(g.height())},
                                       primaryHeight);
        if (screen == primary) {
            // Taken before push_back, so it is the index this screen is about to get; it stays
            // empty if the primary is not listed.
            main = screens.size();
            if (pretendsNotch()) addNotch(described);
        }
        screens.push_back(described);
    }
    auto geometry = app::notchGeometry(screens, main);
    if (geometry) geometry->frame = app::flipped(geometry->frame, primaryHeight);
    return geometry;
}

} // namespace ArrivalScreens
