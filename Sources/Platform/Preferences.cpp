/*
 * Reads and writes preference values in named domains through the simulated Mac's prefs
 * operations, one request per call. Getters go through get, which yields the reply's value field,
 * then check its JSON type and range, so a malformed reply gives nothing rather than an exception
 * or a wrapped number. Writers report only whether the reply was ok.
 */
#include "Preferences.hpp"

#include "MacSimClient.hpp"

#include <cmath>
#include <string>

namespace platform::prefs {

namespace {

using macsim::Json;

std::optional<Json> get(std::string_view domain, std::string_view key) {
    auto reply =
        macsim::call({{"op", "prefs.get"}, {"domain", std::string(domain)}, {"key", std::string(key)}});
    // Checking for the field first keeps at from throwing on a reply without it.
    if (!macsim::ok(reply) || !reply->contains("value")) return std::nullopt;
    return reply->at("value");
}

bool set(std::string_view domain, std::string_view key, Json value) {
    return macsim::ok(macsim::call({{"op", "prefs.set"},
                                    {"domain", std::string(domain)},
                                    {"key", std::string(key)},
                                    {"value", std::move(value)}}));
}

} // namespace

std::optional<long long> integer(std::string_view domain, std::string_view key) {
    auto v = get(domain, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    // An unsigned JSON number above INT64_MAX, such as 2^63, cannot fit long long, so it is
    // rejected rather than converted.
    if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return v->get<long long>();
}

std::optional<clock::WallTime> date(std::string_view domain, std::string_view key) {
    auto v = get(domain, key);
    // A date comes as an object whose date field holds seconds since WallTime's epoch, fractions
    // allowed.
    if (!v || !v->is_object()) return std::nullopt;
    auto it = v->find("date");
    if (it == v->end() || !it->is_number()) return std::nullopt;
    double seconds = it->get<double>();
    constexpr double tenThousandYears = 3.2e11; // keeps the conversion below inside 64 bits
    if (!std::isfinite(seconds) || std::fabs(seconds) > tenThousandYears) return std::nullopt;
    return clock::WallTime(
        std::chrono::duration_cast<clock::WallTime::duration>(std::chrono::duration<double>(seconds)));
}

bool setInteger(std::string_view domain, std::string_view key, long long value) {
    return set(domain, key, value);
}

bool remove(std::string_view domain, std::string_view key) {
    return macsim::ok(
        macsim::call({{"op", "prefs.remove"}, {"domain", std::string(domain)}, {"key", std::string(key)}}));
}

bool synchronize(std::string_view domain) {
    auto reply = macsim::call({{"op", "prefs.sync"}, {"domain", std::string(domain)}});
    if (!macsim::ok(reply)) return false;
    auto it = reply->find("value");
    // An ok reply is not enough: the sync reports its own result as a boolean value, and anything
    // else counts as false.
    return it != reply->end() && it->is_boolean() && it->get<bool>();
}

} // namespace platform::prefs
