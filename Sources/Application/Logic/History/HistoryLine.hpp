#pragma once

#include "Logic/History/HistorySample.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace app {

// One line of a day file, as the service writes it:
//   {"ct":315,"g":true,"p":80,"s":"allow","t":1773497100,"wt":-52}
// Anything but a JSON object with a time "t" and an integral percentage "p"
// yields nothing. The line must already be valid UTF-8.
std::optional<HistorySample> parseHistoryLine(std::string_view line);

// The two readers behind it. The canonical one takes only the service's own
// layout (its keys in order, no spaces, plain integers) and yields nothing for
// anything else; the JSON one reads any valid object. Where the canonical one
// gives a sample, the JSON one gives the same.
std::optional<HistorySample> parseCanonicalHistoryLine(std::string_view line);
// The lines from `text` on that are in the service's own layout, each ended
// by '\n' or by `end`, appended to `out`: where the first other line starts,
// or `end`.
const char* readCanonicalHistoryLines(const char* text, const char* end, std::vector<HistorySample>& out);
std::optional<HistorySample> parseJsonHistoryLine(std::string_view line);

} // namespace app
