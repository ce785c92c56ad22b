/*
 * Checks how app sections map to and from text: the names that round-trip through app::name and
 * app::appSection, the command-line words app::named accepts, and each section's window title,
 * owning tab and sub-page flag. Each test walks a table of cases and streams the offending input
 * when an expectation fails.
 */
#include "Logic/Shell/AppSection.hpp"

#include <gtest/gtest.h>

using app::AppSection;

// app::appSection accepts only the exact name app::name gives. The empty string, a capitalised
// title, an older command-line word and a trailing space all yield nullopt.
TEST(AppSection, NamesRoundTripAndUnknownNamesAreRefused) {
    for (auto section : {AppSection::today, AppSection::settings, AppSection::mac, AppSection::memory,
                         AppSection::calibration})
        EXPECT_EQ(app::appSection(app::name(section)), section);
    for (auto text : {"", "Today", "journal", "today "})
        EXPECT_EQ(app::appSection(text), std::nullopt) << text;
}

// app::named goes beyond app::appSection by also taking older words and mapping several onto one
// section, such as automation and charge to settings. It still refuses changes of case, padding,
// titles and option-style flags.
TEST(AppSection, CommandLineWordsNameTheirSectionExactly) {
    const struct {
        const char* word;
        std::optional<AppSection> section;
    } cases[] = {
        // The older words still found in launchers and scripts.
        {"journal", AppSection::today},
        {"automation", AppSection::settings},
        {"charge", AppSection::settings},
        {"about", AppSection::mac},
        {"advanced", AppSection::mac},
        {"pilot", AppSection::calibration},
        {"memory", AppSection::memory},
        // Exact and case-sensitive: titles, other spellings and options name nothing.
        {"Settings", std::nullopt},
        {"", std::nullopt},
        {"mac ", std::nullopt},
        {"This Mac", std::nullopt},
        {"--settings", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::named(c.word), c.section) << '"' << c.word << '"';
}

// Memory and calibration are the two sub-pages and report today as their tab, while the three
// top-level sections are their own tab. Titles are compared as UTF-8 QStrings so that a non-ASCII
// title would still match.
TEST(AppSection, SubPagesBelongToTodaysTabAndTitleTheWindow) {
    const struct {
        AppSection section;
        const char* title;
        AppSection tab;
        bool subPage;
    } cases[] = {
        {AppSection::today, "Today", AppSection::today, false},
        {AppSection::settings, "Settings", AppSection::settings, false},
        {AppSection::mac, "This Mac", AppSection::mac, false},
        {AppSection::memory, "Long memory", AppSection::today, true},
        {AppSection::calibration, "Calibration", AppSection::today, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::title(c.section), QString::fromUtf8(c.title));
        EXPECT_EQ(app::tabOf(c.section), c.tab) << c.title;
        EXPECT_EQ(app::isSubPage(c.section), c.subPage) << c.title;
    }
}
