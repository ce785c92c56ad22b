// One line of a history day file, as a damaged disk or another writer may
// leave it; both readers see it, and the service's own layout reads the same
// through either.
#include "Input.hpp"
#include "Logic/History/HistoryLine.hpp"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto line = fuzz::text(data, size);
    const auto canonical = app::parseCanonicalHistoryLine(line);
    if (canonical) fuzz::require(app::parseJsonHistoryLine(line) == canonical);
    auto sample = app::parseHistoryLine(line);
    if (!sample) return 0;
    // What the analysis relies on: plausible, finite readings.
    fuzz::require(sample->pct >= 0 && sample->pct <= 100);
    fuzz::require(std::isfinite(app::secondsSince1970(sample->date)));
    if (sample->temp) fuzz::require(std::isfinite(*sample->temp));
    return 0;
}
