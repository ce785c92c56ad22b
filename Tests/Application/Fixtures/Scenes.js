.pragma library

// The panel's review fixtures: each changes the defaults of the fixture models.
var panel = {
    "charging": { settings: { state: "allow", statusPct: 64, limit: 80 },
                  battery: { percentage: 64, isPluggedIn: true } },
    "holding": { settings: {}, battery: {}, history: { todaySamples: 40, todayAtFull: "1h 35 min" } },
    "discharging": { settings: { state: "discharge", statusPct: 91, limit: 75, discharge: true },
                     battery: { percentage: 91 } },
    "heat-pause": { settings: { statusHot: true, statusTemp: 41.5, state: "allow", statusPct: 57 },
                    battery: { percentage: 57, temperatureCelsius: 41.5 } },
    "top-up": { settings: { statusTopUp: true, topUp: true, state: "allow", statusPct: 93 },
                battery: { percentage: 93 } },
    "unreachable": { settings: { serviceState: 0 /* not installed */, canReachService: false, state: "unknown",
                                 statusPct: 0, gateVerified: null, statusTemp: null },
                     battery: { percentage: 72, isPluggedIn: false, healthPercent: null, temperatureCelsius: null,
                                cycleCount: null },
                     checkup: { level: "todo", summary: "One thing to do", fixTitle: "Install the service" } },
    "stopped": { settings: { serviceState: 6 /* stale */, state: "stale", gateVerified: null, statusPct: 78 },
                 battery: { percentage: 78 },
                 checkup: { level: "broken", summary: "Something’s wrong", fixTitle: "See what to do" } },
    "native-floor": { settings: { limit: 70, nativeFloor: 80, state: "allow", statusPct: 85 },
                      battery: { percentage: 85 }, lock: { macOSMajor: 27, usesNative: true } },
}

function apply(target, changes) {
    for (var key in changes) target[key] = changes[key]
}


// The Settings page's review fixtures.
var settingsPage = {
    "normal": { settings: { thermal: true, thermalLimit: 42 }, lock: {} },
    "limit-off": { settings: { enabled: false }, lock: {} },
    "locked": { settings: {}, lock: { active: true, macOSMajor: 27 } },
    "native-75": { settings: { limit: 75, nativeFloor: 80 }, lock: { macOSMajor: 27, usesNative: true } },
    "native-80": { settings: { limit: 80, nativeFloor: 80, hysteresis: 10 }, lock: { macOSMajor: 27, usesNative: true } },
    "unsupported": { settings: { discharge: true, dischargeSupported: false, ledSupported: false }, lock: {},
                     loginItem: { status: "requiresApproval" } },
    // The blink menu open on an off-list period (2.3 s shows as 2.5 s).
    "blink-menu": { settings: { blinkSeconds: 2.3 }, lock: {}, menu: "blinkChoice" },
    // The keys on "Keep for": its ring as the keyboard leaves it.
    "keyboard": { settings: {}, lock: {}, focus: "retentionChoice" },
    // The keys on the History switch: its card's help shows as the pointer's would.
    "help-focus": { settings: {}, lock: {}, focus: "historySwitch" },
    // The narrowest window: the longest labels, a failed login item, no update check yet.
    "narrow": { settings: { thermal: true, limit: 22, hysteresis: 3 }, lock: {}, width: 764,
                loginItem: { status: "notRegistered", error: "The operation couldn’t be completed. Operation not permitted" },
                updates: { lastCheck: null, available: "1.4" } },
}
