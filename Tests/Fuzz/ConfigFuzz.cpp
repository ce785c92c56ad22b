// config.json as any local writer may leave it: the settings reader, the merge
// of the application's keys, and the arithmetic the tick does on the result.
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Native/NativePolicy.hpp"
#include "Daemon/Tick/Policy.hpp"
#include "Input.hpp"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    const Settings settings = parseConfig(fuzz::parsed(bytes));

    // What the service writes back reads as what it wrote.
    fuzz::require(parseConfig(configObject(settings)) == settings);

    // The bytes split in two: a stored file and the keys a client sends.
    const std::size_t cut = bytes.find('\n');
    if (cut != std::string_view::npos) {
        const Settings merged =
            mergeConfig(fuzz::parsed(bytes.substr(0, cut)), fuzz::parsed(bytes.substr(cut + 1)));
        fuzz::require(parseConfig(configObject(merged)) == merged);
    }

    const policy::Band band = policy::bounds(settings.limit, -1, settings.hysteresis);
    fuzz::require(band.lower <= band.upper);
    (void)policy::soakSeconds(settings.calSoakMinutes);
    (void)policy::heatPaused(settings.thermal, true, 41.0, settings.thermalLimit, false);
    (void)policy::topUp({.requested = settings.topUp,
                         .adapter = true,
                         .hours = settings.topUpHours,
                         .since = 1.7e9,
                         .now = 1.8e9});
    const auto target = native::target(
        {.pct = 50, .upper = band.upper, .limit = settings.limit, .adapter = true, .refused = 75});
    fuzz::require(target.target >= 1 && target.target <= 100);
    (void)native::limitText(settings.limit);
    return 0;
}
