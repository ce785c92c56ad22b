#include "Logic/Shell/AppSection.hpp"

#include <gtest/gtest.h>

using app::AppSection;

TEST(AppSection, NamesRoundTripAndUnknownNamesAreRefused) {
    for (auto section : {AppSection::today, AppSection::settings, AppSection::mac, AppSection::memory,
                         AppSection::calibration})
        EXPECT_EQ(app::appSection(app::name(section)), section);
    for (auto text : {"", "Today", "journal", "today "})
        EXPECT_EQ(app::appSection(text), std::nullopt) << text;
}
