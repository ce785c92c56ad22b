#pragma once

#include "Daemon/Light/LedMode.hpp"
#include "Platform/Clock.hpp"

#include <cstdint>

// The MagSafe connector's light ("ACLC"), on Macs that have it: written to
// tell the limiter's state, rewritten when macOS takes it back, and blinked
// by a timer that exists only while the mode is `blink`.

// Writes one "ACLC" value unless the light already shows it; says once when
// macOS changed what the service had set.
void setLED(uint8_t value);

// Starts or stops the blink timer to match `gMode`.
void syncBlinkTimer();

// One blink step, run by the timer.
void ledTick();

// The tick's part: the steady modes written, then the timer matched to the mode.
void showLightMode(LedMode mode);

// The service goes passive: the blink stops and macOS gets the light back.
void handBackLight();
// The same when the light was already written back with the charge keys.
void lightHandedBack();

// Whether a blink step is due: the half-period is the setting, but never under 0.3 s.
bool blinkStepDue(platform::clock::Seconds sinceLastStep, double blinkSeconds);
