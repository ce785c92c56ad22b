/*
 * Lenient readers for the numbers and members of parsed JSON. member returns a shared static null
 * for anything missing. Because of that, truncatedInteger, truncatedInt and number can take its
 * result directly and return nothing for any type other than a number.
 */
#include "Logic/Service/JsonValues.hpp"

#include <cmath>
#include <limits>

namespace app {

std::optional<int64_t> truncatedInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        // An unsigned value above INT64_MAX, such as 2^63, does not fit and gives nothing.
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    if (!value.is_number_float()) return std::nullopt;
    // Floats are truncated toward zero: 2.9 gives 2 and −2.9 gives −2.
    const double t = std::trunc(value.get<double>());
    // 2^63 itself is not representable; the bounds are exact doubles.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(t);
}

std::optional<int> truncatedInt(const nlohmann::json& value) {
    const auto v = truncatedInteger(value);
    // Narrows the 64-bit result and gives nothing outside int's range rather than wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<double> number(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
    // The static outlives every call, so the reference returned for a missing member never
    // dangles.
    static const nlohmann::json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace app
