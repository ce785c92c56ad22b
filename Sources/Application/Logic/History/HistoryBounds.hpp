#pragma once

// Plausibility bounds of a history line: a damaged line must not reach the
// arithmetic of the analysis with a moment in another millennium or a charge
// of 2^63 percent.
namespace app {

inline bool plausibleTime(double seconds) {
    return seconds >= 0 && seconds <= 1e11; // up to the year 5138
}
inline bool plausiblePct(double pct) {
    return pct >= 0 && pct <= 100;
}
inline bool plausibleCelsius(double celsius) {
    return celsius >= -100 && celsius <= 200;
}

} // namespace app
