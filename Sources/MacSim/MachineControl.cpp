// What people and tests can change and see on the simulated Mac.
#include "Constants.hpp"
#include "Machine.hpp"
#include "Platform/Hex.hpp"
#include "Platform/MacSimClient.hpp"

#include <cmath>

namespace macsim {

namespace {

// A number from the socket: a JSON number or its decimal text, finite.
std::optional<double> number(const Json& value) {
    // Booleans count as 1 or 0. Arrays, objects and null are rejected.
    double v = 0;
    if (value.is_number()) {
        v = value.get<double>();
    } else if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        char* end = nullptr;
        // strtod must consume the whole text, so "42" gives 42 and "42x" is rejected. strtod skips
        // leading whitespace, so " 5" passes.
        v = std::strtod(s.c_str(), &end);
        // The empty check is needed because on "" strtod leaves end at the start, which also
        // equals the end of the text, so "" would pass as 0.
        if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
    } else if (value.is_boolean()) {
        v = value.get<bool>() ? 1 : 0;
    } else {
        return std::nullopt;
    }
    // Text such as "inf" or "nan" parses but is rejected here.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// A setting's name, its inclusive accepted range, and the help text shown when a value is out of
// range.
struct Knob {
    const char* name;
    double low;
    double high;
    const char* help;
};

// The order of this table is the order of names in the unknown-setting message.
constexpr Knob knobs[] = {
    {"percent", 0, 100, "battery charge in %"},
    {"temp", -20, 99, "battery temperature in °C"},
    {"load", 0, 10000, "what the Mac draws from the battery, mA"},
    {"speed", 0.01, limits::maxSpeed, "simulated seconds per real second"},
    {"uptime", 0, 1e9, "seconds since boot"},
    {"native-support-after-queries", 0, 1000, "macOS's limit reports unsupported to the first N queries"},
    {"native-support-after-uptime", 0, 1e6, "macOS's limit reports unsupported until this uptime (s)"},
    {"native-read-errors", 0, 1, "reading macOS's limit fails (1) or works (0)"},
    {"native-refuse-set", 0, 1, "setting macOS's limit fails (1) or works (0)"},
    {"native-floor", 0, 100, "macOS never holds a limit below this"},
    {"native-steps-only", 0, 1, "macOS holds only multiples of 5, rounding down (1)"},
    {"native-sync-fails", 0, 1, "synchronising macOS's limit preferences fails (1) or works (0)"},
    {"charge-to-full-until", 0, 1e9, "macOS charges to full for this many seconds from now; 0 ends it"},
    {"ac-wake", 0, 1, "plugging or unplugging the adapter wakes a sleeping Mac darkly (1) or not (0)"},
    {"dark-wake-seconds", 0, 1e6, "a maintenance wake goes back to sleep after this long; 0: stays awake"},
};

} // namespace

std::optional<std::string> Machine::set(const std::string& what, const Json& value) {
    const Knob* knob = nullptr;
    for (const auto& k : knobs)
        if (what == k.name) knob = &k;
    if (!knob) {
        std::string names;
        for (const auto& k : knobs)
            names += std::string(names.empty() ? "" : ", ") + k.name;
        return "unknown setting \"" + what + "\" (one of: " + names + ")";
    }
    auto v = number(value);
    // The bounds are inclusive: percent takes 100 but rejects 100.5. A value of the wrong type
    // gets the same message as one out of range.
    if (!v || *v < knob->low || *v > knob->high)
        return std::string(knob->name) + " takes a number from " + Json(knob->low).dump() + " to " +
               Json(knob->high).dump() + " (" + knob->help + ")";
    // Time up to now is simulated under the old value before the new one takes effect.
    advance();
    if (what == "percent") {
        // A batteryless Mac still advanced above, but nothing is set, and the sensors are not
        // re-synced.
        if (!battery_) return std::string("this Mac has no battery");
        battery_->setPercent(*v);
    } else if (what == "temp") {
        tempC_ = *v;
    } else if (what == "load") {
        loadMA_ = *v;
    } else if (what == "speed") {
        clock_.setSpeed(*v);
    } else if (what == "uptime") {
        clock_.setUptime(Seconds(*v));
    } else if (what == "native-support-after-queries") {
        // Integer knobs truncate, so 2.7 becomes 2.
        native_.knobs.supportAfterQueries = static_cast<int>(*v);
    } else if (what == "native-support-after-uptime") {
        native_.knobs.supportAfterUptime = *v;
    } else if (what == "native-read-errors") {
        native_.knobs.readErrors = *v != 0;
    } else if (what == "native-refuse-set") {
        native_.knobs.refuseSet = *v != 0;
    } else if (what == "native-floor") {
        native_.knobs.floor = static_cast<int>(*v);
    } else if (what == "native-steps-only") {
        native_.knobs.stepsOnly = *v != 0;
    } else if (what == "native-sync-fails") {
        native_.knobs.syncFails = *v != 0;
    } else if (what == "ac-wake") {
        acWake_ = *v != 0;
    } else if (what == "dark-wake-seconds") {
        darkWakeSeconds_ = *v;
    } else if (what == "charge-to-full-until") {
        // A positive value is a duration from now, stored as an absolute wall time: at wall time
        // 1000, 3600 gives 4600. A value of 0 clears it.
        native_.setChargeToFullUntil(*v > 0 ? std::optional(clock_.wallSeconds() + *v) : std::nullopt);
    }
    // Re-syncs the sensors so the keys reflect a new temperature, percent or limit at once.
    syncSensors();
    return std::nullopt;
}

std::optional<std::string> Machine::setFault(const std::string& name, bool on) {
    bool known = false;
    for (const char* f : faultNames) {
        std::string_view pattern(f);
        // A ":KEY" pattern keeps its prefix with the colon, and the name must add exactly four
        // characters: "drift:CHTE" is known, "drift:CH" is not.
        if (pattern.ends_with(":KEY")) {
            auto prefix = pattern.substr(0, pattern.size() - 3);
            if (name.size() == prefix.size() + 4 && name.starts_with(prefix)) known = true;
        } else if (name == pattern) {
            known = true;
        }
    }
    if (!known) {
        std::string names;
        for (const char* f : faultNames)
            names += std::string(names.empty() ? "" : ", ") + f;
        return "unknown fault \"" + name + "\" (one of: " + names + ")";
    }
    advance();
    // faults_ is a set, so switching a fault on twice, or off when absent, changes nothing.
    if (on)
        faults_.insert(name);
    else
        faults_.erase(name);
    // substr(7) drops "refuse:". The controller itself refuses writes to that key while the fault
    // is on.
    if (name.starts_with("refuse:")) controller_.setRefusing(name.substr(7), on);
    // Turning the flap off brings the adapter back; turning it on schedules the first toggle one
    // period from now.
    if (name == "adapter-flap" && !on) flapOff_ = false;
    if (name == "adapter-flap" && on) flapDue_ = clock_.wallSeconds() + limits::adapterFlapPeriod.count();
    syncSensors();
    return std::nullopt;
}

Json Machine::status() const {
    Json s;
    s["profile"] = profile_.name;
    s["model"] = profile_.model;
    s["productName"] = profile_.productName;
    s["macOSMajor"] = profile_.macOSMajor;
    s["time"] = clock_.wallSeconds();
    s["uptime"] = clock_.uptime().count();
    s["speed"] = clock_.speed();
    s["paused"] = clock_.paused();
    s["sleeping"] = sleeping_;
    s["capabilities"] = capabilities_ ? Json(*capabilities_) : Json(nullptr);
    if (battery_) {
        s["battery"] = {{"percent", battery_->percent()},
                        {"currentMA", static_cast<long long>(std::lround(battery_->currentMA()))},
                        {"voltageMV", battery_->voltageMV()},
                        {"charging", battery_->charging()},
                        {"cycleCount", battery_->cycles()}};
    } else {
        s["battery"] = nullptr;
    }
    s["tempC"] = tempC_;
    s["load"] = loadMA_;
    s["adapter"] = {{"present", adapterPresent()},
                    {"plugged", plugged_},
                    {"watts", adapterPresent() ? profile_.adapterWatts : 0},
                    {"source", sourceState()},
                    {"cut", cutInForce()}};
    auto light = controller_.value("ACLC");
    // The first byte of ACLC, or null when that key is absent or empty.
    s["light"] = light && !light->empty() ? Json((*light)[0]) : Json(nullptr);
    Json keys = Json::object();
    for (const auto& name : controller_.names())
        keys[name] = platform::hex::encode(*controller_.value(name));
    s["keys"] = keys;
    s["native"] = {{"available", native_.available()},
                   {"held", native_.held(clock_.wallSeconds())},
                   {"prefs", native_.domain(nativeDomain)}};
    Json wakes = Json::array();
    for (const auto& w : wakes_)
        wakes.push_back({{"date", w.date}, {"id", w.id}, {"type", w.type}, {"pid", w.pid}});
    s["scheduledWakes"] = wakes;
    s["faults"] = Json(std::vector<std::string>(faults_.begin(), faults_.end()));
    // Counts every write ever logged, including those dropped from the bounded log.
    s["writes"] = writesDropped_ + writes_.size();
    return s;
}

Json Machine::writeLog(std::optional<int> since) const {
    Json list = Json::array();
    // A missing, zero or negative `since` returns the whole log.
    std::size_t first = since && *since > 0 ? static_cast<std::size_t>(*since) : 0;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
        // The index counts across all writes ever logged. With 3 dropped, writes_[0] has index 3,
        // and since = 5 starts at writes_[2].
        std::size_t index = writesDropped_ + i;
        if (index < first) continue;
        const auto& w = writes_[i];
        list.push_back({{"index", index},
                        {"time", w.time},
                        {"uptime", w.uptime},
                        {"key", w.key},
                        {"bytes", platform::hex::encode(w.bytes)},
                        {"accepted", w.accepted},
                        {"pid", w.pid}});
    }
    return list;
}

