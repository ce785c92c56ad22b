#pragma once

#include "Platform/Clock.hpp"

#include <cstdint>
#include <optional>
#include <string>

// One history sample and the rule for when it is worth a line.
namespace history {

// What the last written line said, for the skip rule; temp is 0 when unread.
struct LastSample {
    int pct = 0;
    std::string state;
    bool plugged = false;
    double temp = 0;
    bool operator==(const LastSample&) const = default;
};

// A change of state or adapter is written at once; otherwise a line waits at
// least 55 s, then comes for a changed percentage or a 0.5 °C move, and at the
// latest after 300 s.
bool sampleDue(const std::optional<LastSample>& last, platform::clock::Seconds sinceLast,
               const LastSample& now);

struct Reading {
    platform::clock::WallTime time;
    int pct = 0;
    std::string state;
    bool plugged = false;
    bool hot = false;
    std::optional<double> temp;  // °C
    std::optional<double> watts; // negative while discharging
};

// The line: one compact JSON object with sorted keys and its "\n".
std::string line(const Reading& reading);

// Tenths, rounded halves away from zero: 31.46 gives 315.
int64_t tenths(double value);

} // namespace history
