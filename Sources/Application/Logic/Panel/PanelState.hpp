#pragma once

#include "Logic/Service/ServiceState.hpp"

#include <QString>
#include <optional>

// The panel's one-line state: what the charge system is doing right now, its
// colour class and an optional tooltip. The first rule that matches wins:
// what stops the limit from working, then what the service is doing, then
// what the battery is doing.
namespace app {

enum class Tone { held, moving, idle, todo, broken };

struct PanelFacts {
    // This macOS
    bool lockActive = false; // no limit can be held at all
    int macOSMajor = 0;
    bool usesNative = false; // the limit is held through macOS's own
    // The service, as the settings model mirrors it
    ServiceState serviceState = ServiceState::running;
    std::optional<bool> gateVerified;
    bool statusHot = false;
    std::optional<double> statusTemp;
    bool statusTopUp = false;
    bool calibrating = false; // a calibration phase other than idle
    bool enabled = true;
    QString state; // "allow", "hold", "discharge", "stale", "unknown"
    bool discharge = false;
    bool dischargeFailed = false;
    bool statusPlugged = false;
    std::optional<int> nativeFloor;
    int limit = 80;
    int heldLimit = 80;
    // The application's own reading and the figure the panel shows
    bool batteryPlugged = false;
    int charge = 0;
};

struct PanelState {
    QString text;
    Tone tone = Tone::idle;
    std::optional<QString> help;
};

PanelState panelState(const PanelFacts& facts);

// The charge the panel shows: the service's reading once it has given one
// (1 % or more), the application's own before that.
int shownCharge(int statusPct, int batteryPct);

} // namespace app
