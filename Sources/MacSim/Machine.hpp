#pragma once

#include "Battery.hpp"
#include "Controller.hpp"
#include "NativeLimit.hpp"
#include "Profiles.hpp"
#include "SimClock.hpp"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>

// The whole simulated Mac apart from its socket: the controller, the battery
// and adapter, macOS's own limit, the faults, in the Mac's simulated time.
namespace macsim {

struct MachineOptions {
    double percent = 60;
    bool plugged = true;
    double tempC = 30;
};

// Who sent a request: the socket connection and the process behind it.
struct Peer {
    int connection = 0;
    int pid = 0;
    // As on a Mac, anyone may read the controller and ask about the machine;
    // writing keys and acting on the machine (plug, sleep, faults) take root.
    bool root = false;
};

struct WriteRecord {
    double time = 0;   // wall time, seconds since 1970
    double uptime = 0; // seconds
    std::string key;
    Bytes bytes;
    bool accepted = false;
    int pid = 0;
};

// A call on macOS's own limit (the smart-charge client, the preferences, the
// notification), as a client made it.
struct NativeCall {
    double time = 0; // wall time, seconds since 1970
    std::string op;
    Json request; // the request's fields but "op"
    Json answer;  // the reply's "value", null when it has none
    int pid = 0;
};

struct ScheduledWake {
    double date = 0;
    std::string id;
    std::string type;
    int pid = 0;
};

// Faults a test can switch on; `refuse:KEY` and `drift:KEY` name a key.
inline constexpr const char* faultNames[] = {"refuse:KEY",       "drift:KEY",        "inhibit-ignored",
                                             "cut-springs-back", "cut-no-discharge", "adapter-flap",
                                             "no-controller",    "late-ack",         "light-takeback"};

class Machine {
  public:
    Machine(const Profile& profile, const MachineOptions& options, SimClock& clock);

    // Brings the battery, the sensors and the firmware's own doings up to now.
    void advance();

    const Profile& profile() const { return profile_; }
    SimClock& clock() { return clock_; }
    NativeLimit& native() { return native_; }
    const Controller& controller() const { return controller_; }

    Json systemInfo() const;
    Json batteryProperties() const; // null without a battery
    Json powerSources() const;
    std::optional<int> capabilities() const { return capabilities_; }

    platform::IOReturn smcOpen(const Peer& peer, uint32_t& connection);
    platform::IOReturn smcClose(uint32_t connection);
    platform::IOReturn smcCall(uint32_t connection, uint32_t selector, const record::Record& input,
                               record::Record& output, const Peer& peer);
    void dropPeer(int connection); // its process went away: its user clients close

    // Control.
    void setPlugged(bool plugged);
    std::optional<std::string> set(const std::string& what, const Json& value); // error text
    std::optional<std::string> setFault(const std::string& name, bool on);
    bool fault(const std::string& name) const { return faults_.count(name) != 0; }
    Json status() const;
    Json writeLog(std::optional<int> since) const;
    void recordNativeCall(NativeCall call);
    Json nativeCallLog(std::optional<int> since) const;
    std::optional<Bytes> key(const std::string& name) const { return controller_.value(name); }

    // Sleep, wake and scheduled wakes.
    bool sleeping() const { return sleeping_; }
    // The adapter came or went since the Mac fell asleep, and such a change wakes it.
    bool adapterWakes() const { return sleeping_ && acWake_ && adapterPresent() != adapterAtSleep_; }
    // How long a maintenance wake lasts before the Mac sleeps again by itself; 0: until told.
    double darkWakeSeconds() const { return darkWakeSeconds_; }
    void setSleeping(bool asleep, int capabilities);
    platform::IOReturn schedule(const ScheduledWake& wake);
    platform::IOReturn cancel(const ScheduledWake& wake);
    // The scheduled wake due now, removed from the list; past wakes of an
    // awake machine are dropped.
    std::optional<ScheduledWake> dueWake();
    std::size_t writesBy(int pid) const;
    const std::deque<WriteRecord>& writes() const { return writes_; }

    // True once after every change that macOS reports as a power-source change.
    bool takePowerChanged();

    Json save() const;
    void load(const Json& saved);

  private:
    Drive drive() const;
    void syncSensors();
    bool adapterPresent() const { return plugged_ && !flapOff_; }
    std::string cutKey() const;
    bool cutWritten() const;
    bool cutInForce() const;
    std::string sourceState() const;

    const Profile& profile_;
    SimClock& clock_;
    Controller controller_;
    std::optional<Battery> battery_;
    NativeLimit native_;
    bool plugged_;
    bool flapOff_ = false;
    double flapDue_ = 0;
    double tempC_;
    double loadMA_;
    double lastAdvance_;
    std::set<std::string> faults_;
    struct Drift {
        std::string key;
        Bytes bytes;
        double due;
    };
    std::vector<Drift> drifts_;
    std::map<uint32_t, int> smcConnections_; // user client -> socket connection
    uint32_t nextConnection_ = 1;
    std::deque<WriteRecord> writes_;
    std::size_t writesDropped_ = 0;
    std::deque<NativeCall> nativeCalls_;
    std::size_t nativeCallsDropped_ = 0;
    std::vector<ScheduledWake> wakes_;
    bool sleeping_ = false;
    bool adapterAtSleep_ = false;
    bool acWake_ = true; // most Macs wake darkly for a power-source change
    double darkWakeSeconds_ = 0;
    std::optional<int> capabilities_ = 15;
    struct PowerSnapshot {
        int percent = -1;
        bool adapter = false;
        std::string state;
        bool charging = false;
        bool operator==(const PowerSnapshot&) const = default;
    };
    PowerSnapshot reported_;
    PowerSnapshot snapshot() const;
};

} // namespace macsim
