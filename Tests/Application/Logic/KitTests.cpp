/*
 * Unit tests for small interface helpers that need no window. They cover choosing font faces from
 * weights and laying digits out in equal cells, picking the tray glyph's colours from the desktop
 * appearance setting, and scaling the flame outline into a rectangle. They also cover the keyboard
 * rules for focus rings, sliders, page scrolling and choice rows, how HeldKeys tells key repeats
 * from fresh presses, and rewriting symbols into words for spoken text. Each test feeds a table of
 * fixed inputs and compares exact results.
 */
#include "Logic/Kit/Flame.hpp"
#include "Logic/Kit/HeldKeys.hpp"
#include "Logic/Kit/Keyboard.hpp"
#include "Logic/Kit/Spoken.hpp"
#include "Logic/Kit/TrayInk.hpp"
#include "Logic/Kit/Typeface.hpp"

#include <Qt>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace Typeface = app::Typeface;
namespace Flame = app::Flame;

// Weights map to faces in steps: 300 and below are light, 400 and 450 are regular, then there is
// one face per hundred up to 700, and everything above is bold. A weight of 0 falls back to
// regular.
TEST(Typeface, WeightPicksTheFace) {
    const struct {
        int weight;
        const char* face;
    } cases[] = {
        {100, "Urbanist-Light"},    {200, "Urbanist-Light"},   {300, "Urbanist-Light"},
        {400, "Urbanist-Regular"},  {450, "Urbanist-Regular"}, {500, "Urbanist-Medium"},
        {600, "Urbanist-SemiBold"}, {700, "Urbanist-Bold"},    {800, "Urbanist-Bold"},
        {900, "Urbanist-Bold"},     {0, "Urbanist-Regular"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typeface::faceName(Typeface::faceFor(c.weight)), c.face) << c.weight;
}

// The family prefix is matched case-sensitively, and only the .ttf extension is accepted.
TEST(Typeface, OnlyUrbanistFilesAreFaces) {
    EXPECT_TRUE(Typeface::isFaceFile("Urbanist-SemiBold.ttf"));
    EXPECT_FALSE(Typeface::isFaceFile("Inter-Regular.ttf"));
    EXPECT_FALSE(Typeface::isFaceFile("urbanist-Bold.ttf"));
    EXPECT_FALSE(Typeface::isFaceFile("Urbanist-Bold.otf"));
}

// Every digit takes the widest digit's advance, 11 from '0', even in "61%", which holds no '0'.
// Other characters keep their own advance, and an empty string gives no cells.
TEST(Typeface, EveryDigitTakesTheWidestDigitsCell) {
    // A proportional face: "1" narrow, "0" widest, "%" and "." their own.
    const auto advance = [](const QString& c) {
        return c == "1" ? 6.0 : c == "0" ? 11.0 : c == "%" ? 14.0 : c == "." ? 3.0 : 9.0;
    };
    using Cells = std::vector<Typeface::FigureCell>;
    EXPECT_EQ(Typeface::figureCells("61%", advance), (Cells{{"6", 11}, {"1", 11}, {"%", 14}}));
    EXPECT_EQ(Typeface::figureCells("v1.0", advance), (Cells{{"v", 9}, {"1", 11}, {".", 3}, {"0", 11}}));
    EXPECT_TRUE(Typeface::figureCells("", advance).empty());
}

TEST(TrayInk, TheGlyphFollowsTheDesktopsSchemeAndIsOutlinedWhenItSaysNone) {
    namespace Ink = app::TrayInk;
    using Scheme = Ink::Scheme;
    const struct {
        std::optional<std::uint32_t> setting;
        Scheme scheme;
    } settings[] = {{1u, Scheme::dark},
                    {2u, Scheme::light},
                    {0u, Scheme::unknown},
                    {std::nullopt, Scheme::unknown},
                    {7u, Scheme::unknown}};
    // Setting 1 means dark and 2 means light; 0, a missing value and any other number all mean
    // unknown.
    for (const auto& c : settings)
        EXPECT_EQ(Ink::fromAppearanceSetting(c.setting), c.scheme) << c.setting.value_or(99);
    EXPECT_EQ(Ink::forScheme(Scheme::dark), (Ink::Ink{0xEEF0F2, std::nullopt})) << "light on a dark tray";
    EXPECT_EQ(Ink::forScheme(Scheme::light), (Ink::Ink{0x14171A, std::nullopt}));
    // For an unknown scheme the glyph gets the dark ink plus a light outline, the second value
    // being present only in this case.
    EXPECT_EQ(Ink::forScheme(Scheme::unknown), (Ink::Ink{0x14171A, 0xEEF0F2})) << "dark, ringed in light";
}

// place scales a point on the 24-unit grid to the rectangle's size and offsets it. In {10, 20, 48,
// 72} the x scale is 2 and the y scale is 3, so (12, 22) lands at (10 + 24, 20 + 66) = (34, 86).
// svgPath writes absolute move and cubic curve commands, closed with Z, with numbers printed
// without trailing zeros.
TEST(Flame, OutlinesMapTheGridIntoTheRectangle) {
    EXPECT_EQ(Flame::place({12, 2}, {0, 0, 24, 24}), (Flame::Point{12, 2}));
    EXPECT_EQ(Flame::place({12, 22}, {10, 20, 48, 72}), (Flame::Point{34, 86}));
    EXPECT_EQ(Flame::svgPath(Flame::outer(), {0, 0, 24, 24}),
              "M 12 2 C 13.5 6 18.5 8 18.5 13.5 C 18.5 18.4 15.6 22 12 22 C 8.4 22 5.5 18.7 5.5 14.5 "
              "C 5.5 11.5 7.5 10.5 9 8.5 C 11.5 6 10.7 5 12 2 Z");
    EXPECT_EQ(Flame::svgPath(Flame::inner(), {0, 0, 48, 48}),
              "M 25 22 C 29 26 30 30 30 34 C 30 38 25 38.4 22 37 C 19.6 35.6 20 31 22 28 "
              "C 23.2 25.6 23.2 24 25 22 Z");
}

// A key press always shows the rings, a pointer press always hides them, and a modifier alone
// leaves them as they were.
TEST(Keyboard, AKeyShowsTheRingsAPointerPressHidesThemAModifierAloneKeepsThem) {
    using Input = app::Keyboard::Input;
    for (const bool shown : {false, true}) {
        EXPECT_TRUE(app::Keyboard::ringsShown(shown, Input::key)) << shown;
        EXPECT_FALSE(app::Keyboard::ringsShown(shown, Input::pointer)) << shown;
        EXPECT_EQ(app::Keyboard::ringsShown(shown, Input::modifier), shown);
    }
}

// Arrows move by 1, page keys by 10, and Home and End by 100 toward the ends; Space, Tab and other
// keys give 0.
TEST(Keyboard, ArrowsMoveASliderByOnePagesByTenHomeAndEndToItsEnds) {
    const struct {
        int key, by;
    } cases[] = {{Qt::Key_Right, 1},   {Qt::Key_Up, 1},         {Qt::Key_Left, -1}, {Qt::Key_Down, -1},
                 {Qt::Key_PageUp, 10}, {Qt::Key_PageDown, -10}, {Qt::Key_Space, 0}, {Qt::Key_Home, -100},
                 {Qt::Key_End, 100},  {Qt::Key_Tab, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(app::Keyboard::sliderStep(c.key), c.by) << c.key;
}

// A control below the view at 500 to 530 puts its bottom plus 12 at the view's bottom: 530 + 12 -
// 400 = 142. One above goes to its top less 12: 100 - 12 = 88. Results are clamped to 0 and to
// 1000 - 400 = 600, and a control taller than the view shows its top, 300 - 12 = 288.
TEST(Keyboard, ThePageScrollsJustEnoughToShowTheFocusedControl) {
    // A view 400 tall over a page 1000 tall; the control with 12 of room around it.
    const struct {
        double contentY, top, bottom, to;
        const char* what;
    } cases[] = {
        {0, 100, 130, 0, "shown already: unmoved"},
        {0, 500, 530, 142, "below: its bottom comes up to the view's"},
        {300, 100, 130, 88, "above: its top comes down to the view's"},
        {0, 980, 1000, 600, "at the page's end: no further than the end"},
        {500, 5, 30, 0, "at the page's top: no further than the top"},
        {0, 300, 900, 288, "taller than the view: its top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::Keyboard::scrolledToShow(c.contentY, 400, 1000, c.top, c.bottom), c.to) << c.what;
    // A page shorter than the view has nothing to scroll, so the result stays at 0.
    EXPECT_EQ(app::Keyboard::scrolledToShow(0, 400, 300, 250, 290), 0) << "a page shorter than the view";
}

TEST(Keyboard, KeysAControlLeavesScrollThePage) {
    // A view 400 tall over a page 1000 tall, so it scrolls 0 to 600.
    constexpr int none = Qt::NoModifier, ctrl = Qt::ControlModifier, pad = Qt::KeypadModifier;
    const struct {
        int key, modifiers;
        double from;
        std::optional<double> to;
    } cases[] = {
        {Qt::Key_Down, none, 0, 40},       {Qt::Key_Up, none, 100, 60},         // a line
        {Qt::Key_Up, none, 10, 0},         {Qt::Key_Down, none, 590, 600},      // held at the ends
        {Qt::Key_PageDown, none, 0, 360},  {Qt::Key_PageUp, none, 500, 140},    // a view less a line
        {Qt::Key_PageDown, pad, 500, 600}, {Qt::Key_PageUp, none, 100, 0},      //
        {Qt::Key_End, none, 0, 600},       {Qt::Key_Home, none, 300, 0},        // the ends
        {Qt::Key_End, ctrl, 0, 600},       {Qt::Key_Home, ctrl + pad, 300, 0},  // with Ctrl too
        {Qt::Key_Down, ctrl, 0, {}},       {Qt::Key_End, Qt::ShiftModifier, 0, {}},
        {Qt::Key_Left, none, 0, {}},       {Qt::Key_Space, none, 0, {}},        // not the page's
    };
    // A line is 40, and a page is the view less one line, 360. Results are held between 0 and 600,
    // so PageDown from 500 gives 600. Home and End work with Ctrl or the keypad flag, while Ctrl
    // with an arrow, Shift with End, Left and Space give no value, leaving the key to the control.
    for (const auto& c : cases)
        EXPECT_EQ(app::Keyboard::pageScrolled(c.key, c.modifiers, c.from, 400, 1000), c.to)
            << c.key << " with " << c.modifiers << " from " << c.from;
    EXPECT_EQ(app::Keyboard::pageScrolled(Qt::Key_End, none, 0, 400, 300), 0) << "a page shorter than the view";
}

TEST(Keyboard, AnArrowMovesOneChoiceAlongAndHoldsAtTheEnds) {
    const struct {
        int from, count, step, lands;
    } cases[] = {
        {1, 3, +1, 2}, {1, 3, -1, 0},  {2, 3, +1, 2}, {0, 3, -1, 0}, // along, held at the ends
        {7, 3, -1, 1}, {-4, 3, +1, 1},                               // from outside the row: its end
        {0, 1, +1, 0}, {0, 0, +1, -1},                               // one choice; none at all
    };
    // An index outside the row first snaps to the nearer end and then steps: 7 in a row of 3
    // becomes 2 and then 1, and -4 becomes 0 and then 1. A row of one stays at 0, and an empty row
    // gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(app::Keyboard::neighbour(c.from, c.count, c.step), c.lands)
            << c.from << " of " << c.count << " by " << c.step;
}

// One key's events as the application sees them, and which presses are repeats.
TEST(HeldKeys, APressRepeatsOnlyWhileItsKeyIsHeld) {
    struct Event {
        bool press;
        std::uint64_t time;
        bool toolkitSaysRepeat = false;
        bool repeats = false; // a press's expected answer
    };
    const struct {
        const char* what;
        // In timed cases, a repeat is a press at exactly the time of that key's last release, or a
        // press while the key is still down. The 3 ms gap in the quick second press is enough to
        // make it a fresh press.
        bool timed; // a real key's scan code and the server's time
        std::vector<Event> events;
    } cases[] = {
        {"the toolkit pairs each repeat's release and press",
         true,
         {{true, 100},
          {false, 760, true},
          {true, 760, true, true},
          {false, 800, true},
          {true, 800, true, true},
          {false, 830},
          {true, 900}}},
        {"a busy machine: the pairs come as fresh releases and presses of one instant",
         true,
         {{true, 100},
          {false, 760},
          {true, 760, false, true},
          {false, 800},
          {true, 800, false, true},
          {false, 830},
          {true, 900}}},
        {"detectable repeat: presses and no release between them",
         true,
         {{true, 100}, {true, 760, false, true}, {true, 800, false, true}, {false, 830}, {true, 900}}},
        {"a person's quick second press, a few milliseconds after the release",
         true,
         {{true, 100}, {false, 150}, {true, 153}}},
        {"a key held since before the application had the keyboard",
         true,
         {{false, 700}, {true, 700, false, true}, {false, 740}, {true, 740, false, true}}},
        {"no scan code (an event a test or the application made): its time says nothing",
         false,
         {{true, 0}, {false, 0}, {true, 0}, {false, 0}, {true, 0, true, true}, {true, 0, false, true}}},
    };
    // Each case starts from an empty HeldKeys; presses are checked with repeats, and releases only
    // feed released.
    for (const auto& c : cases) {
        app::HeldKeys keys;
        // The untimed identity has scan code 0 and its events all have time 0. There, only the
        // toolkit's repeat flag or a press with no release before it marks a repeat.
        const auto key =
            c.timed ? app::HeldKeys::identity(65, Qt::Key_Space) : app::HeldKeys::identity(0, Qt::Key_Space);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const auto& e = c.events[i];
            if (e.press)
                EXPECT_EQ(keys.repeats(key, e.time, c.timed, e.toolkitSaysRepeat), e.repeats)
                    << c.what << ", event " << i;
            else
                keys.released(key, e.time, e.toolkitSaysRepeat);
        }
    }
}

// Keys are tracked apart, so Enter pressed while Space is down is not a repeat, but a later Space
// press is. forget drops every held key, so a release lost to another window does not turn the
// next press into a repeat.
TEST(HeldKeys, KeysAreTheirOwnAndALostReleaseIsForgotten) {
    app::HeldKeys keys;
    const auto space = app::HeldKeys::identity(65, Qt::Key_Space);
    const auto enter = app::HeldKeys::identity(36, Qt::Key_Return);
    // An identity keeps the scan code and the Qt key apart: scan code 65 differs from Qt key 65
    // with no scan code.
    EXPECT_NE(space, app::HeldKeys::identity(0, 65)) << "a scan code is not a Qt key of the same number";
    EXPECT_FALSE(keys.repeats(space, 100, true, false));
    EXPECT_FALSE(keys.repeats(enter, 300, true, false)) << "another key while Space is held";
    EXPECT_TRUE(keys.repeats(space, 760, true, false));
    // Space's release went to another application's window.
    keys.forget();
    EXPECT_FALSE(keys.repeats(space, 5000, true, false));
}

// The X server's presses: every repeat comes at the instant of a release.
TEST(HeldKeys, TheServersRepeatComesAtTheInstantOfARelease) {
    // serverRepeats holds only for a press at exactly the time of that key's last release. A
    // release with no press seen before it, like Space's at 300, still pairs with a press at the
    // same instant.
    app::HeldKeys keys;
    const auto w = app::HeldKeys::identity(25, Qt::Key_W);
    EXPECT_FALSE(keys.serverRepeats(w, 100));
    keys.released(w, 760, false);
    EXPECT_TRUE(keys.serverRepeats(w, 760)) << "a release and a press of one instant";
    keys.released(w, 790, false);
    // The release at 790 is followed by a press at 1500, so the gap makes it a fresh press.
    EXPECT_FALSE(keys.serverRepeats(w, 1500)) << "pressed again";
    // Its release went to another application's window, which the press of Ctrl+W brought forward.
    EXPECT_FALSE(keys.serverRepeats(w, 9000)) << "a lost release keeps no key down";
    const auto space = app::HeldKeys::identity(65, Qt::Key_Space);
    keys.released(space, 300, false);
    EXPECT_TRUE(keys.serverRepeats(space, 300)) << "held since before the application had the keyboard";
}

// Navigation and editing keys act again on every repeat. Activating keys, Escape, Alt+Left and the
// Ctrl shortcuts act only once while held.
TEST(HeldKeys, OnlyKeysThatMoveActAgainWhileHeld) {
    constexpr int none = Qt::NoModifier;
    const struct {
        int key, modifiers;
        bool acts;
    } cases[] = {
        {Qt::Key_Down, none, true},
        {Qt::Key_Left, Qt::ShiftModifier, true},
        {Qt::Key_PageDown, none, true},
        {Qt::Key_Tab, none, true},
        {Qt::Key_Backtab, Qt::ShiftModifier, true},
        {Qt::Key_Backspace, none, true},
        {Qt::Key_Space, none, false},
        {Qt::Key_Return, none, false},
        {Qt::Key_Enter, Qt::KeypadModifier, false},
        {Qt::Key_Escape, none, false},
        {Qt::Key_Left, Qt::AltModifier, false}, // back: once
        {Qt::Key_W, Qt::ControlModifier, false},
        {Qt::Key_BracketLeft, Qt::ControlModifier, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::HeldKeys::repeatActs(c.key, c.modifiers), c.acts) << c.key << " with " << c.modifiers;
}

// Arrows, middle dots and triangles become "to", commas and "then". An en dash becomes "to"
// between figures but stays between letters, and the circled i becomes "info button". A symbol
// with only spaces around it becomes empty, while the ellipsis, em dash and ampersand are kept.
TEST(Spoken, SymbolsThatStandForWordsAreSaidAsWords) {
    const struct {
        const char* shown;
        const char* said;
    } cases[] = {
        {"Charging \u2192 80%", "Charging to 80%"},
        {"81%\u2192100%", "81% to 100%"},
        {"Resting range \u00B7 tops up", "Resting range, tops up"},
        {"v1.2 \u00B7 up 3 days \u00B7 4 KB", "v1.2, up 3 days, 4 KB"},
        {"System Settings \u25B8 General \u25B8 Login Items",
         "System Settings, then General, then Login Items"},
        {"60\u201380%", "60 to 80%"},
        {"60% \u2013 80%", "60% to 80%"},
        {"In Battery, the small \u24D8 next to Charging",
         "In Battery, the small info button next to Charging"},
        // A symbol drawn alone between two figures says nothing.
        {"\u00B7", ""},
        {" \u2192 ", ""},
        // What has no such symbol, or keeps one that a reader says well, is said as shown.
        {"", ""},
        {"Step 2 of 5", "Step 2 of 5"},
        {"Replacing\u2026", "Replacing\u2026"},
        {"Type your password \u2014 nothing shows", "Type your password \u2014 nothing shows"},
        {"Login Items & Extensions", "Login Items & Extensions"},
        {"A\u2013Z", "A\u2013Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::spoken(QString::fromUtf8(c.shown)), QString::fromUtf8(c.said)) << c.shown;
}
