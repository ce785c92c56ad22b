#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

namespace platform {

// Work counted while within its deadline: of a map whose values each hold a
// `deadline`, how many are still within it at `now`, and when the next of
// those passes (which frees its place).
template <class Map, class Time> std::size_t withinDeadline(const Map& work, Time now) {
    return static_cast<std::size_t>(
        std::count_if(work.begin(), work.end(), [&](const auto& w) { return w.second.deadline > now; }));
}

template <class Map, class Time> std::optional<Time> nextDeadline(const Map& work, Time now) {
    std::optional<Time> next;
    for (const auto& [key, w] : work)
        if (w.deadline > now && (!next || w.deadline < *next)) next = w.deadline;
    return next;
}

} // namespace platform
