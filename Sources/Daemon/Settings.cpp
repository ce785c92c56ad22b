/*
 * Converts config.json between JSON and Settings. Parsing starts from the Settings defaults and
 * takes each key only when its JSON type fits, clamping integers to the 32-bit range and blink
 * seconds to ±1e9. Writing always emits every field. The merge helpers lay incoming keys over the
 * stored object before parsing, so unknown or mistyped keys leave the stored or default values in
 * place.
 */
#include "Settings.hpp"

#include "Globals.hpp"
#include "JsonFile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

constexpr double intFloor = std::numeric_limits<std::int32_t>::min();
constexpr double intCeiling = std::numeric_limits<std::int32_t>::max();
// A blink step beyond this is nonsense; the bound keeps any conversion of it to
// milliseconds inside 64 bits.
constexpr double blinkBound = 1e9;

// A missing key or any non-boolean, such as 1 or "true", leaves the field unchanged.
void readBool(const json& object, const char* key, bool& field) {
    auto it = object.find(key);
    if (it != object.end() && it->is_boolean()) field = it->get<bool>();
}

// Every 32-bit value is exact as a double, so clamping and then truncating
// gives the integer the file means, within range.
void readInt(const json& object, const char* key, std::int64_t& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    double value;
    // An unsigned value above INT32_MAX goes straight to the ceiling without converting a huge
    // value to double, so 5000000000 becomes 2147483647.
    if (it->is_number_unsigned())
        value = it->get<std::uint64_t>() > static_cast<std::uint64_t>(intCeiling) ? intCeiling
                                                                                  : it->get<double>();
    else if (it->is_number_integer())
        value = static_cast<double>(it->get<std::int64_t>());
    else if (it->is_number_float())
        value = it->get<double>();
    else
        return;
    if (std::isnan(value)) return;
    // Truncation goes toward zero: 70.9 becomes 70 and -3.7 becomes -3. Infinities clamp to the
    // bounds, while NaN leaves the field unchanged.
    field = static_cast<std::int64_t>(std::trunc(std::clamp(value, intFloor, intCeiling)));
}

void readSeconds(const json& object, const char* key, double& field) {
    auto it = object.find(key);
    // Any JSON number type is accepted. Unlike readInt, infinities are ignored here rather than
    // clamped.
    if (it == object.end() || !it->is_number()) return;
    double value = it->get<double>();
    if (std::isfinite(value)) field = std::clamp(value, -blinkBound, blinkBound);
}

json objectOrEmpty(const json& value) {
    return value.is_object() ? value : json::object();
}

} // namespace

Settings parseConfig(const json& object) {
    Settings s;
    // A non-object gives the defaults unchanged.
    if (!object.is_object()) return s;
    readBool(object, "enabled", s.enabled);
    readInt(object, "limit", s.limit);
    readBool(object, "discharge", s.discharge);
    readBool(object, "led", s.led);
    readSeconds(object, "blinkSeconds", s.blinkSeconds);
    readBool(object, "thermal", s.thermal);
    readInt(object, "thermalLimit", s.thermalLimit);
    readBool(object, "topUp", s.topUp);
    readInt(object, "topUpHours", s.topUpHours);
    readInt(object, "hysteresis", s.hysteresis);
    readBool(object, "history", s.history);
    readInt(object, "historyDays", s.historyDays);
    readBool(object, "calibrate", s.calibrate);
    readInt(object, "calDrain", s.calDrain);
    readInt(object, "calSoakMinutes", s.calSoakMinutes);
    readBool(object, "resetStats", s.resetStats);
    return s;
}

json configObject(const Settings& s) {
    return json{
        {"enabled", s.enabled},
        {"limit", s.limit},
        {"discharge", s.discharge},
        {"led", s.led},
        {"blinkSeconds", s.blinkSeconds},
        {"thermal", s.thermal},
        {"thermalLimit", s.thermalLimit},
        {"topUp", s.topUp},
        {"topUpHours", s.topUpHours},
        {"hysteresis", s.hysteresis},
        {"history", s.history},
        {"historyDays", s.historyDays},
        {"calibrate", s.calibrate},
        {"calDrain", s.calDrain},
        {"calSoakMinutes", s.calSoakMinutes},
        {"resetStats", s.resetStats},
    };
}

// nullopt means only that no object could be read; an object with mistyped values still yields
// Settings.
std::optional<Settings> readConfig(const std::string& path) {
    auto object = readJsonObject(path);
    if (!object) return std::nullopt;
    return parseConfig(*object);
}

// When gPurged is set nothing is written at all. The overrides change only the written copy, never
// the caller's settings.
void writeConfig(const Settings& settings, const ConfigOverrides& overrides) {
    if (gPurged) return;
    Settings written = settings;
    if (overrides.topUp) written.topUp = *overrides.topUp;
    if (overrides.resetStats) written.resetStats = *overrides.resetStats;
    if (overrides.calibrate) written.calibrate = *overrides.calibrate;
    writeJsonObject(gConfigPath, configObject(written));
}

// The overlay is shallow: each incoming top-level key replaces the stored one, while stored keys
// that are absent from incoming survive. A non-object on either side counts as empty.
Settings mergeConfig(const json& stored, const json& incoming) {
    json merged = objectOrEmpty(stored);
    if (incoming.is_object())
        for (const auto& [key, value] : incoming.items())
            merged[key] = value;
    return parseConfig(merged);
}

Settings mergeIntoConfig(const json& incoming) {
    // A missing or unreadable file merges into an empty object. The merged settings are returned
    // even when writeConfig skips the write.
    Settings merged = mergeConfig(readJsonObject(gConfigPath).value_or(json::object()), incoming);
    writeConfig(merged);
    return merged;
}
