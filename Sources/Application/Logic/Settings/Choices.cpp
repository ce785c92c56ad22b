/*
 * Maps stored setting values, which may be any int or double, onto the fixed offers the Settings
 * page shows. Each choice has its own rule: nearest offer for threshold and retention, rounding to
 * half seconds and clamping for blink periods, nonzero versus zero for top-up, and an exact match
 * for profiles.
 */
#include "Logic/Settings/Choices.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Stored whole numbers arrive as any int (the model drops what an int cannot
// hold); their distances are taken in a long long, where none overflows.
long long distance(int offer, int value) {
    // Subtracting in long long keeps even INT_MIN minus an offer from overflowing.
    const long long d = static_cast<long long>(offer) - value;
    return d < 0 ? -d : d;
}

} // namespace

int ThresholdChoice::nearest(int x) {
    // Example: x 43 first gives 40 (distance 3 against 8); 45 is then 2 away, which is less than
    // 3, so 45 wins. x 42 stays at 40.
    const int better = distance(35, x) <= distance(40, x) ? 35 : 40;
    return distance(45, x) < distance(better, x) ? 45 : better;
}

QString ThresholdChoice::help(int celsius) {
    switch (nearest(celsius)) {
    case 35:
        return QCoreApplication::translate("ChargeCards", "Cautious");
    case 40:
        return QCoreApplication::translate("ChargeCards", "Balanced");
    default:
        return QCoreApplication::translate("ChargeCards", "Relaxed");
    }
}

const std::vector<RetentionChoice::Option>& RetentionChoice::options() {
    // Built once, on the first call, so the labels are translated in the language active at that
    // moment.
    static const std::vector<Option> list{
        {30, QCoreApplication::translate("TovrinStrip", "30 days")},
        {90, QCoreApplication::translate("TovrinStrip", "3 months")},
        {365, QCoreApplication::translate("TovrinStrip", "1 year")},
        {1095, QCoreApplication::translate("TovrinStrip", "3 years")},
    };
    return list;
}

int RetentionChoice::nearest(int days) {
    const auto& list = options();
    // The list is filled above, so this guard is not reached as written.
    if (list.empty()) return 365;
    int best = list.front().days;
    for (const auto& option : list)
        if (distance(option.days, days) < distance(best, days)) best = option.days;
    return best;
}

std::array<double, 10> BlinkChoice::values() {
    std::array<double, 10> list{};
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = 0.5 + 0.5 * double(i);
    return list;
}

QString BlinkChoice::label(double seconds) {
    return Fmt::oneDecimal(seconds) + QStringLiteral(" s");
}

double BlinkChoice::nearest(double seconds) {
    if (std::isnan(seconds)) return 2.0;
    // Bounded first: doubling the largest doubles would give an infinity.
    const double halves = std::round(std::clamp(seconds, -100.0, 100.0) * 2);
    // Examples: 1.3 doubles to 2.6, rounds to 3 and halves to 1.5; 0.1 gives 0, raised to 0.5; 7
    // gives 7, lowered to 5.0.
    return std::clamp(halves / 2, 0.5, 5.0);
}

int TopUpChoice::selected(int hours) {
    return hours != 0 ? 12 : 0;
}

std::optional<int> ProfileChoice::selected(int limit) {
    for (const int v : values)
        if (limit == v) return v;
    return std::nullopt;
}

} // namespace app
