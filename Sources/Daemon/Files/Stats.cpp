/*
 * Keeps the protected-time counters in globals and mirrors them to the stats file. readStats lays
 * the file's values over the current globals through parseStats, and writeStats turns the globals
 * into the stored object unless the data was purged. statsTick measures the wall time since its
 * previous call on every call, but adds a bounded step to the count and writes the file only while
 * protecting. resetProtectedTime zeroes the count, restamps its start to now and writes at once.
 */
#include "Stats.hpp"

#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "JsonFile.hpp"

#include <algorithm>
#include <cmath>

using nlohmann::json;

namespace {

// Far beyond any real count (about 30 million years) and exactly representable,
// so a count converts to an integer without overflow.
constexpr double countBound = 1e15;

// Integers are read as doubles too; a key that is missing, not numeric or not finite gives
// nothing.
std::optional<double> finiteNumber(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    double value = it->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

StatsRecord parseStats(const json& object, const StatsRecord& start) {
    StatsRecord r = start;
    if (!object.is_object()) return r;
    // Unlike "since", a missing or damaged count falls to 0 rather than keeping the start value; a
    // negative count also becomes 0, and 2e15 becomes 1e15.
    r.protectedSeconds = std::clamp(finiteNumber(object, "protectedSeconds").value_or(0), 0.0, countBound);
    // Only "since" keeps the value from `start` when the key is absent or unusable.
    if (auto since = finiteNumber(object, "since")) r.since = *since;
    r.topUpSince = finiteNumber(object, "topUpSince").value_or(0);
    auto atLimit = object.find("atLimit");
    r.atLimit =
        atLimit != object.end() && atLimit->is_boolean() ? std::optional(atLimit->get<bool>()) : std::nullopt;
    auto native = object.find("nativeBefore");
    // Cleared first, so an absent or non-integer key also drops any value carried in from `start`.
    r.nativeBefore.reset();
    if (native != object.end() && native->is_number_integer()) {
        constexpr std::int64_t bound = 1 << 20; // a percentage; anything near this is damage
        // The unsigned branch covers integers beyond the int64 range, which get<std::int64_t>
        // could not hold: 2^63 + 5 becomes 1048576. Negative values go through the signed clamp,
        // so -5000000 becomes -1048576.
        r.nativeBefore =
            native->is_number_unsigned()
                ? static_cast<std::int64_t>(std::min<std::uint64_t>(native->get<std::uint64_t>(), bound))
                : std::clamp<std::int64_t>(native->get<std::int64_t>(), -bound, bound);
    }
    return r;
}

json statsObject(const StatsRecord& r) {
    json object{
        {"protectedSeconds", wholeSeconds(r.protectedSeconds)},
        {"since", r.since},
        {"topUpSince", r.topUpSince},
        {"atLimit", r.atLimit.value_or(false)},
    };
    // The key is left out when unknown, which parseStats reads back as no value.
    if (r.nativeBefore) object["nativeBefore"] = *r.nativeBefore;
    return object;
}

double protectedStep(double elapsedSeconds) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(elapsedSeconds > 0)) return 0;
    return std::min(elapsedSeconds, constants::statsStepLimit.count());
}

std::int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    // Truncation is toward zero: 12.9 gives 12 and -2.7 gives -2.
    return static_cast<std::int64_t>(std::trunc(std::clamp(seconds, -countBound, countBound)));
}

StatsRecord currentStats() {
    return StatsRecord{gProtectedSeconds, gStatsSince, gTopUpSince, gAtLimit, gNativeBefore};
}

void readStats() {
    auto object = readJsonObject(constants::statsPath);
    if (!object) return;
    StatsRecord r = parseStats(*object, currentStats());
    gProtectedSeconds = r.protectedSeconds;
    gStatsSince = r.since;
    gTopUpSince = r.topUpSince;
    gAtLimit = r.atLimit;
    gNativeBefore = r.nativeBefore;
}

void writeStats() {
    if (gPurged) return;
    writeJsonObject(constants::statsPath, statsObject(currentStats()));
}

void statsTick(bool protecting) {
    auto now = platform::clock::now();
    // The tick time moves on even when not protecting, so time spent unprotected is never counted
    // by a later protecting tick.
    double elapsed = std::chrono::duration<double>(now - gLastStatsTick).count();
    gLastStatsTick = now;
    if (!protecting) return;
    // The sum is held at countBound, so the count cannot grow past what wholeSeconds publishes.
    gProtectedSeconds = std::min(gProtectedSeconds + protectedStep(elapsed), countBound);
    writeStats();
}

void resetProtectedTime() {
    gProtectedSeconds = 0;
    // The start of the count is stamped with the current wall time in seconds since 1970.
    gStatsSince = platform::clock::secondsSince1970(platform::clock::now());
    writeStats();
}
