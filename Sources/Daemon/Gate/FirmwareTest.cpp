/*
 * Runs the "--fwtest" tool, which shows whether the firmware band stops charging on this Mac.
 * After checking for root and opening the controller, it detects the gate without waiting; only
 * when the mechanism is the firmware band does it set a band below the present charge, arm it, and
 * print the battery current and armed state five times, 3 s apart. It then disarms and prints one
 * last sample. A missing gate or another mechanism is reported and still exits 0; only a non-root
 * run or an unopened controller give 1.
 */
#include "FirmwareTest.hpp"

#include "Daemon/Startup/ToolOutput.hpp"
#include "Daemon/Tick/PowerState.hpp"
#include "Shared/Battery/SmartBattery.hpp"
#include "Shared/SMC/SMC.hpp"

#include <algorithm>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr platform::clock::Seconds sampleEvery = 3s;
constexpr int samples = 5;

// Unreadable battery properties or current print as 0 mA, the same as a true zero.
long long currentMA() {
    auto props = SmartBattery::properties();
    auto current = props ? SmartBattery::amperageMA(*props) : std::nullopt;
    return current.value_or(0);
}

std::string sample(const ChargeGate& gate) {
    return "B0AC=" + std::to_string(currentMA()) +
           " mA  armed=" + (gate.chargingIsStopped() ? "true" : "false");
}

void testBand(const ChargeGate& gate) {
    auto power = powerState();
    // Without a power reading the charge is taken as 100 %, which gives a band of 80–85 %.
    int pct = power ? power->pct : 100;
    auto band = firmwareTestBand(pct);
    // Stored in the globals because ChargeGate::setCharging takes the band bounds from them.
    gFirmwareUpper = band.upper;
    gFirmwareLower = band.lower;
    writeOut("firmware mode detected (bfD0/bfE0/bfF0). battery " + std::to_string(pct) + "%.\n");
    writeOut("arming band " + std::to_string(band.lower) + "\u2013" + std::to_string(band.upper) +
             "% via ChargeGate.setCharging for 15 s\u2026\n");
    // True here means charging stopped, which arms the band; false disarms it.
    gate.setCharging(true);
    for (int i = 0; i < samples; ++i) {
        platform::clock::sleepFor(sampleEvery);
        writeOut("  " + sample(gate) + "\n");
    }
    gate.setCharging(false);
    platform::clock::sleepFor(sampleEvery);
    writeOut("disarmed. " + sample(gate) + "\n");
}

} // namespace

FirmwareBand firmwareTestBand(int pct) {
    pct = std::clamp(pct, 0, 100);
    // Upper is 15 points and lower 20 points below the charge: at 62 % the band is 42–47 %, and at
    // 30 % both ends sit at 20 %.
    return {std::max(pct - 15, 20), std::max(pct - 20, 20)};
}

int runFirmwareTest() {
    if (geteuid() != 0) {
        fatal("--fwtest has to run as root (sudo).");
        return 1;
    }
    if (smc::SMCOpen(gConn) != platform::kIOReturnSuccess) {
        gConn = 0;
        writeOut("Could not open AppleSMC.\n");
        return 1;
    }
    auto detection = ChargeGate::detect(false);
    if (auto* failure = std::get_if<GateFailure>(&detection)) {
        writeOut("no usable charge control: " + failure->detail() + "\n");
    } else if (auto gate = std::get<ChargeGate>(detection);
               gate.mechanism != ChargeGate::Mechanism::firmwareBand) {
        writeOut("this Mac uses " + std::string(displayName(gate.mechanism)) +
                 ", not the firmware band \u2014 nothing to test here.\n");
    } else {
        gGate = gate;
        testBand(gate);
    }
    // The connection is closed and gConn reset on every path past a successful open.
    smc::SMCClose(gConn);
    gConn = 0;
    return 0;
}