void Machine::recordNativeCall(NativeCall call) {
    nativeCalls_.push_back(std::move(call));
    // Bounded like the write log, with the same dropped count feeding stable indexes.
    if (nativeCalls_.size() > limits::nativeCallLogLimit) {
        nativeCalls_.pop_front();
        ++nativeCallsDropped_;
    }
}

Json Machine::nativeCallLog(std::optional<int> since) const {
    Json list = Json::array();
    // Indexed as in writeLog, with nativeCallsDropped_ as the offset.
    std::size_t first = since && *since > 0 ? static_cast<std::size_t>(*since) : 0;
    for (std::size_t i = 0; i < nativeCalls_.size(); ++i) {
        std::size_t index = nativeCallsDropped_ + i;
        if (index < first) continue;
        const auto& c = nativeCalls_[i];
        list.push_back({{"index", index},
                        {"time", c.time},
                        {"op", c.op},
                        {"request", c.request},
                        {"answer", c.answer},
                        {"pid", c.pid}});
    }
    return list;
}

Json Machine::save() const {
    Json keys = Json::object();
    // Only the profile's read-write keys are saved, as hex, together with the profile name and the
    // native limit's own state.
    for (const auto& spec : profile_.keys)
        if (spec.access == Access::readWrite)
            keys[spec.name] = platform::hex::encode(*controller_.value(spec.name));
    Json out = {{"profile", profile_.name}, {"keys", keys}, {"native", native_.save()}};
    return out;
}

void Machine::load(const Json& saved) {
    // A save that is not an object, or that comes from another profile, is ignored entirely.
    if (!saved.is_object() || platform::macsim::text(saved, "profile") != profile_.name) return;
    if (auto keys = saved.find("keys"); keys != saved.end() && keys->is_object()) {
        for (const auto& [name, text] : keys->items()) {
            if (!text.is_string()) continue;
            auto bytes = platform::hex::decode(text.get<std::string>());
            bool writable = false;
            for (const auto& spec : profile_.keys)
                if (spec.name == name && spec.access == Access::readWrite) writable = true;
            // A key is restored only if its text is valid hex and the profile lists it as
            // read-write; any other entry is skipped silently.
            if (bytes && writable) controller_.store(name, *bytes);
        }
    }
    // The native state is handed over as found, without a type check here.
    if (auto native = saved.find("native"); native != saved.end()) native_.load(*native);
    // Re-syncs the sensors so restored keys and native state show in them at once.
    syncSensors();
}

} // namespace macsim
