#pragma once

// The service's one decision: read the settings and the battery, decide
// whether it may charge, must hold or must run down, enforce that, and
// publish it. Every event source ends here; a pass depends only on the files,
// the readings and a few memories, so running it twice in a row is harmless.
void evaluate();

// The service has handed everything back (dormant, released, or purged on
// macOS's own limit): the tick and the light's blink do nothing.
bool isPassive();
