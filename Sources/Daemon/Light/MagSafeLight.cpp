#include "MagSafeLight.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Startup/ServiceLoop.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/Tick.hpp"

#include <algorithm>
#include <string>

namespace {

using namespace constants;

bool onNativeLimit() {
    return gGate && gGate->mechanism == ChargeGate::Mechanism::nativeLimit;
}

} // namespace

bool blinkStepDue(platform::clock::Seconds sinceLastStep, double blinkSeconds) {
    return sinceLastStep.count() >= std::max(blinkSeconds, shortestBlinkSeconds);
}

void setLED(uint8_t value) {
    if (!gLedSupported) return;
    // Handed to macOS on its own limit: left alone from then on.
    if (onNativeLimit() && value == LED_SYSTEM && gLastLed == LED_SYSTEM) return;
    const auto shown = readKey("ACLC");
    if (shown && !shown->empty() && shown->front() == value) {
        gLastLed = value;
        gLedDriftLogged = false;
        return;
    }
    // A read that failed (the controller not answering) tells nothing of who set the light.
    const bool takenBack = shown && !shown->empty();
    if (takenBack && gLastLed == value && !gLedDriftLogged) {
        log("\u26A0\uFE0F LED reprise par le système \u2014 Tovrin la remet à " + std::to_string(value));
        gLedDriftLogged = true;
    }
    writeKey("ACLC", {value});
    gLastLed = value;
}

void syncBlinkTimer() {
    const bool wanted = gMode == LedMode::blink && gLedSupported && !isPassive();
    if (!wanted) {
        gBlinkTimer.reset();
        return;
    }
    if (!gBlinkTimer) gBlinkTimer = BlinkTimer::start(ServiceLoop::loop(), ledTick);
}

void ledTick() {
    // A service that went passive hands the light back and never blinks again.
    if (isPassive()) return handBackLight();
    if (!gLedSupported || gMode != LedMode::blink) return;
    const auto now = platform::clock::now();
    if (!blinkStepDue(now - gLastBlink, gBlinkSeconds)) return;
    gBlinkOn = !gBlinkOn;
    gLastBlink = now;
    gLastLed.reset(); // the alternation is not macOS taking the light back
    setLED(gBlinkOn ? LED_GREEN : LED_OFF);
}

void showLightMode(LedMode mode) {
    if (gLedSupported) {
        switch (mode) {
        case LedMode::system:
            setLED(LED_SYSTEM);
            break;
        case LedMode::green:
            setLED(LED_GREEN);
            break;
        case LedMode::orange:
            setLED(LED_ORANGE);
            break;
        case LedMode::blink:
            break;
        }
    }
    syncBlinkTimer();
}

void handBackLight() {
    if (gLedSupported) writeKey("ACLC", {LED_SYSTEM});
    lightHandedBack();
}

void lightHandedBack() {
    gBlinkTimer.reset();
    gMode = LedMode::system;
    gLastLed = LED_SYSTEM;
}
