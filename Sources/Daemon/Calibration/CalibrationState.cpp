/*
 * Reads and writes calibration.json's object for CalibrationState, key by key. The readers never
 * throw: wrong types, missing keys, out-of-range integers and non-finite numbers fall back to 0,
 * to nothing or to idle, and runs that do not read are dropped one at a time. The writers emit
 * only the figures that are present, so parsing what was written gives back the same state except
 * lastTick, which is neither read nor written. Phase names go both ways through one table.
 */
#include "CalibrationState.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

using nlohmann::json;

namespace {

// Both name and calPhaseNamed search this one table, so a phase's stored text and its parsing stay
// in step.
constexpr std::array<std::pair<CalPhase, std::string_view>, 6> phaseNames{{
    {CalPhase::idle, "idle"},
    {CalPhase::fill, "fill"},
    {CalPhase::drain, "drain"},
    {CalPhase::refill, "refill"},
    {CalPhase::soak, "soak"},
    {CalPhase::restore, "restore"},
}};

// Times and banked seconds far beyond any real value are damage; the bound
// keeps them finite and convertible.
constexpr double numberBound = 1e15;

double number(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 0;
    double value = it->get<double>();
    // Example: 1e20 is read as 1e15, NaN or infinity as 0, and a missing or non-numeric key as 0.
    return std::isfinite(value) ? std::clamp(value, -numberBound, numberBound) : 0;
}

std::optional<int64_t> integer(const json& object, const char* key) {
    auto it = object.find(key);
    // Only integer JSON numbers count, so 5.0 gives nothing; an unsigned value above int64's
    // maximum, such as 2^63, also gives nothing rather than wrapping to a negative.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return it->get<int64_t>();
}

void put(json& object, const char* key, const std::optional<int64_t>& value) {
    // An absent figure writes no key, which integer then reads back as nothing.
    if (value) object[key] = *value;
}

CalPhase phaseOrIdle(const json& object) {
    auto it = object.find("phase");
    if (it == object.end() || !it->is_string()) return CalPhase::idle;
    // An unknown phase name also reads as idle, so a damaged file cannot leave the run in a phase
    // that does not exist.
    return calPhaseNamed(it->get<std::string>()).value_or(CalPhase::idle);
}

} // namespace

std::string_view name(CalPhase phase) {
    for (const auto& [p, text] : phaseNames)
        if (p == phase) return text;
    return "idle";
}

std::optional<CalPhase> calPhaseNamed(std::string_view text) {
    for (const auto& [p, name] : phaseNames)
        if (name == text) return p;
    return std::nullopt;
}

std::optional<CalRun> parseCalRun(const json& object) {
    if (!object.is_object()) return std::nullopt;
    auto at = object.find("at");
    // A run without a numeric finish time is skipped; each of its other figures is optional.
    if (at == object.end() || !at->is_number()) return std::nullopt;
    CalRun run;
    run.at = number(object, "at");
    run.beforeRaw = integer(object, "beforeRaw");
    run.afterRaw = integer(object, "afterRaw");
    run.beforeNominal = integer(object, "beforeNominal");
    run.afterNominal = integer(object, "afterNominal");
    run.design = integer(object, "design");
    run.cyclesBefore = integer(object, "cyclesBefore");
    run.cyclesAfter = integer(object, "cyclesAfter");
    return run;
}

std::optional<CalFailure> parseCalFailure(const json& value) {
    // Any string, whatever it says, reads as a stall charged to idle.
    if (value.is_string()) return CalFailure{"stalled", CalPhase::idle};
    if (!value.is_object()) return std::nullopt;
    auto reason = value.find("reason");
    if (reason == value.end() || !reason->is_string()) return std::nullopt;
    return CalFailure{reason->get<std::string>(), phaseOrIdle(value)};
}

CalibrationState parseCalibration(const json& object) {
    CalibrationState state;
    if (!object.is_object()) return state;
    state.phase = phaseOrIdle(object);
    state.startedAt = number(object, "startedAt");
    state.phaseSince = number(object, "phaseSince");
    state.soakBanked = number(object, "soakBanked");
    if (auto failure = object.find("lastFailure"); failure != object.end())
        state.lastFailure = parseCalFailure(*failure);
    if (auto runs = object.find("runs"); runs != object.end() && runs->is_array())
        for (const auto& entry : *runs)
            if (auto run = parseCalRun(entry)) state.runs.push_back(*run);
    // before is restored only when it is stored as an object, so a run that was interrupted by a
    // restart keeps its starting gauge.
    if (auto before = object.find("before"); before != object.end() && before->is_object())
        state.before = GaugeReading{integer(*before, "raw"), integer(*before, "nominal"),
                                    integer(*before, "design"), integer(*before, "cycles")};
    return state;
}

json calRunObject(const CalRun& run) {
    json object{{"at", run.at}};
    put(object, "beforeRaw", run.beforeRaw);
    put(object, "afterRaw", run.afterRaw);
    put(object, "beforeNominal", run.beforeNominal);
    put(object, "afterNominal", run.afterNominal);
    put(object, "design", run.design);
    put(object, "cyclesBefore", run.cyclesBefore);
    put(object, "cyclesAfter", run.cyclesAfter);
    return object;
}

json calibrationObject(const CalibrationState& state) {
    json runs = json::array();
    for (const auto& run : state.runs)
        runs.push_back(calRunObject(run));
    // lastTick is not written, so after a restart it is 0 and the first soak tick banks nothing.
    json object{
        {"phase", name(state.phase)},     {"startedAt", state.startedAt}, {"phaseSince", state.phaseSince},
        {"soakBanked", state.soakBanked}, {"runs", std::move(runs)},
    };
    if (state.before) {
        json before = json::object();
        put(before, "raw", state.before->raw);
        put(before, "nominal", state.before->nominal);
        put(before, "design", state.before->design);
        put(before, "cycles", state.before->cycles);
        object["before"] = std::move(before);
    }
    if (state.lastFailure)
        object["lastFailure"] = {{"reason", state.lastFailure->reason},
                                 {"phase", name(state.lastFailure->phase)}};
    return object;
}
