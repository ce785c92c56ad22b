/*
 * Checks small panel helpers against fixed inputs with no shared state. readingTiles turns
 * optional readings into four titled tiles, with a dash for anything missing. footerWord picks the
 * footer text and attention dot from a checkup level. dropDownOrigin places the panel under the
 * tray icon but keeps it on screen. PanelStatus::target chooses the charge target from the
 * calibration phase, top-up and limit.
 */
#include "Logic/Panel/DropDownPlace.hpp"
#include "Logic/Panel/PanelFooter.hpp"
#include "Logic/Panel/PanelStatus.hpp"
#include "Logic/Panel/ReadingTiles.hpp"

#include <gtest/gtest.h>

using app::AttentionDot;
using CheckupLevel = app::Checkup::Level;

TEST(ReadingTiles, ValuesAndFallbacks) {
    app::TileFacts full;
    full.healthPercent = 93;
    // batteryTemperature is preferred over statusTemperature and shown to one decimal, so 31.44
    // reads 31.4 °C.
    full.batteryTemperature = 31.44;
    full.statusTemperature = 40.0;
    full.cycleCount = 1234;
    // TodayAtFull pairs a count with its text. 48 is enough for the text to show, while the 1
    // further down is not.
    full.today = app::TodayAtFull{48, "1h 35"};
    const auto tiles = app::readingTiles(full);
    ASSERT_EQ(tiles.size(), 4u);
    const QString titles[] = {"Health", "Temperature", "Cycles", "At 100% today"};
    const QString values[] = {"93%", "31.4 °C", "1234", "1h 35"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i].title, titles[i]);
        EXPECT_EQ(tiles[i].value, values[i]);
        // Only the health tile, index 0, is accented.
        EXPECT_EQ(tiles[i].accent, i == 0);
    }

    app::TileFacts empty;
    for (const auto& tile : app::readingTiles(empty))
        EXPECT_EQ(tile.value, "—") << tile.title.toStdString();
    EXPECT_TRUE(app::readingTiles(empty)[0].accent); // health is accented even when missing

    app::TileFacts fromStatus;
    // With no battery reading, the status temperature is used: 38.25 shows as 38.3 °C.
    fromStatus.statusTemperature = 38.25;
    fromStatus.today = app::TodayAtFull{1, "0 min"};
    const auto partial = app::readingTiles(fromStatus);
    EXPECT_EQ(partial[1].value, "38.3 °C");
    EXPECT_EQ(partial[3].value, "—"); // one sample is not a day read yet
}

TEST(PanelFooter, WordAndDotFollowTheLevel) {
    const struct {
        CheckupLevel level;
        QString word;
        AttentionDot dot;
    } cases[] = {
        {CheckupLevel::ok, "Service running", AttentionDot::none},
        {CheckupLevel::off, "Service running", AttentionDot::none},
        {CheckupLevel::todo, "One thing to do", AttentionDot::todo},
        {CheckupLevel::broken, "One thing to do", AttentionDot::broken},
    };
    for (const auto& c : cases) {
        const auto footer = app::footerWord(c.level, "One thing to do");
        EXPECT_EQ(footer.word, c.word);
        EXPECT_EQ(footer.dot, c.dot);
    }
}

TEST(DropDownPlace, UnderTheIconOnTheScreenOrTopRight) {
    // 340 and 400 act as the panel's width and height. An icon at x 1000, 24 wide, has its centre
    // at 1012, so x = 1012 - 170 and y = the icon's bottom edge, 28. With no geometry or empty
    // geometry, the panel sits 4 in from the top right. For a bottom icon it sits 4 above the
    // icon. At the screen edges x is clamped with no margin.
    const app::ScreenRect screen{0, 0, 1920, 1080};
    const struct {
        const char* name;
        std::optional<app::ScreenRect> icon;
        app::ScreenPoint origin;
    } cases[] = {
        {"no geometry: top right", std::nullopt, {1920 - 340 - 4, 4}},
        {"empty geometry counts as none", app::ScreenRect{0, 0, 0, 0}, {1920 - 340 - 4, 4}},
        {"centred under the icon", app::ScreenRect{1000, 0, 24, 24}, {1012 - 170, 28}},
        {"kept on the screen at the right", app::ScreenRect{1900, 0, 20, 24}, {1920 - 340, 28}},
        {"kept on the screen at the left", app::ScreenRect{0, 0, 24, 24}, {0, 28}},
        {"above a tray at the bottom", app::ScreenRect{1000, 1056, 24, 24}, {1012 - 170, 1056 - 400 - 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::dropDownOrigin(c.icon, screen, 340, 400), c.origin) << c.name;
}

TEST(PanelStatus, TargetFollowsTheCalibrationStepThenTopUpThenTheLimit) {
    using Phase = app::CalibrationStatus::Phase;
    const struct {
        Phase phase;
        bool topUp;
        int target;
    } cases[] = {
        {Phase::fill, false, 100}, {Phase::refill, false, 100}, {Phase::soak, false, 100},
        {Phase::drain, true, 15},  {Phase::restore, true, 80},  {Phase::idle, true, 100},
        {Phase::idle, false, 80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::PanelStatus::target(c.phase, 15, c.topUp, 80), c.target) << app::name(c.phase);
}
