#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The charge settings as config.json holds them. Integer settings are kept as
// the file gives them (a "limit" of 150 stays 150, 5000000000 stays
// 5000000000), so a write gives them back unchanged; each user bounds its own
// value before any arithmetic (minutes × 60, hours × 3600, days × 86400).
struct Settings {
    bool enabled = true;
    std::int64_t limit = 80;
    bool discharge = false;
    bool led = true;
    double blinkSeconds = 2.0;
    bool thermal = false;
    std::int64_t thermalLimit = 40;
    bool topUp = false;
    std::int64_t topUpHours = 0; // below 1: no time limit
    std::int64_t hysteresis = 5;
    bool history = true;
    std::int64_t historyDays = 365;
    bool calibrate = false;
    std::int64_t calDrain = 15;
    std::int64_t calSoakMinutes = 60;
    bool resetStats = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Key by key, never failing: a key missing or of the wrong type takes its
// default; an integer key accepts a number with a fraction, truncated toward
// zero. Anything but an object gives all defaults.
Settings parseConfig(const nlohmann::json& object);

// The sixteen keys as the service writes them.
nlohmann::json configObject(const Settings& settings);

// Paths are the Mac's ("/Library/Application Support/Tovrin/config.json"),
// resolved under the system root when the file is opened.

// Nothing when the file is missing or unreadable, a link, larger than 64 KiB
// (said once), not JSON, or not an object. The file is parsed again only when
// it changed (another file, size or time); otherwise the last result stands.
std::optional<Settings> readConfig(const std::string& path);

// The one-shot requests a write may turn back to false (or true) without
// changing the record it is given.
struct ConfigOverrides {
    std::optional<bool> topUp = std::nullopt;
    std::optional<bool> resetStats = std::nullopt;
    std::optional<bool> calibrate = std::nullopt;
};

// Writes the record to gConfigPath, overrides applied, by temporary file and
// rename. False when nothing was written: the write failed (the next write
// tries again) or the data has been purged.
bool writeConfig(const Settings& settings, const ConfigOverrides& overrides = {});

// The settings that result from laying the keys of `incoming` over those of
// `stored`: a key not sent keeps its stored value, a sent key of the wrong type
// takes its default. Either side that is not an object counts as empty.
Settings mergeConfig(const nlohmann::json& stored, const nlohmann::json& incoming);

// Merges `incoming` into the file at gConfigPath (a missing or unreadable file
// counts as empty) and writes the result. False when nothing was written.
bool mergeIntoConfig(const nlohmann::json& incoming);
