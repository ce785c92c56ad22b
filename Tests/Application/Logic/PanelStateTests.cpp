/*
 * Checks panelState, which reduces PanelFacts to a status text, a tone and an optional tooltip,
 * along with shownCharge. Each case starts from a plugged-in Mac holding 80 % and changes only a
 * few facts, so the table shows which rule fires first when several apply. The tooltip cases put
 * the lock text before the discharge-failure text, then the native-floor text, and show none once
 * the limit reaches the floor.
 */
#include "Logic/Panel/PanelState.hpp"

#include <gtest/gtest.h>

using app::PanelFacts;
using app::ServiceState;
using app::Tone;

namespace {

// A running service holding 80 % on a plugged-in Mac at 80 %.
PanelFacts holding() {
    PanelFacts f;
    // The service's state is a plain word. Unknown words such as "stale" fall through to the
    // plugged flags.
    f.state = "hold";
    // There are two plugged flags. When the service says unplugged but the battery says plugged,
    // the text still reads plugged in.
    f.statusPlugged = true;
    f.batteryPlugged = true;
    f.charge = 80;
    return f;
}

struct Case {
    const char* name;
    PanelFacts facts;
    QString text;
    Tone tone;
};

// Applies the lambda to a fresh holding() copy, so each case names only the facts it changes.
template <typename Change> PanelFacts with(Change change) {
    auto f = holding();
    change(f);
    return f;
}

} // namespace

TEST(PanelState, RulesApplyInOrder) {
    // Rows run from the strongest rule down. The lock beats service state and gate, and a stale
    // service with a failed gate reads as stopped. Approval and install needs come next, and other
    // service states fall through. A failed gate is broken, but an untested one is not. Then come
    // heat, top-up, calibration, a disabled limit, and finally the service's word against the
    // charge.
    const Case cases[] = {
        {"lock wins over everything", with([](auto& f) {
             f.lockActive = true;
             f.macOSMajor = 27;
             f.serviceState = ServiceState::stale;
             f.gateVerified = false;
         }),
         "Not on macOS 27 yet", Tone::todo},
        {"a stopped service that last failed its check", with([](auto& f) {
             f.serviceState = ServiceState::stale;
             f.gateVerified = false;
         }),
         "Service stopped", Tone::broken},
        {"approval before install", with([](auto& f) { f.serviceState = ServiceState::awaitingApproval; }),
         "Service to allow", Tone::todo},
        {"not installed", with([](auto& f) { f.serviceState = ServiceState::notInstalled; }),
         "Service to install", Tone::todo},
        {"other states go on", with([](auto& f) { f.serviceState = ServiceState::outdated; }), "Held at 80%",
         Tone::held},
        {"gate failed", with([](auto& f) { f.gateVerified = false; }), "Limit not working", Tone::broken},
        {"gate not yet tested", with([](auto& f) { f.gateVerified = std::nullopt; }), "Held at 80%",
         Tone::held},
        {"hot wins over top-up", with([](auto& f) {
             f.statusHot = true;
             // The temperature is shown to one decimal after the separator. Without one, the
             // separator and its trailing space stay in the text.
             f.statusTemp = 41.5;
             f.statusTopUp = true;
         }),
         "Paused · 41.5 °C", Tone::moving},
        {"hot without a temperature keeps its space", with([](auto& f) { f.statusHot = true; }), "Paused · ",
         Tone::moving},
        {"top-up under way", with([](auto& f) {
             f.statusTopUp = true;
             // Top-up below 100 is still moving. At 100 the same case reads as held.
             f.charge = 99;
         }),
         "Top-up → 100%", Tone::moving},
        {"top-up done", with([](auto& f) {
             f.statusTopUp = true;
             f.charge = 100;
         }),
         "Top-up · 100%", Tone::held},
        {"calibrating", with([](auto& f) { f.calibrating = true; }), "Calibrating", Tone::moving},
        {"limit off while the service still holds", with([](auto& f) { f.enabled = false; }), "No limit",
         Tone::idle},
        {"discharging", with([](auto& f) { f.state = "discharge"; }), "Discharging → 80%", Tone::moving},
        {"discharge failed above the limit", with([](auto& f) {
             // "Discharge not possible" needs a charge above the limit plus both discharge flags.
             f.charge = 85;
             f.discharge = true;
             f.dischargeFailed = true;
         }),
         "Discharge not possible", Tone::todo},
        {"one above the limit", with([](auto& f) { f.charge = 81; }), "Above 80%", Tone::idle},
        {"exactly at the limit", holding(), "Held at 80%", Tone::held},
        {"native limit lets the charge sit above", with([](auto& f) {
             f.state = "allow";
             f.usesNative = true;
             // With the native limit, allow at 85 reads as plugged in. Without it, the same facts
             // read as held.
             f.charge = 85;
         }),
         "Plugged in", Tone::idle},
        {"allow above the limit without the native limit", with([](auto& f) {
             f.state = "allow";
             f.charge = 85;
         }),
         "Held at 80%", Tone::held},
        {"charging towards the limit", with([](auto& f) {
             f.state = "allow";
             f.charge = 79;
         }),
         "Charging → 80%", Tone::moving},
        {"service says unplugged, battery says plugged", with([](auto& f) {
             f.state = "allow";
             f.statusPlugged = false;
         }),
         "Plugged in", Tone::idle},
        {"unplugged", with([](auto& f) {
             f.state = "allow";
             f.statusPlugged = false;
             f.batteryPlugged = false;
         }),
         "On battery", Tone::idle},
        {"a stale word falls through to the battery", with([](auto& f) {
             f.state = "stale";
             f.batteryPlugged = false;
         }),
         "On battery", Tone::idle},
        {"the held limit is the native floor", with([](auto& f) {
             // The limit is 75, under a native floor of 80, and the text shows heldLimit, 80.
             f.limit = 75;
             f.nativeFloor = 80;
             f.heldLimit = 80;
         }),
         "Held at 80%", Tone::held},
    };
    for (const auto& c : cases) {
        const auto state = app::panelState(c.facts);
        EXPECT_EQ(state.text, c.text) << c.name;
        EXPECT_EQ(state.tone, c.tone) << c.name;
    }
}

