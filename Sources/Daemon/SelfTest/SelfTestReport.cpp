/*
 * Counts checks and collects one failure line per failed check. Numeric and optional comparisons
 * are converted to text and go through the string comparison, so every mismatch reads as "label:
 * got X, want Y".
 */
#include "SelfTestReport.hpp"

namespace {

// An empty optional prints as "nil", so it never equals any number.
std::string text(std::optional<long long> value) {
    return value ? std::to_string(*value) : "nil";
}

} // namespace

void SelfTestReport::expect(bool condition, std::string_view label) {
    ++checks_;
    // A plain condition records only its label, with no got or want values.
    if (!condition) failures_.emplace_back(label);
}

void SelfTestReport::expectEqual(std::string_view got, std::string_view want, std::string_view label) {
    ++checks_;
    if (got != want)
        failures_.push_back(std::string(label) + ": got " + std::string(got) + ", want " + std::string(want));
}

void SelfTestReport::expectEqual(long long got, long long want, std::string_view label) {
    expectEqual(std::to_string(got), std::to_string(want), label);
}

void SelfTestReport::expectEqual(std::optional<long long> got, std::optional<long long> want,
                                 std::string_view label) {
    expectEqual(text(got), text(want), label);
}

// For 3 checks with 1 failure, the first line reads "✗ 1 erreur(s) sur 3 vérifications :",
// followed by one line per failure indented with "  - ".
std::string SelfTestReport::summary() const {
    if (failures_.empty()) return "\u2713 " + std::to_string(checks_) + " vérifications, aucune erreur.\n";
    std::string out = "\u2717 " + std::to_string(failures_.size()) + " erreur(s) sur " +
                      std::to_string(checks_) + " vérifications :\n";
    for (const auto& failure : failures_)
        out += "  - " + failure + "\n";
    return out;
}
