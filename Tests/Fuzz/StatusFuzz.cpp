// status.json as the application reads it (any process of the service's user,
// or a damaged disk, may have written it): the mirror of its fields and the
// calibration status read from its "cal" object, with the sentences made of it.
#include "Input.hpp"
#include "Logic/Calibration/CalibrationStatus.hpp"
#include "Logic/Service/StatusMirror.hpp"

namespace {

void say(const app::CalibrationStatus& cal) {
    (void)cal.trend();
    (void)cal.verdict();
    (void)cal.macOSGap();
    (void)app::label(cal.phase, cal.drainTarget);
    if (cal.lastFailure) (void)cal.lastFailure->text();
    for (const auto& run : cal.runs) {
        (void)run.pct(run.afterRaw);
        (void)run.pct(run.afterNominal);
        (void)run.pct(run.beforeRaw);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json status = fuzz::parsed(fuzz::text(data, size));
    constexpr double now = 1.8e9;
    (void)app::statusIsFresh(status, now);
    const app::StatusMirror mirror = app::mirrorStatus(status, now, true);
    say(app::CalibrationStatus(mirror.cal));
    // The calibration object alone, as the calibration page is given it.
    say(app::CalibrationStatus(status));
    return 0;
}
