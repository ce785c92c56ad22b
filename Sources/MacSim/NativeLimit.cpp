/*
 * Simulates macOS's own charge limit as three layers of preference state. values_ is what clients
 * read and write, stored_ is what synchronize copied out of values_, and applied_ is the
 * topoffprotection domain of stored_ as it stood at the last apply. A client's edit reaches what
 * macOS holds only in order: set, then synchronize, then a notify with the native notification
 * name. setLimit, setChargeToFullUntil and load write both layers and apply at once. The
 * smart-charge answers and held read applied_ only, shaped by the test knobs.
 */
#include "NativeLimit.hpp"

#include "Constants.hpp"

#include <algorithm>

namespace macsim {

namespace {

// Truncates a numeric field toward zero. Non-numbers, magnitudes of a billion or more, and NaN
// (which fails both comparisons) give nothing, so the cast cannot overflow; 79.9 gives 79.
std::optional<long long> integer(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    if (!(v > -1e9 && v < 1e9)) return std::nullopt;
    return static_cast<long long>(v);
}

// Expects an object whose "date" member is a number, the shape setChargeToFullUntil writes.
std::optional<double> date(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return std::nullopt;
    auto d = it->find("date");
    if (d == it->end() || !d->is_number()) return std::nullopt;
    return d->get<double>();
}

// Only 80 to 100 in steps of 5 pass: 85 is accepted, while 82 and 75 are not.
bool isPowerUIStep(int percent) {
    return percent >= 80 && percent <= 100 && percent % 5 == 0;
}

} // namespace

// The first supportAfterQueries calls each count and answer 0; only after that does uptime decide.
// With supportAfterQueries 2, the third call is the first that can return 1.
int NativeLimit::supported(double uptimeSeconds) {
    if (!available_) return -1;
    if (supportQueries_ < knobs.supportAfterQueries) {
        ++supportQueries_;
        return 0;
    }
    return uptimeSeconds >= knobs.supportAfterUptime ? 1 : 0;
}

int NativeLimit::enabled() const {
    if (!available_ || knobs.readErrors) return -1;
    // A missing or non-numeric feature state reads as off.
    return integer(applied_, keyFeatureState).value_or(0) == 1 ? 1 : 0;
}

int NativeLimit::limit() const {
    if (!available_ || knobs.readErrors) return -1;
    // A missing limit reads as 100, and stored values are clamped to 0..100, so 150 reads as 100.
    return static_cast<int>(std::clamp(integer(applied_, keyLimitValue).value_or(100), 0LL, 100LL));
}

// Refusals return 0 and change nothing. On success both layers are written, as if synchronised,
// and then applied. A limit below 100 turns the feature on, and 100 turns it off.
int NativeLimit::setLimit(int percent, double /*now*/) {
    if (!available_) return -1;
    if (knobs.refuseSet || !isPowerUIStep(percent)) return 0;
    for (auto* layer : {&values_, &stored_}) {
        Json& d = (*layer)[nativeDomain];
        if (!d.is_object()) d = Json::object();
        d[keyFeatureState] = percent < 100 ? 1 : 0;
        d[keyLimitValue] = percent;
    }
    apply();
    return 1;
}

// Reads the client layer only, so an unsynchronised write is already visible here; an absent
// domain or key gives JSON null.
Json NativeLimit::get(const std::string& domain, const std::string& key) const {
    auto it = values_.find(domain);
    if (it == values_.end() || !it->second.contains(key)) return nullptr;
    return it->second.at(key);
}

bool NativeLimit::set(const std::string& domain, const std::string& key, const Json& value) {
    // A new domain counts against maxPrefsDomains and a new key against maxPrefsKeys; overwriting
    // an existing key is never refused.
    if (!values_.count(domain) && values_.size() >= limits::maxPrefsDomains) return false;
    Json& d = values_[domain];
    if (!d.is_object()) d = Json::object();
    if (!d.contains(key) && d.size() >= limits::maxPrefsKeys) return false;
    d[key] = value;
    return true;
}

void NativeLimit::remove(const std::string& domain, const std::string& key) {
    auto it = values_.find(domain);
    if (it != values_.end()) it->second.erase(key);
}

// Replaces the stored copy of the domain with the client's whole domain. An unknown domain stores
// an empty object, which for the native domain clears the limit at the next apply.
bool NativeLimit::synchronize(const std::string& domain) {
    if (knobs.syncFails) return false;
    auto it = values_.find(domain);
    stored_[domain] = it == values_.end() ? Json::object() : it->second;
    return true;
}

void NativeLimit::notify(const std::string& name, double /*now*/) {
    // Any other notification name is ignored.
    if (name == nativeNotification) apply();
}

Json NativeLimit::domain(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? Json::object() : it->second;
}

// applied_ is a copy, so later set or synchronize calls do not reach it until apply runs again.
void NativeLimit::apply() {
    auto it = stored_.find(nativeDomain);
    applied_ = it == stored_.end() ? Json::object() : it->second;
}

// A temp-disabled date still in the future holds nothing; otherwise the feature must be on and the
// limit below 100. The value is raised to the floor knob and to at least 1, then rounded down to a
// multiple of 5 under stepsOnly. For example, 72 with floor 80 gives 80; 83 with stepsOnly gives
// 80; 3 with stepsOnly gives 0, which means none.
int NativeLimit::held(double now) const {
    if (auto until = date(applied_, keyTempDisabledUntil); until && *until > now) return 0;
    if (integer(applied_, keyFeatureState).value_or(0) != 1) return 0;
    auto value = integer(applied_, keyLimitValue);
    if (!value || *value >= 100) return 0;
    int v = static_cast<int>(std::max<long long>({*value, knobs.floor, 1}));
    if (knobs.stepsOnly) v -= v % 5;
    return v >= 100 || v < 1 ? 0 : v;
}

void NativeLimit::setChargeToFullUntil(std::optional<double> when) {
    // Set from the Battery menu: macOS writes, synchronises and applies at once.
    for (auto* layer : {&values_, &stored_}) {
        Json& d = (*layer)[nativeDomain];
        if (!d.is_object()) d = Json::object();
        // A date writes the object shape that date() reads; no date removes the key, so held stops
        // waiting.
        if (when)
            d[keyTempDisabledUntil] = {{"date", *when}};
        else
            d.erase(keyTempDisabledUntil);
    }
    apply();
}

// Only the stored layer is saved, so client writes that were never synchronised do not survive a
// restart.
Json NativeLimit::save() const {
    Json out = Json::object();
    for (const auto& [name, d] : stored_)
        out[name] = d;
    return out;
}

// Input that is not an object changes nothing and skips apply. Each object domain seeds both
// layers and non-object entries are skipped; apply then makes held match what was saved.
void NativeLimit::load(const Json& saved) {
    if (!saved.is_object()) return;
    for (const auto& [name, d] : saved.items()) {
        if (!d.is_object()) continue;
        values_[name] = d;
        stored_[name] = d;
    }
    apply();
}

} // namespace macsim
