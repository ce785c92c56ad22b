/*
 * Builds the panel's one-line state from a flat set of facts. panelState checks the macOS lock
 * first, then takes the first matching rule from line, then adds a note about macOS's floor when
 * line gave no help. The order of the checks in line is the priority: service trouble, then a
 * failed limit check, then a hot pause, top-up, calibration and a disabled limit, and only after
 * that the battery's own state.
 */
#include "Logic/Panel/PanelState.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>

namespace app {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PanelState", text);
}

QString percent(int value) {
    return Fmt::percent(value);
}

PanelState line(const PanelFacts& f) {
    const int held = f.heldLimit;
    if (f.serviceState == ServiceState::stale) return {tr("Service stopped"), Tone::broken, {}};
    if (f.serviceState == ServiceState::awaitingApproval) return {tr("Service to allow"), Tone::todo, {}};
    if (f.serviceState == ServiceState::notInstalled) return {tr("Service to install"), Tone::todo, {}};
    // Only an explicit false counts here; an empty gateVerified means not checked yet and falls
    // through to the rules below.
    if (f.gateVerified == false) return {tr("Limit not working"), Tone::broken, {}};
    if (f.statusHot) {
        const QString temperature =
            f.statusTemp ? Fmt::oneDecimal(*f.statusTemp) + QStringLiteral(" °C") : QString();
        return {tr("Paused · %1").arg(temperature), Tone::moving, {}};
    }
    if (f.statusTopUp) {
        // Below 100 the top-up is still under way; at 100 it shows as held.
        if (f.charge < 100) return {tr("Top-up → %1").arg(percent(100)), Tone::moving, {}};
        return {tr("Top-up · %1").arg(percent(100)), Tone::held, {}};
    }
    if (f.calibrating) return {tr("Calibrating"), Tone::moving, {}};
    if (!f.enabled) return {tr("No limit"), Tone::idle, {}};
    if (f.state == QLatin1String("discharge"))
        return {tr("Discharging → %1").arg(percent(held)), Tone::moving, {}};
    if (f.state == QLatin1String("hold")) {
        // The tooltip appears only when the charge is above the held limit, discharge is on and
        // has failed; any other charge above the limit reads as plain "Above".
        if (f.charge > held && f.discharge && f.dischargeFailed)
            return {
                tr("Discharge not possible"), Tone::todo,
                tr("This charger won’t let Tovrin cut the power. Unplug and the battery comes back down to "
                   "%1; Tovrin tries again the next time you plug in.")
                    .arg(percent(held))};
        if (f.charge > held) return {tr("Above %1").arg(percent(held)), Tone::idle, {}};
        return {tr("Held at %1").arg(percent(held)), Tone::held, {}};
    }
    if (f.state == QLatin1String("allow") && f.statusPlugged) {
        // With macOS's own limit, a charge above the held limit reads as "Plugged in". In every
        // other case a charge at or above the limit reads as held, for example 82 with a held
        // limit of 80.
        if (f.usesNative && f.charge > held) return {tr("Plugged in"), Tone::idle, {}};
        if (f.charge >= held) return {tr("Held at %1").arg(percent(held)), Tone::held, {}};
        return {tr("Charging → %1").arg(percent(held)), Tone::moving, {}};
    }
    // No service rule matched, so the application's own plug reading decides.
    if (f.batteryPlugged) return {tr("Plugged in"), Tone::idle, {}};
    return {tr("On battery"), Tone::idle, {}};
}

} // namespace

PanelState panelState(const PanelFacts& f) {
    // The lock returns before line runs, so none of its rules and no floor note can apply.
    if (f.lockActive) {
        const QString major = QString::number(f.macOSMajor);
        return {tr("Not on macOS %1 yet").arg(major), Tone::todo,
                tr("Tovrin can’t hold your limit on macOS %1 yet: your battery charges as it would without "
                   "Tovrin. Until then, macOS can hold 80% on its own: System Settings ▸ Battery.")
                    .arg(major)};
    }
    PanelState state = line(f);
    // Explains why the line names a higher figure than the limit the user set.
    if (!state.help && f.nativeFloor && f.limit < *f.nativeFloor) {
        const QString floor = QString::number(*f.nativeFloor);
        state.help = tr("macOS won’t hold a limit below %1% on this Mac, so Tovrin holds %1%.").arg(floor);
    }
    return state;
}

int shownCharge(int statusPct, int batteryPct) {
    // A service reading of 0 or less counts as not given yet.
    return statusPct >= 1 ? statusPct : batteryPct;
}

} // namespace app
