#pragma once

// Gives macOS back the user's own limit, when Tovrin drives macOS's limit,
// holds it now (not idle) and knows what the user had; otherwise nothing.
void handBackNative();
