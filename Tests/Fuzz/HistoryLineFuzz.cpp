// One line of a history day file, as a damaged disk or another writer may
// leave it; both readers see it, and the service's own layout reads the same
// through either. Read as a day file's text, the lines read in the service's
// layout are those that read alone, up to the first other one.
#include "Input.hpp"
#include "Logic/History/HistoryLine.hpp"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto line = fuzz::text(data, size);
    const auto canonical = app::parseCanonicalHistoryLine(line);
    if (canonical) fuzz::require(app::parseJsonHistoryLine(line) == canonical);

    std::vector<app::HistorySample> read;
    const char* const end = line.data() + line.size();
    const char* const stop = app::readCanonicalHistoryLines(line.data(), end, read);
    std::size_t index = 0;
    for (auto rest = line;;) {
        const auto lineEnd = rest.find('\n');
        const auto one = app::parseCanonicalHistoryLine(rest.substr(0, lineEnd));
        if (rest.data() == stop) {
            fuzz::require(stop == end || !one);
            break;
        }
        fuzz::require(one && index < read.size() && read[index++] == *one);
        if (lineEnd == std::string_view::npos) {
            fuzz::require(stop == end);
            break;
        }
        rest.remove_prefix(lineEnd + 1);
    }
    fuzz::require(index == read.size());

    auto sample = app::parseHistoryLine(line);
    if (!sample) return 0;
    // What the analysis relies on: plausible, finite readings.
    fuzz::require(sample->pct >= 0 && sample->pct <= 100);
    fuzz::require(std::isfinite(app::secondsSince1970(sample->date)));
    if (sample->temp) fuzz::require(std::isfinite(*sample->temp));
    return 0;
}
