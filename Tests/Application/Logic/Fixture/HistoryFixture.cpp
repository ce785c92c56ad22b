/*
 * Writes synthetic history for tests. A small Battery model is advanced one cadence step at a time
 * through each local day, and each step emits one JSON line. Lines for a day are written to a file
 * named after calendar::dayName. The one Battery carries its charge and temperature across day
 * boundaries, so consecutive files continue each other. TemporaryDirectory owns a uniquely named
 * directory and deletes it with its contents.
 */
#include "HistoryFixture.hpp"

#include "Logic/Time/LocalCalendar.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace app::test {
namespace {

// A Mac that spends the working hours on battery and the rest on its charger,
// held at an 80 % limit: it charges, holds, runs down and warms up in turn.
struct Battery {
    double pct = 62;
    bool plugged = true;
    const char* state = "allow";
    double temp = 30.5;

    // The battery is on the adapter before 9 and from 17 on. Below 80 % on the adapter it gains 1
    // % per 90 s and warms toward 36.5. At 80 % it holds and cools toward 29. Off the adapter it
    // loses 1 % per 420 s down to 12, warming before 13 h and cooling after, within 29 to 34.
    void advance(double localHour, double seconds) {
        plugged = localHour < 9 || localHour >= 17;
        if (plugged && pct < 80) {
            state = "allow";
            pct = std::min(80.0, pct + seconds / 90);
            temp = std::min(36.5, temp + seconds / 2400);
        } else if (plugged) {
            state = "hold";
            temp = std::max(29.0, temp - seconds / 3600);
        } else {
            state = "allow";
            pct = std::max(12.0, pct - seconds / 420);
            temp = std::max(29.0, std::min(34.0, temp + (localHour < 13 ? 1 : -1) * seconds / 7200));
        }
    }
};

} // namespace

std::size_t writeHistory(const std::filesystem::path& dir, Instant lastDay, int days, Cadence cadence) {
    std::filesystem::create_directories(dir);
    const auto last = calendar::startOfDay(lastDay);
    // If the calendar cannot resolve the day, nothing is written and the count is 0.
    if (!last) return 0;
    auto first = calendar::addDays(*last, -(days - 1));
    if (!first) return 0;
    // The start is normalised to a day start again, so the loop begins at local midnight.
    first = calendar::startOfDay(*first);
    const double step = static_cast<double>(cadence);
    Battery battery;
    std::size_t lines = 0;
    for (auto day = *first; day <= *last;) {
        const auto next = calendar::startOfDay(*calendar::addDays(day, 1));
        std::string text;
        // Times are whole seconds from ceil of each day's start. The cadence does not divide a day
        // evenly, so each day restarts its own sequence at its start rather than carrying an
        // offset.
        for (double t = std::ceil(secondsSince1970(day)); t < secondsSince1970(*next); t += step) {
            const double hour = (t - secondsSince1970(day)) / 3600;
            battery.advance(hour, step);
            char line[160];
            // Keys are in the service's order. ct is the temperature in tenths, so 30.5 is written
            // as 305, the percentage is truncated to an integer, and wt is 153 on the adapter and
            // -84 off it.
            const int n = std::snprintf(line, sizeof line,
                                        R"({"ct":%ld,"g":%s,"p":%d,"s":"%s","t":%ld,"wt":%ld})"
                                        "\n",
                                        std::lround(battery.temp * 10), battery.plugged ? "true" : "false",
                                        static_cast<int>(battery.pct), battery.state, static_cast<long>(t),
                                        battery.plugged ? 153L : -84L);
            text.append(line, static_cast<std::size_t>(n));
            ++lines;
        }
        std::ofstream(dir / (*calendar::dayName(day) + ".jsonl"), std::ios::binary) << text;
        day = *next;
    }
    return lines;
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovrin-logic-XXXXXX").string();
    // mkdtemp fills the XXXXXX in place. If it fails, path_ stays empty and the destructor removes
    // nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

} // namespace app::test
