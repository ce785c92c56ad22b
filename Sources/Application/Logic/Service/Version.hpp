#pragma once

#include <string_view>

// Dotted version numbers ("1.2", "0.9.9").
namespace app::version {

// −1, 0 or 1. Missing or non-numeric parts count as 0, so 1.2 equals 1.2.0
// and 1.2b counts as 1.0; empty parts are dropped; a part may carry a sign;
// parts compare as numbers of any length (1.10 is above 1.9).
int compare(std::string_view a, std::string_view b);

// Only digits between the dots, and no empty part: "1.2" is plain, "1.2-beta",
// "1..2" and "?" are not.
bool isPlain(std::string_view version);

} // namespace app::version
