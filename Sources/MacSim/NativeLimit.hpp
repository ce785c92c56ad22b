#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// macOS's own charge limit: the smart-charge client, the preferences domain it
// keeps its settings in, and what macOS makes of them.
namespace macsim {

using Json = nlohmann::json;

inline constexpr const char* nativeDomain = "com.apple.smartcharging.topoffprotection";
inline constexpr const char* nativeNotification = "com.apple.smartcharging.defaultschanged";
inline constexpr const char* keyFeatureState = "MCLFeatureState";
inline constexpr const char* keyLimitValue = "mclLimitValue";
inline constexpr const char* keyTempDisabledUntil = "MCLTempDisabledUntilDate";

// Test knobs: how this Mac's macOS misbehaves.
struct NativeKnobs {
    int supportAfterQueries = 0;   // "not supported" to the first N support queries
    double supportAfterUptime = 0; // "not supported" until the uptime reaches this (s)
    bool readErrors = false;       // enabled and limit answer with an error
    bool refuseSet = false;        // set-limit fails
    int floor = 0;                 // macOS holds at least this (80: it keeps 80 when asked for 70)
    bool stepsOnly = false;        // only multiples of 5 are held; others round down
    bool syncFails = false;        // synchronising the domain fails: nothing reaches disk
};

class NativeLimit {
  public:
    explicit NativeLimit(bool available) : available_(available) {}

    bool available() const { return available_; }
    NativeKnobs knobs;

    // The smart-charge client; -1 when it is absent or the call errs.
    int supported(double uptimeSeconds);
    int enabled() const;
    int limit() const;
    int setLimit(int percent, double now);

    // The preferences domain: what clients read and write, what was
    // synchronised to disk, and what macOS applies on the change notification.
    Json get(const std::string& domain, const std::string& key) const;
    // False when the domain is full: a client cannot grow it without bound.
    bool set(const std::string& domain, const std::string& key, const Json& value);
    void remove(const std::string& domain, const std::string& key);
    bool synchronize(const std::string& domain);
    void notify(const std::string& name, double now);
    Json domain(const std::string& domain) const;

    // The limit macOS holds now, in percent; 0 = none.
    int held(double now) const;
    void setChargeToFullUntil(std::optional<double> date);

    Json save() const;
    void load(const Json& saved);

  private:
    void apply();

    bool available_;
    int supportQueries_ = 0;
    std::map<std::string, Json> values_; // per domain: an object
    std::map<std::string, Json> stored_;
    Json applied_ = Json::object(); // the topoffprotection settings macOS acts on
};

} // namespace macsim
