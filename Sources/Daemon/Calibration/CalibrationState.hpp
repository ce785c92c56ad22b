#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A calibration run takes the battery through a full cycle so that its gauge
// relearns the capacity. This is its state as calibration.json keeps it.

enum class CalPhase { idle, fill, drain, refill, soak, restore };

std::string_view name(CalPhase phase);
// Nothing for a text that names no phase.
std::optional<CalPhase> calPhaseNamed(std::string_view text);

// The gauge at one moment; each figure only when the battery reports it.
struct GaugeReading {
    std::optional<int64_t> raw;     // mAh, full-charge capacity before the gauge's correction
    std::optional<int64_t> nominal; // mAh
    std::optional<int64_t> design;  // mAh
    std::optional<int64_t> cycles;
    bool operator==(const GaugeReading&) const = default;
};

// One finished run.
struct CalRun {
    double at = 0; // seconds since 1970, when it finished
    std::optional<int64_t> beforeRaw{}, afterRaw{}, beforeNominal{}, afterNominal{}, design{}, cyclesBefore{},
        cyclesAfter{};
    bool operator==(const CalRun&) const = default;
};

// Why a run stopped, and in which phase.
struct CalFailure {
    std::string reason;
    CalPhase phase = CalPhase::idle;
    bool operator==(const CalFailure&) const = default;
};

struct CalibrationState {
    CalPhase phase = CalPhase::idle;
    double startedAt = 0;  // seconds since 1970, start of the current (or last) run
    double phaseSince = 0; // seconds since 1970
    double soakBanked = 0; // seconds at full charge on the adapter during the soak
    double lastTick = 0;   // seconds since 1970 of the last advance; 0 = none; never stored
    std::optional<GaugeReading> before;
    std::vector<CalRun> runs; // oldest first
    std::optional<CalFailure> lastFailure;
    bool operator==(const CalibrationState&) const = default;
};

// Runs kept; a newer one drops the oldest.
inline constexpr std::size_t mostCalRuns = 40;

// Key by key, never failing: anything but an object gives the initial state;
// runs that do not read are skipped one by one.
CalibrationState parseCalibration(const nlohmann::json& object);
std::optional<CalRun> parseCalRun(const nlohmann::json& object);
// A plain string is the older form of a stall.
std::optional<CalFailure> parseCalFailure(const nlohmann::json& value);

// calibration.json's object; a run's object is also status.json's.
nlohmann::json calibrationObject(const CalibrationState& state);
nlohmann::json calRunObject(const CalRun& run);
