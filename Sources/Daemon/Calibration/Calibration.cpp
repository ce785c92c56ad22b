/*
 * Connects the calibration steps to the service's shared state `gCal`. Each entry point checks the
 * phase, calls the matching calibration:: function with the wall clock, saves calibration.json and
 * logs a line. The save always follows the state change, so a restart reads back the phase just
 * entered. advanceCalibration is the per-tick driver: it turns the step that calibration::advance
 * reports into entering a phase, finishing with a fresh gauge reading, or stopping as stalled.
 */
#include "Calibration.hpp"

#include "CalibrationSequence.hpp"
#include "Daemon/Files/JsonFile.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Shared/Battery/SmartBattery.hpp"

namespace {

// Seconds as a double, the unit in which every time in CalibrationState is kept and compared.
double nowSince1970() {
    return std::chrono::duration<double>(platform::clock::now().time_since_epoch()).count();
}

void enterPhase(CalPhase phase) {
    calibration::enter(gCal, phase, nowSince1970());
    writeCalibration();
    log(calibration::enteredLine(phase));
}

void finishCalibration() {
    const auto after = readCapacity();
    // Copied before finish because finish resets gCal.before, and the log line still needs the
    // capacity the run began with.
    const auto before = gCal.before;
    calibration::finish(gCal, after, nowSince1970());
    writeCalibration();
    log(calibration::finishedLine(before, after));
}

} // namespace

void readCalibration() {
    // A missing or non-object file becomes a null json, which parseCalibration turns into the idle
    // initial state.
    gCal = parseCalibration(readJsonObject(constants::calibrationPath).value_or(nlohmann::json()));
}

void writeCalibration() {
    if (gPurged) return;
    writeJsonObject(constants::calibrationPath, calibrationObject(gCal));
}

std::optional<GaugeReading> readCapacity() {
    const auto props = SmartBattery::properties();
    if (!props) return std::nullopt;
    return GaugeReading{SmartBattery::mAh(*props, "AppleRawMaxCapacity"),
                        SmartBattery::mAh(*props, "NominalChargeCapacity"),
                        SmartBattery::mAh(*props, "DesignCapacity"), SmartBattery::cycleCount(*props)};
}

void startCalibration() {
    if (gCal.phase != CalPhase::idle) return;
    // The gauge is read before start so that the run keeps the capacity it began from; an
    // unreadable battery still starts, just with no reading.
    const auto before = readCapacity();
    calibration::start(gCal, nowSince1970(), before);
    writeCalibration();
    log(calibration::startedLine(before));
}

void stopCalibration(const std::optional<std::string>& reason, const std::optional<CalPhase>& phase) {
    if (gCal.phase == CalPhase::idle) return;
    const CalPhase failed = calibration::stop(gCal, reason, phase);
    writeCalibration();
    log(calibration::stoppedLine(reason, failed));
}

bool advanceCalibration(int64_t pct, bool adapter, int64_t restoreTarget, int64_t drainFloor,
                        double soakSeconds) {
    const auto next = calibration::advance(gCal, {.pct = pct,
                                                  .adapter = adapter,
                                                  .restoreTarget = restoreTarget,
                                                  .drainFloor = drainFloor,
                                                  .soakSeconds = soakSeconds,
                                                  .now = nowSince1970()});
    // Only finish and stall end the run, so only they return true and let the caller clear the
    // request.
    switch (next.step) {
    case calibration::Step::none:
        return false;
    case calibration::Step::enter:
        enterPhase(next.phase);
        return false;
    case calibration::Step::finish:
        finishCalibration();
        return true;
    case calibration::Step::stall:
        stopCalibration("stalled", next.phase);
        return true;
    }
    return false;
}
