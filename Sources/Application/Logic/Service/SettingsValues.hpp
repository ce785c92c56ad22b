#pragma once

#include <nlohmann/json.hpp>

// The thirteen charge settings the application reads from config.json and
// sends to the charge service, with the values a fresh installation starts at.
namespace app {

struct SettingsValues {
    bool enabled = true;
    int limit = 80;
    bool discharge = false;
    bool led = true;
    double blinkSeconds = 2.0;
    bool thermal = false;
    int thermalLimit = 40;
    bool topUp = false;
    int topUpHours = 0;
    int hysteresis = 5;
    bool history = true;
    int historyDays = 365;
    bool calibrate = false;

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// Takes each of the thirteen keys of `config` that has a usable value; every
// other field keeps its value. Nothing is bounded here: the service bounds what
// it uses. A whole config that is not an object changes nothing.
SettingsValues takeConfig(const nlohmann::json& config, SettingsValues values);

// The push: the thirteen keys with `values`, then every entry of `extra` laid
// over them (an extra "limit" replaces the field's).
nlohmann::json settingsPayload(const SettingsValues& values,
                               const nlohmann::json& extra = nlohmann::json::object());

} // namespace app
