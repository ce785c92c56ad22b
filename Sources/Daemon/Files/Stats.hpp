#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// The counters the service keeps across restarts in stats.json.
struct StatsRecord {
    double protectedSeconds = 0;
    double since = 0;      // seconds since 1970: when the protected-time count began
    double topUpSince = 0; // seconds since 1970; 0 = no top-up
    std::optional<bool> atLimit;
    std::optional<std::int64_t> nativeBefore; // the user's own macOS limit, 100 = off
};

// The record a stats.json object gives, starting from `start` (the values in
// force before the file was read): each key is taken when present with a
// fitting type. Damaged numbers are brought into range.
StatsRecord parseStats(const nlohmann::json& object, const StatsRecord& start);
nlohmann::json statsObject(const StatsRecord& record);

// How much one stats tick adds while protecting: the time since the last tick,
// at most 60 s (sleep or a stalled loop adds no more), never negative (a clock
// set back takes nothing away).
double protectedStep(double elapsedSeconds);

// A count of seconds as a JSON integer: the fraction dropped, and a value
// that is not finite or beyond any sane count published as 0 or the bound.
std::int64_t wholeSeconds(double seconds);

// The globals to and from stats.json.
StatsRecord currentStats();
void readStats();
// Silent on failure; nothing once the data has been purged.
void writeStats();

// The 20 s timer's block. `protecting`: on the adapter and holding or
// discharging, as the tick last found it.
void statsTick(bool protecting);

// The "resetStats" request: the count starts again now.
void resetProtectedTime();
