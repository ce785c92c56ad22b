#pragma once

#include "Logic/Calibration/CalibrationStatus.hpp"

#include <QString>
#include <cstdint>
#include <optional>

// The calibration page's computed texts, in the interface language.
namespace app::CalibrationWords {

// "96% health, measured on Mar 14, 2026." or "Last calibrated …", or nobody checked yet.
QString headline(const CalibrationStatus& cal);
// The paragraph under the headline.
QString detail(const CalibrationStatus& cal, std::optional<int> cycleCount);
// "57% → 15%" while the charge moves; none while idle or soaking.
std::optional<QString> progressLine(const CalibrationStatus& cal, int statusPct, int limit);

// A run's date, medium style.
QString day(Instant moment);
// Plain digits whatever the language: "5123 mAh", "312".
QString capacity(std::int64_t milliampHours);
QString count(std::int64_t value);
QString health(std::int64_t percent);

// The measured health of a run, if its figures allow one.
std::optional<std::int64_t> measuredHealth(const CalibrationStatus::Run& run);

} // namespace app::CalibrationWords
