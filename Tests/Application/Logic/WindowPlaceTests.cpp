/*
 * Checks the window-placement rules through fixed cases. Saved frames must read back exactly, and
 * nothing malformed may parse. A saved frame is reused while it overlaps a screen and grown to a
 * minimum size; otherwise it is centred on the primary screen, or fitted to it. A dialog's origin
 * is centred over its owner or over the area, then clamped into the area.
 */
#include "Logic/Shell/WindowPlace.hpp"

#include <gtest/gtest.h>
#include <vector>

using app::ScreenRect;
namespace place = app::mainwindow;

namespace app {

// Must sit in namespace app beside ScreenRect so that GoogleTest finds it by argument-dependent
// lookup and prints failing rects readably.
void PrintTo(const ScreenRect& r, std::ostream* out) {
    *out << r.x << ' ' << r.y << ' ' << r.width << 'x' << r.height;
}

} // namespace app

TEST(WindowPlace, SavedFramesReadBackAndNothingElseDoes) {
    const ScreenRect frame{-1600, 40, 1024, 700};
    EXPECT_EQ(place::parseFrame(place::frameText(frame)), frame);
    // Each text breaks one rule: empty, too few or too many fields, a non-number, zero width,
    // negative height, an overflowing value, exponent or fractional notation.
    for (auto text : {"", "1 2 3", "1 2 3 4 5", "a 2 900 640", "0 0 0 640", "0 0 900 -1",
                      "0 0 99999999999 640", "0 0 1e3 640", "1.5 0 900 640"})
        EXPECT_EQ(place::parseFrame(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(WindowPlace, TheWindowOpensWhereItWasLeftWhileThatIsOnAScreen) {
    const ScreenRect laptop{0, 0, 1440, 900};
    const ScreenRect left{-1920, 0, 1920, 1080}; // a second screen to the left
    const std::vector<ScreenRect> both{laptop, left};
    const std::vector<ScreenRect> alone{laptop};
    // Centring the default 900x640 on the 1440x900 laptop gives ((1440-900)/2, (900-640)/2) =
    // (270, 130). A frame starting at x 1440 only touches the laptop's right edge, so it counts as
    // off every screen.
    const struct {
        const char* what;
        std::optional<ScreenRect> saved;
        const std::vector<ScreenRect>& screens;
        ScreenRect placed;
    } cases[] = {
        {"nothing saved: centred", std::nullopt, alone, {270, 130, 900, 640}},
        {"on the laptop", ScreenRect{100, 50, 1000, 700}, alone, {100, 50, 1000, 700}},
        {"on the other screen", ScreenRect{-1800, 100, 900, 640}, both, {-1800, 100, 900, 640}},
        {"partly off a screen stays", ScreenRect{1300, 800, 900, 640}, alone, {1300, 800, 900, 640}},
        {"below the minimum grows", ScreenRect{10, 10, 400, 300}, alone, {10, 10, 820, 560}},
        {"screen unplugged: onto the primary", ScreenRect{-1800, 100, 900, 640}, alone, {270, 130, 900, 640}},
        {"far off: onto the primary", ScreenRect{50000, 50000, 900, 640}, alone, {270, 130, 900, 640}},
        {"larger than the primary: fitted", ScreenRect{-1900, 0, 1900, 1000}, alone, {0, 0, 1440, 900}},
        {"touching the edge only is off", ScreenRect{1440, 0, 900, 640}, alone, {270, 130, 900, 640}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(place::placeFrame(c.saved, c.screens, laptop), c.placed) << c.what;
}

// Centring the 820x560 minimum on an 800x500 primary gives (800-820)/2 = -10 and (500-560)/2 =
// -30.
TEST(WindowPlace, APrimaryScreenSmallerThanTheMinimumKeepsTheMinimum) {
    const ScreenRect tiny{0, 0, 800, 500};
    const std::vector<ScreenRect> screens{tiny};
    EXPECT_EQ(place::placeFrame(ScreenRect{5000, 0, 900, 640}, screens, tiny),
              (ScreenRect{-10, -30, 820, 560}));
}

// A 420x200 dialog centred in the area is at (430, 30 + 285) = (430, 315). Over the owner at x 100
// it lands at 100 + (900-420)/2 = 340. An owner at x 1000 gives 1240, which is clamped to 1280-420
// = 860.
TEST(WindowPlace, ADialogOpensOverTheWindowThatAskedOrCentredAndOnTheScreen) {
    const ScreenRect area{0, 30, 1280, 770}; // below a top bar
    const struct {
        const char* what;
        std::optional<ScreenRect> owner;
        app::ScreenPoint origin;
    } cases[] = {
        {"no window asked: centred on the area", std::nullopt, {430, 315}},
        {"over the window that asked", ScreenRect{100, 100, 900, 640}, {340, 320}},
        {"an owner off the right edge: kept inside", ScreenRect{1000, 100, 900, 640}, {860, 320}},
        {"an owner above the area: kept below its top", ScreenRect{100, -600, 900, 640}, {340, 30}},
        {"an owner on another screen: brought to this one", ScreenRect{-1800, 100, 900, 640}, {0, 320}},
    };
    for (const auto& c : cases) {
        const auto origin = app::dialogOrigin(420, 200, c.owner, area);
        EXPECT_EQ(origin.x, c.origin.x) << c.what;
        EXPECT_EQ(origin.y, c.origin.y) << c.what;
    }
    // When the dialog is larger than the area on both axes, the clamp pins the origin to the
    // area's top left.
    const auto huge = app::dialogOrigin(2000, 1000, std::nullopt, area);
    EXPECT_EQ(huge.x, 0) << "larger than the area: its top left shows";
    EXPECT_EQ(huge.y, 30);
}
