#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

// The fixed lists the Settings page offers, and how a stored value, which may
// lie off the list or anywhere in an int's range, finds the offer nearest to it.
namespace app {

namespace ThresholdChoice {
// The heat-pause temperatures, °C; 40 is the recommended one.
inline constexpr std::array<int, 3> values{35, 40, 45};
// 35, 40 or 45; ties go to the lower.
int nearest(int celsius);
// "Cautious", "Balanced" or "Relaxed": the word of the nearest threshold.
QString help(int celsius);
} // namespace ThresholdChoice

namespace RetentionChoice {
struct Option {
    int days;
    QString label;
};
// 30 days, 3 months, 1 year, 3 years.
const std::vector<Option>& options();
// The listed day count nearest to `days`; a tie keeps the shorter one.
int nearest(int days);
} // namespace RetentionChoice

namespace BlinkChoice {
// 0.5, 1.0 … 5.0 seconds, each computed from its index.
std::array<double, 10> values();
// "2.0 s" in the interface language.
QString label(double seconds);
// The stored period on the list: doubled, rounded half away from zero, halved,
// kept within 0.5 … 5.0; a non-number shows the default 2.0.
double nearest(double seconds);
} // namespace BlinkChoice

namespace TopUpChoice {
inline constexpr std::array<int, 2> values{0, 12}; // hours; 0 ends it at the unplug
// Any end other than the unplug shows as "After 12 hours".
int selected(int hours);
} // namespace TopUpChoice

namespace ProfileChoice {
inline constexpr std::array<int, 3> values{60, 75, 85}; // 75 is the recommended one
// The profile a limit is, if it is one.
std::optional<int> selected(int limit);
} // namespace ProfileChoice

namespace RestingChoice {
inline constexpr std::array<int, 3> values{2, 5, 10}; // 5 is the recommended one
inline constexpr int native = 5;                      // macOS's own limit tops up 5 below it
} // namespace RestingChoice

} // namespace app
