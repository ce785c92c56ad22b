.pragma library

// The This Mac page's review fixtures: each changes the defaults of the fixture models.
var scenes = {
    "all-set": {},
    "two-things": { login: { status: "requiresApproval" },
                    updates: { available: "1.0.2" } },
    "service-stopped": { settings: { serviceState: 6 /* stale */, state: "stale", daemonVersion: null,
                                     daemonUptime: null, gateVerified: null } },
    "awaiting-approval": { settings: { serviceState: 1 /* awaiting approval */, daemonInstalled: false,
                                       serviceNeedsApproval: true, canReachService: false, daemonVersion: null,
                                       daemonUptime: null, chargeMode: null, smcKeys: [], gateVerified: null } },
    "troubleshooting": { open: true },
    "confirmation": { open: true, confirming: true },
    // The last update check failed.
    "update-failed": { updates: { unreachable: true } },
    // The narrowest window: the page is 764 pt wide.
    "narrow": { pageWidth: 764, login: { status: "requiresApproval" }, updates: { available: "1.0.2" } },
    "migration-fallback": { settings: { serviceState: 2 /* needs migration */, serviceNeedsMigration: true,
                                        migrationFallback: true } },
}

function apply(target, changes) {
    for (var key in changes) target[key] = changes[key]
}
