// One line of a history day file, as a damaged disk or another writer may
// leave it.
#include "Input.hpp"
#include "Logic/History/HistoryLine.hpp"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sample = app::parseHistoryLine(fuzz::text(data, size));
    if (!sample) return 0;
    // What the analysis relies on: plausible, finite readings.
    fuzz::require(sample->pct >= 0 && sample->pct <= 100);
    fuzz::require(std::isfinite(app::secondsSince1970(sample->date)));
    if (sample->temp) fuzz::require(std::isfinite(*sample->temp));
    return 0;
}
