#pragma once

#include <string_view>

// Whole texts onto standard output or error, past short writes and
// interruptions. False when the stream is closed.
bool writeOut(std::string_view text);
bool writeErr(std::string_view text);

// "⛔️ " + text + line feed on standard error.
void fatal(std::string_view text);
