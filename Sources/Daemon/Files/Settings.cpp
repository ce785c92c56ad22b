#include "Settings.hpp"

#include "Daemon/Tick/Globals.hpp"
#include "JsonFile.hpp"
#include "LogFile.hpp"
#include "Platform/SysRoot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/stat.h>

using nlohmann::json;

namespace {

// The doubles that convert to a 64-bit integer without overflow.
constexpr double intFloor = -9223372036854775808.0;
constexpr double intCeiling = 9223372036854774784.0;
// A blink step beyond this is nonsense; the bound keeps any conversion of it to
// milliseconds inside 64 bits.
constexpr double blinkBound = 1e9;

void readBool(const json& object, const char* key, bool& field) {
    auto it = object.find(key);
    if (it != object.end() && it->is_boolean()) field = it->get<bool>();
}

// Integers are kept exactly as the file gives them, so that a write of the
// settings gives them back unchanged; only what 64 bits cannot hold is brought
// to their edge. Fractions are truncated toward zero.
void readInt(const json& object, const char* key, std::int64_t& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_number_unsigned()) {
        auto value = it->get<std::uint64_t>();
        field = value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                    ? std::numeric_limits<std::int64_t>::max()
                    : static_cast<std::int64_t>(value);
    } else if (it->is_number_integer()) {
        field = it->get<std::int64_t>();
    } else if (it->is_number_float() && !std::isnan(it->get<double>())) {
        field = static_cast<std::int64_t>(std::trunc(std::clamp(it->get<double>(), intFloor, intCeiling)));
    }
}

void readSeconds(const json& object, const char* key, double& field) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return;
    double value = it->get<double>();
    if (std::isfinite(value)) field = std::clamp(value, -blinkBound, blinkBound);
}

json objectOrEmpty(const json& value) {
    return value.is_object() ? value : json::object();
}

// config.json holds sixteen short keys, a few hundred bytes. A file far larger
// is not a configuration, and parsing it would hold the loop (and a signal's
// hand-back) for seconds.
constexpr std::size_t configReadLimit = 64 * 1024;
bool gTooLargeSaid = false;

void tooLarge(bool large) {
    if (large && !gTooLargeSaid)
        log("⚠️ " + gConfigPath + " is larger than 64 KiB — not read; the defaults apply");
    gTooLargeSaid = large;
}

// What identifies one version of the file without reading it.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

// The last parse, kept until the file changes.
struct LastRead {
    std::string path;
    std::optional<Stamp> stamp;
    std::optional<Settings> settings;
};

LastRead& lastRead() {
    static LastRead last;
    return last;
}

std::optional<json> readConfigObject(const std::string& macPath) {
    auto read = readJsonFile(macPath, configReadLimit);
    tooLarge(read.tooLarge);
    return read.object;
}

} // namespace

Settings parseConfig(const json& object) {
    Settings s;
    if (!object.is_object()) return s;
    readBool(object, "enabled", s.enabled);
    readInt(object, "limit", s.limit);
    readBool(object, "discharge", s.discharge);
    readBool(object, "led", s.led);
    readSeconds(object, "blinkSeconds", s.blinkSeconds);
    readBool(object, "thermal", s.thermal);
    readInt(object, "thermalLimit", s.thermalLimit);
    readBool(object, "topUp", s.topUp);
    readInt(object, "topUpHours", s.topUpHours);
    readInt(object, "hysteresis", s.hysteresis);
    readBool(object, "history", s.history);
    readInt(object, "historyDays", s.historyDays);
    readBool(object, "calibrate", s.calibrate);
    readInt(object, "calDrain", s.calDrain);
    readInt(object, "calSoakMinutes", s.calSoakMinutes);
    readBool(object, "resetStats", s.resetStats);
    return s;
}

json configObject(const Settings& s) {
    return json{
        {"enabled", s.enabled},
        {"limit", s.limit},
        {"discharge", s.discharge},
        {"led", s.led},
        {"blinkSeconds", s.blinkSeconds},
        {"thermal", s.thermal},
        {"thermalLimit", s.thermalLimit},
        {"topUp", s.topUp},
        {"topUpHours", s.topUpHours},
        {"hysteresis", s.hysteresis},
        {"history", s.history},
        {"historyDays", s.historyDays},
        {"calibrate", s.calibrate},
        {"calDrain", s.calDrain},
        {"calSoakMinutes", s.calSoakMinutes},
        {"resetStats", s.resetStats},
    };
}

std::optional<Settings> readConfig(const std::string& path) {
    // Every tick reads the settings: one lstat when the file is as it was.
    LastRead& last = lastRead();
    struct stat st {};
    std::optional<Stamp> stamp;
    if (::lstat(platform::systemPath(path).c_str(), &st) == 0) stamp = stampOf(st);
    if (stamp && last.stamp == stamp && last.path == path) return last.settings;
    std::optional<Settings> settings;
    if (stamp)
        if (auto object = readConfigObject(path)) settings = parseConfig(*object);
    last = {path, stamp, settings};
    return settings;
}

bool writeConfig(const Settings& settings, const ConfigOverrides& overrides) {
    if (gPurged) return false;
    Settings written = settings;
    if (overrides.topUp) written.topUp = *overrides.topUp;
    if (overrides.resetStats) written.resetStats = *overrides.resetStats;
    if (overrides.calibrate) written.calibrate = *overrides.calibrate;
    return writeJsonObject(gConfigPath, configObject(written));
}

Settings mergeConfig(const json& stored, const json& incoming) {
    json merged = objectOrEmpty(stored);
    if (incoming.is_object())
        for (const auto& [key, value] : incoming.items())
            merged[key] = value;
    return parseConfig(merged);
}

bool mergeIntoConfig(const json& incoming) {
    return writeConfig(mergeConfig(readConfigObject(gConfigPath).value_or(json::object()), incoming));
}
