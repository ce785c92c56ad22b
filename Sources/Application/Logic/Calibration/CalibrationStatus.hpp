#pragma once

#include "Logic/Time/Instant.hpp"

#include <QString>
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace app {

// The calibration state the charge service publishes in status.json's "cal"
// object, and every sentence the calibration page and the panel say about it.
struct CalibrationStatus {
    enum class Phase { idle, fill, drain, refill, soak, restore };
    // The five steps of a run, in run order.
    static constexpr std::array<Phase, 5> steps{Phase::fill, Phase::drain, Phase::refill, Phase::soak,
                                                Phase::restore};

    struct Run {
        Instant at;
        std::optional<std::int64_t> beforeRaw; // mAh
        std::optional<std::int64_t> afterRaw;
        std::optional<std::int64_t> afterNominal;
        std::optional<std::int64_t> design;
        std::optional<std::int64_t> cyclesAfter;

        // A capacity as a whole percentage of the design capacity.
        std::optional<std::int64_t> pct(std::optional<std::int64_t> capacity) const;
    };

    struct Failure {
        QString reason; // "stalled", "legacy" or any other word
        Phase phase = Phase::idle;
        std::optional<QString> legacyText;

        QString text() const;
    };

    Phase phase = Phase::idle;
    std::optional<Instant> startedAt;
    double soakBanked = 0;         // seconds
    double soakSeconds = 3600;     // seconds
    std::int64_t drainTarget = 15; // %
    std::vector<Run> runs;         // oldest first
    std::optional<Failure> lastFailure;

    CalibrationStatus() = default;
    // Never fails: anything unexpected keeps the default.
    explicit CalibrationStatus(const nlohmann::json& cal);

    std::optional<QString> trend() const;
    std::optional<QString> verdict() const;
    std::optional<QString> macOSGap() const;
};

std::string_view name(CalibrationStatus::Phase phase);
std::optional<CalibrationStatus::Phase> calibrationPhase(std::string_view name);
QString label(CalibrationStatus::Phase phase, std::int64_t drainTarget);
QString reason(CalibrationStatus::Phase phase);

} // namespace app
