/*
 * Turns the simulated Mac's status object into text for people. statusText builds a report with
 * one labelled line per part, and statusLine squeezes the same facts into one line for --follow.
 * Both use the same helpers for the battery, the adapter and the light, so the two forms agree.
 * Every field read with get must be present with that type.
 */
#include "StatusText.hpp"

#include "Platform/UtcStamp.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace macsim {

using Json = nlohmann::json;

namespace {

// Formatting goes through fmt in printf style, so %d, %lld, %zu and %s keep their C meanings.
template <typename... Args> std::string format(const char* pattern, const Args&... args) {
    return fmt::sprintf(pattern, args...);
}

std::string lightName(const Json& light) {
    // A light that is not an integer, such as an absent or null one, reads "none".
    if (!light.is_number_integer()) return "none";
    switch (light.get<int>()) {
    case 0:
        return "0 (macOS)";
    case 1:
        return "1 (off)";
    case 3:
        return "3 (green)";
    case 4:
        return "4 (orange)";
    default:
        // Any code other than 0, 1, 3 or 4 prints as a bare number.
        return std::to_string(light.get<int>());
    }
}

std::string batteryWords(const Json& s) {
    const Json& b = s["battery"];
    // A null battery, as on a desktop, prints in words instead of the columns.
    if (b.is_null()) return "no battery";
    // Fixed widths keep the columns aligned from line to line. For example, 85 %, -1200 mA and
    // 12340 mV print as " 85 %   -1200 mA  12.34 V  not charging".
    return format("%3d %%  %+6lld mA  %5.2f V  %-11s", b["percent"].get<int>(),
                  b["currentMA"].get<long long>(), b["voltageMV"].get<int>() / 1000.0,
                  b["charging"].get<bool>() ? "charging" : "not charging");
}

std::string adapterWords(const Json& s) {
    const Json& a = s["adapter"];
    // A cut adapter still counts as plugged: it shows its watts followed by ", cut".
    if (!a["present"].get<bool>()) return "unplugged";
    return format("plugged %d W%s", a["watts"].get<int>(), a["cut"].get<bool>() ? ", cut" : "");
}

} // namespace

std::string clockText(double seconds) {
    return platform::utcStamp(seconds, "%Y-%m-%d %H:%M:%S");
}

std::string statusText(const Json& s) {
    std::string out;
    // Only productName may be absent, and then it prints as empty.
    out += format("%s %s, macOS %d (profile %s)\n", s["model"].get<std::string>().c_str(),
                  s.value("productName", std::string()).c_str(), s["macOSMajor"].get<int>(),
                  s["profile"].get<std::string>().c_str());
    // A capabilities value of exactly 9 marks an awake Mac as a maintenance wake.
    out += format("time     %s UTC  (speed x%g%s, uptime %.0f s)  %s\n",
                  clockText(s["time"].get<double>()).c_str(), s["speed"].get<double>(),
                  s["paused"].get<bool>() ? ", paused" : "", s["uptime"].get<double>(),
                  s["sleeping"].get<bool>() ? "ASLEEP"
                  : s["capabilities"] == 9  ? "awake (maintenance wake)"
                                            : "awake");
    out += "battery  " + batteryWords(s) + format("  %.1f °C", s["tempC"].get<double>()) + "\n";
    out += "adapter  " + adapterWords(s) + "  (" + s["adapter"]["source"].get<std::string>() + ")\n";
    out += "light    " + lightName(s["light"]) + "\n";
    // Keys print in the object's order, which is sorted by name for nlohmann's default json.
    out += "keys    ";
    for (const auto& [name, hex] : s["keys"].items())
        out += " " + name + "=" + hex.get<std::string>();
    out += "\n";
    // A held value of 0 prints "none". The temporary string behind c_str lasts until the end of
    // the full expression, so it is still there when format reads it.
    const Json& n = s["native"];
    out += format("macOS limit  %s%s  prefs %s\n",
                  n["held"].get<int>() ? (std::to_string(n["held"].get<int>()) + " %").c_str() : "none",
                  n["available"].get<bool>() ? "" : " (no smart-charge client)", n["prefs"].dump().c_str());
    // The wakes line appears only when wakes are scheduled, and the faults line only when faults
    // is not empty.
    if (!s["scheduledWakes"].empty()) {
        out += "wakes   ";
        for (const auto& w : s["scheduledWakes"])
            out += " " + clockText(w["date"].get<double>());
        out += "\n";
    }
    if (!s["faults"].empty()) out += "faults   " + s["faults"].dump() + "\n";
    out += format("writes   %zu", s["writes"].get<std::size_t>());
    return out;
}

std::string statusLine(const Json& s) {
    // substr(11) drops the "YYYY-MM-DD " prefix and keeps the time of day.
    std::string line = clockText(s["time"].get<double>()).substr(11) + "  " + batteryWords(s) + "  " +
                       adapterWords(s) + "  light " + lightName(s["light"]);
    if (s["sleeping"].get<bool>()) line += "  ASLEEP";
    if (s["paused"].get<bool>()) line += "  PAUSED";
    // Only these keys, in this order, and only those the status carries, go on the line.
    for (const char* key : {"CHTE", "CH0B", "CH0C", "bfF0", "CHIE", "CH0I", "CH0J", "bfG0"}) {
        if (s["keys"].contains(key))
            line += std::string("  ") + key + "=" + s["keys"][key].get<std::string>();
    }
    return line;
}

} // namespace macsim
