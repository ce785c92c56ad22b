#pragma once

// The service ships inside the application bundle. When the bundle has been
// gone for the grace period, the service hands charging, the adapter and the
// light back to macOS and goes dormant; when it comes back, the service takes
// the charge again. Nothing happens without a bundle to watch (`gAppPath`).

// Checks the bundle and moves between present, missing and dormant.
void checkAppPresence();

// Watches the bundle for its removal or renaming; while it cannot be opened,
// checks every 60 s instead (also while dormant, so that a reinstalled
// application is noticed without a restart).
void watchApp();
