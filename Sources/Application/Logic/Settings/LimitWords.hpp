#pragma once

#include <QString>
#include <optional>

// The limit card's words: the usage profiles, the resting ranges and their
// labels, and what the figure and its line say.
namespace app {

namespace Advice {
// "Plugged in most of the time" for 75, … "Set by hand" off the list.
QString profileLine(int limit);
QString profileDetail(int limit);
// The profile segment's tooltip: the line, " · ", the detail.
QString profileHelp(int limit);
} // namespace Advice

namespace LimitWords {
// "As soon as it dips a little" for 2, "After a small drop" for 5, else "After a real drop".
QString restLine(int range);
// "below 75%": the top-up point, never under 20.
QString restingLabel(int limit, int range);
// "60%": a profile's label.
QString profileLabel(int limit);
// The resting field's tooltip: macOS's own top-up under its limit, else how the battery rests.
QString restingHelp(bool usesNative, int macOSMajor, int limit);
QString restingField(); // "Resting range · tops up"
QString off();          // the figure while limiting is off
// The profile line while limiting is on, "macOS charges as usual" while it is off.
QString description(bool enabled, int limit);
QString switchHelp();
} // namespace LimitWords

// The tooltip of a segment: its help, and for the recommended one " · Recommended".
QString segmentHelp(const QString& help, bool recommended);
QString recommendedWord();

} // namespace app
