// Where the charge-arrival panel goes, what it says and how its shape is drawn.
#include "Logic/Arrival/ArrivalLabel.hpp"
#include "Logic/Arrival/ArrivalShape.hpp"
#include "Logic/Arrival/NotchGeometry.hpp"

#include <gtest/gtest.h>
#include <vector>

using app::ArrivalRect;
using app::ArrivalScreen;
using app::NotchGeometry;

namespace {

// A 1512 × 982 built-in screen whose notch spans x 656 to 856 under a 32 pt menu bar.
ArrivalScreen notched(double x = 0, double y = 0, double top = 32) {
    // With x = 0, the two menu-bar parts sit at y + 982 − top and are each 656 wide. The left one
    // ends at 656 and the right one starts at 856, so the 200 pt gap between them is the notch.
    return {{x, y, 1512, 982},
            top,
            ArrivalRect{x, y + 982 - top, 656, top},
            ArrivalRect{x + 856, y + 982 - top, 656, top}};
}

// Has no top inset and no menu-bar parts, so notchGeometry can only give this screen the pill.
ArrivalScreen plain(double x, double y, double width = 1920, double height = 1080) {
    return {{x, y, width, height}, 0, std::nullopt, std::nullopt};
}

} // namespace

// notchGeometry picks the screen that contains the origin, else the one at index main, else the
// first. Frames are bottom-left based: on a 1920 × 1080 screen the pill's x is (1920 − 260) / 2 =
// 830 and its y is 1080 − 4 − 86 = 990. Screen offsets carry through, so plain(−1280, 200, 1280,
// 800) gives −1280 + 510 = −770 and 200 + 800 − 90 = 910. A 1 pt inset gives 982 − 1 − 90 = 891.
TEST(NotchGeometry, PlacesThePillOrTheNotchPanelOnTheMenuBarScreen) {
    const struct {
        const char* name;
        std::vector<ArrivalScreen> screens;
        std::optional<std::size_t> main;
        std::optional<NotchGeometry> placement;
    } cases[] = {
        {"no screen", {}, std::nullopt, std::nullopt},
        {"plain screen: pill centred 4 pt under the top",
         {plain(0, 0)},
         0,
         NotchGeometry{false, 0, {830, 990, 260, 86}}},
        {"notch: 10 pt inside its right edge, top flush",
         {notched()},
         0,
         NotchGeometry{true, 32, {846, 906, 320, 76}}},
        {"the menu-bar screen, not the main or the notched one",
         {notched(-1512, 0), plain(0, 0)},
         0,
         NotchGeometry{false, 0, {830, 990, 260, 86}}},
        {"no screen at the origin: the main one",
         {plain(1920, 0), plain(-1280, 200, 1280, 800)},
         1,
         NotchGeometry{false, 0, {-770, 910, 260, 86}}},
        {"no screen at the origin and no main one: the first",
         {plain(1920, 0)},
         std::nullopt,
         NotchGeometry{false, 0, {2750, 990, 260, 86}}},
        {"an inset of 1 pt is no notch", {notched(0, 0, 1)}, 0, NotchGeometry{false, 1, {626, 891, 260, 86}}},
        {"an inset under the pill all the same",
         {[] {
             // Has a 24 pt top inset but no menu-bar parts. The inset is reported and lowers the
             // pill to 1080 − 24 − 4 − 86 = 966, yet hasNotch stays false.
             auto s = plain(0, 0);
             s.topInset = 24;
             return s;
         }()},
         0,
         NotchGeometry{false, 24, {830, 966, 260, 86}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::notchGeometry(c.screens, c.main), c.placement) << c.name;
}

// Each variant falls back to the 260 pt pill: one part missing, a gap of only 1 pt, or the right
// part starting inside the left one.
TEST(NotchGeometry, ANotchNeedsBothMenuBarPartsAndAGapBetweenThem) {
    auto oneSide = notched();
    oneSide.auxiliaryTopLeft.reset();
    auto touching = notched();
    // The left part's maxX is 656, so the right part starts at 657.
    touching.auxiliaryTopRight->x = touching.auxiliaryTopLeft->maxX() + 1; // a 1 pt gap
    auto overlapping = notched();
    overlapping.auxiliaryTopRight->x = 100;
    for (const auto& screen : {oneSide, touching, overlapping}) {
        const std::vector<ArrivalScreen> screens{screen};
        const auto placement = app::notchGeometry(screens, 0);
        // ASSERT returns from the test when no placement comes back, because the next two lines
        // dereference it.
        ASSERT_TRUE(placement);
        EXPECT_FALSE(placement->hasNotch);
        EXPECT_EQ(placement->frame.width, 260);
    }
}

// flipped converts a rect between the bottom-left frame and Qt's top-left frame using the primary
// screen's height as y' = height − y − h. For example, 1080 − 990 − 86 = 4 and 1080 − 1080 − 1200
// = −1200. Because the formula is its own inverse, flipping twice returns the rect.
TEST(NotchGeometry, FlipsOnceIntoQtsCoordinates) {
    // The pill of a 1920 × 1080 primary screen is 4 pt under its top edge.
    EXPECT_EQ(app::flipped({830, 990, 260, 86}, 1080), (ArrivalRect{830, 4, 260, 86}));
    // A screen above the primary one has negative y in Qt.
    EXPECT_EQ(app::flipped({0, 1080, 1920, 1200}, 1080), (ArrivalRect{0, -1200, 1920, 1200}));
    EXPECT_EQ(app::flipped(app::flipped({5, 7, 11, 13}, 900), 900), (ArrivalRect{5, 7, 11, 13}));
}

// The arrow and target appear only when the limit is on, macOS does not lock it, and the
// percentage is below the target. At or over the target, or with no target at all, only the
// percentage shows. With no percentage there is no label.
TEST(ArrivalLabel, ShowsTheTargetOnlyWhileTheChargeIsHeadingUpToAHeldOne) {
    const struct {
        std::optional<int> pct;
        std::optional<app::ArrivalTarget> target;
        std::optional<QString> label;
    } cases[] = {
        {64, app::ArrivalTarget{true, false, 80}, QStringLiteral("64% → 80%")},
        {64, app::ArrivalTarget{true, false, 100}, QStringLiteral("64% → 100%")}, // a top-up
        {80, app::ArrivalTarget{true, false, 80}, QStringLiteral("80%")},
        {90, app::ArrivalTarget{true, false, 80}, QStringLiteral("90%")},
        {40, app::ArrivalTarget{true, false, 15}, QStringLiteral("40%")},  // a calibration's drain
        {64, app::ArrivalTarget{false, false, 80}, QStringLiteral("64%")}, // the limit off
        {64, app::ArrivalTarget{true, true, 80}, QStringLiteral("64%")},   // macOS locks it
        {64, std::nullopt, QStringLiteral("64%")},                         // no settings
        {std::nullopt, app::ArrivalTarget{}, std::nullopt},                // no battery reader
        {100, std::nullopt, QStringLiteral("100%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::arrivalLabel(c.pct, c.target), c.label) << c.pct.value_or(-1);
}

// arrivalName always starts with "Charger connected" and appends the label after a comma when
// there is one.
TEST(ArrivalLabel, ThePanelIsNamedByWhatHappenedWithWhatItShows) {
    const struct {
        std::optional<QString> label;
        QString name;
    } cases[] = {
        {QStringLiteral("64% → 80%"), QStringLiteral("Charger connected, 64% → 80%")},
        {QStringLiteral("80%"), QStringLiteral("Charger connected, 80%")},
        {std::nullopt, QStringLiteral("Charger connected")}, // the bolt alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::arrivalName(c.label), c.name) << c.label.value_or("none").toStdString();
}

// With a label, the widths are 61 + 8n for the notch and 49 + 8n for the pill, where n counts
// displayed characters: 3 for "64%" gives 85 and 73, and 9 for "64% → 80%" gives 133 and 121. With
// no label the widths are a fixed 54 and 52.
TEST(ArrivalShape, GrowsEightPointsADisplayedCharacter) {
    const struct {
        std::optional<QString> label;
        double notch;
        double pill;
    } cases[] = {
        {std::nullopt, 54, 52},
        {QStringLiteral("64% → 80%"), 133, 121},
        {QStringLiteral("64%"), 85, 73},
        {QStringLiteral("64% → 100%"), 141, 129},
        {QStringLiteral("e\u0301%"), 77, 65}, // an accent joined to its letter is one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::arrivalShapeWidth(c.label, true), c.notch) << c.label.value_or("none").toStdString();
        EXPECT_EQ(app::arrivalShapeWidth(c.label, false), c.pill) << c.label.value_or("none").toStdString();
    }
}

// notchExtensionCorner caps the radius at half the height and at the width. A height of 12 gives
// 6, a width of 4 gives 4, a width of 0 closes the corner, and a radius of 0 stays 0.
TEST(NotchExtension, RoundsTheRightCornersNoMoreThanTheShapeAllows) {
    const struct {
        double width, height, radius, corner;
    } cases[] = {
        {133, 32, 9, 9}, {133, 12, 9, 6}, // half the height: the right side a half-circle
        {4, 32, 9, 4},                    // narrower than the radius, early in the opening
        {0, 32, 9, 0},                    // closed
        {133, 32, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::notchExtensionCorner(c.width, c.height, c.radius), c.corner)
            << c.width << " x " << c.height << " r " << c.radius;

    // The path runs along the top to width − corner (133 − 9 = 124), curves down to y = corner,
    // runs down to height − corner (23), curves back and closes along the bottom. The rect's x and
    // y offset every point.
    EXPECT_EQ(app::notchExtensionPath({0, 0, 133, 32}, 9),
              "M 0 0 L 124 0 Q 133 0 133 9 L 133 23 Q 133 32 124 32 L 0 32 Z");
    // With width 4 the corner is 4, so the straight top has zero length: its line ends at 2 + 4 −
    // 4 = 2. The curves reach y = 3 + 4 = 7 and 35 − 4 = 31.
    EXPECT_EQ(app::notchExtensionPath({2, 3, 4, 32}, 9), "M 2 3 L 2 3 Q 6 3 6 7 L 6 31 Q 6 35 2 35 L 2 35 Z");
}
