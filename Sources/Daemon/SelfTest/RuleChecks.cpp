/*
 * Checks the pure decision rules against fixed expectations and records each outcome in a
 * SelfTestReport. The band rule under test is passed in and used for the band sweep and the sleep
 * plan, while the light check builds its band with policy::bounds directly. The native-limit
 * checks feed the outputs of one call back into the next, so that holds and charging attempts are
 * tested across successive calls. Nothing here touches files or globals.
 */
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Gate/Probe.hpp"
#include "Daemon/Native/NativePolicy.hpp"
#include "Daemon/Sleep/SleepPlan.hpp"
#include "SelfTest.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

// Plans are compared in text form so that a failure shows both plans; carryOn includes its target,
// and "?" covers any kind outside the three handled.
std::string text(const SleepPlan& plan) {
    switch (plan.kind()) {
    case SleepPlan::Kind::carryOn:
        return "carryOn(toward: " + std::to_string(plan.target()) + ")";
    case SleepPlan::Kind::freeze:
        return "freeze";
    case SleepPlan::Kind::leaveAlone:
        return "leaveAlone";
    }
    return "?";
}

void checkBand(SelfTestReport& r, BandRule bounds) {
    // 121 limits by 26 hysteresis values gives 3146 separate checks, including limits beyond 100.
    // Each band must be non-empty, and the lower bound passed in is always -1.
    for (int limit = 0; limit <= 120; ++limit)
        for (int hysteresis = 0; hysteresis <= 25; ++hysteresis) {
            const auto band = bounds(limit, -1, hysteresis);
            r.expect(band.lower < band.upper, "plage vide à limite=" + std::to_string(limit) +
                                                  " hystérésis=" + std::to_string(hysteresis));
        }
}

void checkSleep(SelfTestReport& r, BandRule bounds) {
    Settings cfg;
    cfg.limit = 75;
    cfg.hysteresis = 5; // floor 70
    // Each call copies cfg and changes only enabled. By default the adapter is connected, the
    // limit is on and no calibration is running; the band comes from the rule under test.
    const auto plan = [&](int pct, bool adapter = true, bool enabled = true, bool calibrating = false) {
        Settings s = cfg;
        s.enabled = enabled;
        return text(planSleep({.calibrating = calibrating,
                               .settings = s,
                               .adapter = adapter,
                               .pct = pct,
                               .band = bounds(s.limit, -1, s.hysteresis)}));
    };
    const std::string freeze = text(SleepPlan::freeze()), leave = text(SleepPlan::leaveAlone());
    // At 60 %, below the floor of 70, the plan must carry the charge up to the limit of 75.
    r.expectEqual(plan(60), text(SleepPlan::carryOn(75)),
                  "sous le plancher : porter la charge jusqu'à la limite");
    r.expectEqual(plan(72), freeze, "dans la plage : geler");
    r.expectEqual(plan(70), freeze, "pile sur le plancher : geler");
    r.expectEqual(plan(75), freeze, "pile sur la limite : geler");
    // Above the limit the plan freezes, so charging never turns into a discharge during sleep.
    r.expectEqual(plan(90), freeze, "au-dessus de la limite : geler, jamais décharger en dormant");
    r.expectEqual(plan(72, false), leave, "débranché : ne rien faire");
    r.expectEqual(plan(72, true, false), leave, "limite éteinte : ne rien faire");
    r.expectEqual(plan(60, true, true, true), leave, "séquence en cours : ne pas s'en mêler");
    // The sweep only adds a check when the plan is carryOn, and every such plan must start below
    // the floor.
    for (int pct = 0; pct <= 100; ++pct)
        if (plan(pct).starts_with("carryOn"))
            r.expect(pct < 70,
                     "réveil programmé à " + std::to_string(pct) + "% alors que le plancher est à 70");

    // Without readings, with a trickle and with a strong charger on a 6000 mAh battery.
    struct Estimate {
        // minutesToCharge from 10 to 100 % is tried with no readings at all, with a 101 mA trickle
        // and with a 20000 mA charger on a 6000 mAh design. Each result must stay within 5 to 45
        // minutes inclusive.
        std::optional<int64_t> design, current;
    } estimates[] = {{std::nullopt, std::nullopt}, {6000, 101}, {6000, 20000}};
    for (const auto& e : estimates) {
        const int minutes = minutesToCharge(10, 100, e.design, e.current);
        r.expect(minutes >= 5 && minutes <= 45,
                 "durée estimée bornée à 5–45 min (obtenu " + std::to_string(minutes) + ")");
    }
}

void checkWakeAndLight(SelfTestReport& r) {
    r.expect(policy::isFullWake(15), "réveil complet, écran allumé : décharger");
    r.expect(!policy::isFullWake(9), "réveil de maintenance, sans écran : attendre");

    // Only led and limit are set, so the hysteresis is the Settings default.
    const Settings cfg = parseConfig(nlohmann::json{{"led", true}, {"limit", 80}});
    const auto band = policy::bounds(cfg.limit, -1, cfg.hysteresis);
    struct Case {
        ChargeState state;
        int pct;
        LedMode want;
        const char* label;
    } cases[] = {
        {ChargeState::hold, 80, LedMode::green, "retenue à la limite : vert"},
        {ChargeState::hold, 77, LedMode::green, "retenue dans la plage : vert"},
        {ChargeState::discharge, 90, LedMode::blink, "décharge forcée : clignote"},
        {ChargeState::allow, 60, LedMode::blink, "en charge vers la limite : clignote"},
        {ChargeState::allow, 80, LedMode::orange, "charge permise sans but à atteindre : orange"},
    };
    // With a limit of 80, a hold gives green whether it sits at 80 or at 77, and both forced
    // discharge and charging from 60 give blink. Allow at 80, with no target left to reach, gives
    // orange.
    for (const auto& c : cases)
        r.expectEqual(
            name(policy::lightMode(cfg.led, true, c.state, cfg.enabled, std::nullopt, c.pct, band.upper)),
            name(c.want), c.label);
}