TEST(PanelState, Tooltips) {
    auto locked = holding();
    locked.lockActive = true;
    locked.macOSMajor = 27;
    locked.nativeFloor = 85; // the lock's own tooltip returns before the floor's is considered
    EXPECT_EQ(app::panelState(locked).help,
              QStringLiteral("Tovrin can’t hold your limit on macOS 27 yet: your battery charges as it would "
                             "without Tovrin. Until then, macOS can hold 80% on its own: System Settings ▸ "
                             "Battery."));

    auto failed = holding();
    failed.charge = 90;
    failed.discharge = true;
    failed.dischargeFailed = true;
    // Limit 75 under floor 80 with a failed discharge: the tooltip names 80, and the discharge
    // text wins over the floor text.
    failed.limit = 75;
    failed.nativeFloor = 80;
    EXPECT_EQ(app::panelState(failed).help,
              QStringLiteral("This charger won’t let Tovrin cut the power. Unplug and the battery comes back "
                             "down to 80%; Tovrin tries again the next time you plug in."));

    auto floored = holding();
    floored.limit = 75;
    floored.nativeFloor = 80;
    EXPECT_EQ(app::panelState(floored).help,
              QStringLiteral("macOS won’t hold a limit below 80% on this Mac, so Tovrin holds 80%."));

    // The floor tooltip appears only when the limit is below the floor, so at 80 against 80 there
    // is none.
    auto atFloor = floored;
    atFloor.limit = 80;
    EXPECT_EQ(app::panelState(atFloor).help, std::nullopt);
    EXPECT_EQ(app::panelState(holding()).help, std::nullopt);
}

TEST(PanelState, ShownChargeIsTheServicesOnceItReportedOne) {
    // A first argument of 0 means the service has reported nothing, so the second, 64, is shown.
    // Any nonzero value, even 1, is used as it is.
    EXPECT_EQ(app::shownCharge(0, 64), 64);
    EXPECT_EQ(app::shownCharge(1, 64), 1);
    EXPECT_EQ(app::shownCharge(77, 64), 77);
}
