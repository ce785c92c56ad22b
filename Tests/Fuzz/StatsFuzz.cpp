// stats.json as a damaged disk or another writer may leave it: the reader and
// what the counters go through on their way back to the file.
#include "Daemon/Files/Stats.hpp"
#include "Input.hpp"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const StatsRecord start{
        .protectedSeconds = 120, .since = 1.7e9, .topUpSince = 0, .atLimit = {}, .nativeBefore = {}};
    const StatsRecord record = parseStats(fuzz::parsed(fuzz::text(data, size)), start);
    fuzz::require(record.protectedSeconds >= 0 && std::isfinite(record.protectedSeconds));
    fuzz::require(std::isfinite(record.since) && std::isfinite(record.topUpSince));

    // Written and read again, the counters stay what they were.
    const StatsRecord again = parseStats(statsObject(record), start);
    fuzz::require(again.nativeBefore == record.nativeBefore);
    fuzz::require(again.protectedSeconds == static_cast<double>(wholeSeconds(record.protectedSeconds)));
    (void)statsObject(again).dump();
    return 0;
}