void checkProbe(SelfTestReport& r) {
    // Parsing runs with exceptions off, so output that is not valid JSON becomes a non-object and
    // the check compares an empty string instead of throwing.
    const auto answer = nlohmann::json::parse(
        probeJSON({.detection = GateFailure{GateFailure::Kind::systemLocked}}), nullptr, false);
    r.expectEqual(answer.is_object() ? answer.value("reason", "") : "", "system-locked",
                  "raison publiée au sondage");
}

void checkNative(SelfTestReport& r) {
    using native::StateInputs;
    // At 90 % with the limit at 80 and discharge off, the target is the current level of 90.
    const native::TargetInputs above{
        .pct = 90, .upper = 80, .limit = 80, .adapter = true, .discharge = false};
    const auto held = native::target(above);
    r.expectEqual(held.target, 90, "au-dessus, décharge éteinte : on retient où on est");
    auto later = above;
    later.pct = 87;
    // Carrying the first call's holdAt forward must keep the target at 90 even after the charge
    // has dropped to 87.
    later.holdAt = held.holdAt;
    r.expectEqual(native::target(later).target, 90, "la retenue ne glisse pas avec la charge");

    // With the target at 80, these cases show that 74 % is never held but 77 % is when the current
    // is 0. Positive current means charging, and negative current is a discharge only above the
    // target while the adapter is connected.
    struct Case {
        StateInputs in;
        ChargeState want;
        const char* label;
    } cases[] = {
        {{.currentMA = 0, .adapter = true, .target = 80, .pct = 20},
         ChargeState::allow,
         "branché à 20 %, charge pas encore ouverte : on attend la charge, on ne la retient pas"},
        {{.currentMA = 30, .adapter = true, .target = 80, .pct = 30},
         ChargeState::allow,
         "le cas du client : 30 % sous 80"},
        {{.currentMA = 0, .adapter = true, .target = 80, .pct = 74},
         ChargeState::allow,
         "sous la marge de repos de macOS : jamais retenue"},
        {{.currentMA = 0, .adapter = true, .target = 80, .pct = 77},
         ChargeState::hold,
         "dans la marge de repos, sans charge : retenue"},
        {{.currentMA = 0, .adapter = true, .target = 80, .pct = 80},
         ChargeState::hold,
         "à la limite : retenue"},
        {{.currentMA = 1500, .adapter = true, .target = 80, .pct = 77},
         ChargeState::allow,
         "dans la marge, en charge : en charge"},
        {{.currentMA = -1000, .adapter = true, .target = 80, .pct = 90},
         ChargeState::discharge,
         "au-dessus, macOS redescend : décharge"},
        {{.currentMA = -500, .adapter = true, .target = 80, .pct = 60},
         ChargeState::allow,
         "sous la limite, courant négatif : chargeur trop faible, pas une décharge"},
        {{.currentMA = -1000, .adapter = false, .target = 80, .pct = 90},
         ChargeState::allow,
         "débranché : rien à retenir"},
        {{.currentMA = 0, .adapter = true, .target = 100, .pct = 90},
         ChargeState::allow,
         "pas de limite : rien à retenir"},
    };
    for (const auto& c : cases)
        r.expectEqual(name(native::publishedState(c.in)), name(c.want), c.label);

    // When hot, the target drops to the level already reached (65), and publishing at that target
    // must give hold.
    const auto hot = native::target({.pct = 65, .upper = 80, .limit = 80, .adapter = true, .hot = true});
    const auto hotState =
        native::publishedState({.currentMA = 0, .adapter = true, .target = hot.target, .pct = 65});
    r.expect(hot.target == 65 && hotState == ChargeState::hold,
             "trop chaud : consigne au niveau atteint, retenue");

    // A fixed starting time; only the differences from it matter in these checks.
    const native::WallTime t0{std::chrono::seconds(1'800'000'000)};
    auto attempt = t0;
    // The attempt is fed back each minute for 31 steps on battery; after plugging in at 31
    // minutes, its start must be less than 600 s before that moment.
    for (auto t = t0; t <= t0 + 30min; t += 1min)
        attempt = native::attemptStart(false, attempt, t);
    attempt = native::attemptStart(true, attempt, t0 + 31min);
    r.expect(t0 + 31min - attempt < 600s,
             "30 min sur batterie ne comptent pas : une minute après le rebranchement, pas de refus");
    // Plugged in from t0, ten minutes later the attempt still starts at t0, which is at least 600
    // s back.
    r.expect(t0 + 10min - native::attemptStart(true, t0, t0 + 10min) >= 600s,
             "10 min branché sans que macOS tienne : là, c'est un refus");
    // Five minutes after plugging in, the attempt start stays at t0.
    r.expect(native::attemptStart(true, t0, t0 + 5min) == t0, "branché : l'attente court");
}

} // namespace

// Each group adds its checks to the same report, and the order does not change the outcomes.
void checkRules(SelfTestReport& report, BandRule bounds) {
    checkBand(report, bounds);
    checkSleep(report, bounds);
    checkWakeAndLight(report);
    checkProbe(report);
    checkNative(report);
}
