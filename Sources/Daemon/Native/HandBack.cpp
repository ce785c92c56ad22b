#include "HandBack.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "NativeLimit.hpp"
#include "NativePolicy.hpp"

void handBackNative() {
    if (!gGate || gGate->mechanism != ChargeGate::Mechanism::nativeLimit || gNativeIdle || !gNativeBefore)
        return;
    // A limit the client cannot take (70, say) goes back as off.
    const int value = native::handBackValue(*gNativeBefore);
    const bool ok = NativeLimit::write(value, false);
    gNativeWritten.reset();
    log("macOS limit handed back: " + native::limitText(value) + (ok ? "" : " \u26A0\uFE0F refused"));
}
