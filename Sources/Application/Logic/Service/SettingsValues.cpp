/*
 * Reads the thirteen charge settings from config.json over existing values, and builds the JSON
 * pushed to the service. takeConfig changes a field only when its key holds the right JSON type.
 * Booleans must be real booleans, integers go through truncatedInt, and blinkSeconds takes any
 * number; every other field keeps the caller's value. settingsPayload writes all thirteen keys,
 * then lays the members of extra over them.
 */
#include "Logic/Service/SettingsValues.hpp"

#include "Logic/Service/JsonValues.hpp"

namespace app {
namespace {

void takeBool(const nlohmann::json& config, const char* key, bool& field) {
    // A wrong type, for example "true" as a string, leaves the field unchanged.
    if (const auto& v = member(config, key); v.is_boolean()) field = v.get<bool>();
}

void takeInt(const nlohmann::json& config, const char* key, int& field) {
    // Truncated, so 80.7 becomes 80; a value outside int's range, or not a number, leaves the
    // field unchanged.
    if (const auto v = truncatedInt(member(config, key))) field = *v;
}

} // namespace

SettingsValues takeConfig(const nlohmann::json& config, SettingsValues values) {
    if (!config.is_object()) return values;
    takeBool(config, "enabled", values.enabled);
    takeInt(config, "limit", values.limit);
    takeBool(config, "discharge", values.discharge);
    takeBool(config, "led", values.led);
    // blinkSeconds is the one double field, so it takes the number untruncated.
    if (const auto v = number(member(config, "blinkSeconds"))) values.blinkSeconds = *v;
    takeBool(config, "thermal", values.thermal);
    takeInt(config, "thermalLimit", values.thermalLimit);
    takeBool(config, "topUp", values.topUp);
    takeInt(config, "topUpHours", values.topUpHours);
    takeInt(config, "hysteresis", values.hysteresis);
    takeBool(config, "history", values.history);
    takeInt(config, "historyDays", values.historyDays);
    takeBool(config, "calibrate", values.calibrate);
    return values;
}

nlohmann::json settingsPayload(const SettingsValues& values, const nlohmann::json& extra) {
    nlohmann::json payload = {
        {"enabled", values.enabled},           {"limit", values.limit},
        {"discharge", values.discharge},       {"led", values.led},
        {"blinkSeconds", values.blinkSeconds}, {"thermal", values.thermal},
        {"thermalLimit", values.thermalLimit}, {"topUp", values.topUp},
        {"topUpHours", values.topUpHours},     {"hysteresis", values.hysteresis},
        {"history", values.history},           {"historyDays", values.historyDays},
        {"calibrate", values.calibrate},
    };
    // A non-object extra is ignored. Each of its keys either replaces one of the thirteen or adds
    // a new key to the payload.
    if (extra.is_object())
        for (const auto& [key, value] : extra.items())
            payload[key] = value;
    return payload;
}

} // namespace app
