/*
 * Decides when a history sample is worth a line and renders a reading as one JSON line, with
 * temperature and watts kept as integer tenths.
 */
#include "HistoryLine.hpp"

#include "Daemon/Tick/Constants.hpp"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace history {

bool sampleDue(const std::optional<LastSample>& last, platform::clock::Seconds sinceLast,
               const LastSample& now) {
    using namespace constants;
    if (!last || last->state != now.state || last->plugged != now.plugged) return true;
    if (sinceLast < historyQuietSpan) return false;
    return last->pct != now.pct || std::fabs(now.temp - last->temp) >= historyTempStepC ||
           sinceLast >= historyLongestGap;
}

int64_t tenths(double value) {
    // std::round sends halves away from zero, so -1.25 W gives -13.
    return static_cast<int64_t>(std::round(value * 10));
}

std::string line(const Reading& r) {
    nlohmann::json object{
        {"t", std::chrono::duration_cast<std::chrono::seconds>(r.time.time_since_epoch()).count()},
        {"p", r.pct},
        {"s", r.state},
        {"g", r.plugged},
    };
    // "hot" appears only when true, and "ct" and "wt" only when read, so an absent key means false
    // or unread.
    if (r.hot) object["hot"] = true;
    if (r.temp) object["ct"] = tenths(*r.temp);
    if (r.watts) object["wt"] = tenths(*r.watts);
    return object.dump() + "\n";
}

} // namespace history
