/*
 * Checks that takeConfig reads each settings key on its own from parsed JSON, keeping a field's
 * prior value when its key is missing, has the wrong type or a number that does not fit, and that
 * settingsPayload writes the settings as thirteen keys that read back equal. A document that is
 * not an object leaves every field as it was.
 */
#include "Logic/Service/SettingsValues.hpp"

#include <gtest/gtest.h>

using app::SettingsValues;
using Json = nlohmann::json;

// A number limit is truncated toward zero (85.9 to 85, -85.9 to -85), but 1e300 does not fit an
// int and leaves the default. Text, booleans for numbers and numbers for booleans are all refused.
// In the full case blinkSeconds stays at its default 2.0, since that config does not carry it.
TEST(SettingsValues, EachKeyIsTakenByItselfAndWrongTypesKeepTheField) {
    struct Case {
        const char* config;
        SettingsValues expected;
    };
    auto with = [](auto change) {
        SettingsValues v;
        change(v);
        return v;
    };
    const Case cases[] = {
        {R"({"limit": 85.9})", with([](auto& v) { v.limit = 85; })},
        {R"({"limit": -85.9})", with([](auto& v) { v.limit = -85; })},
        {R"({"limit": "85"})", {}},
        {R"({"limit": 1e300})", {}},
        {R"({"limit": true})", {}},
        {R"({"blinkSeconds": 3})", with([](auto& v) { v.blinkSeconds = 3.0; })},
        {R"({"blinkSeconds": 0.25})", with([](auto& v) { v.blinkSeconds = 0.25; })},
        {R"({"history": false})", with([](auto& v) { v.history = false; })},
        {R"({"history": 0})", {}},
        {R"({"enabled": false, "limit": 60, "discharge": true, "led": false, "thermal": true,
            "thermalLimit": 35, "topUp": true, "topUpHours": 4, "hysteresis": 3, "historyDays": 30,
            "calibrate": true, "calDrain": 10, "resetStats": true})",
         {false, 60, true, false, 2.0, true, 35, true, 4, 3, true, 30, true}},
        {R"([1, 2])", {}},
        {R"("limit")", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::takeConfig(Json::parse(c.config), {}), c.expected) << c.config;
}

TEST(SettingsValues, ThePayloadHoldsTheThirteenKeysAndExtrasReplaceThem) {
    SettingsValues v;
    v.limit = 70;
    const auto plain = app::settingsPayload(v);
    EXPECT_EQ(plain.size(), 13u);
    EXPECT_EQ(plain["limit"], 70);
    EXPECT_TRUE(plain["blinkSeconds"].is_number_float());

    // resetStats is not among the thirteen keys, so adding it makes fourteen, while an extra limit
    // replaces the plain one.
    const auto extra = app::settingsPayload(v, {{"resetStats", true}, {"limit", 50}});
    EXPECT_EQ(extra.size(), 14u);
    EXPECT_EQ(extra["limit"], 50);
    EXPECT_EQ(extra["resetStats"], true);
    // The plain payload, read back into defaults, gives the same values.
    EXPECT_EQ(app::takeConfig(plain, {}), v) << "what is sent reads back the same";
}
