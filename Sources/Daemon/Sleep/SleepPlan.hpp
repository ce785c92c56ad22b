#pragma once

#include "Daemon/Files/Settings.hpp"
#include "Daemon/Tick/Policy.hpp"

#include <cstdint>
#include <optional>

// What the battery does while the Mac sleeps and the tick cannot run: keep
// charging toward a percentage (a wake is scheduled for when it should get
// there), the gate closed at the present level, or nothing changed.
class SleepPlan {
  public:
    enum class Kind { carryOn, freeze, leaveAlone };

    static SleepPlan carryOn(int toward) { return {Kind::carryOn, toward}; }
    static SleepPlan freeze() { return {Kind::freeze, 0}; }
    static SleepPlan leaveAlone() { return {Kind::leaveAlone, 0}; }

    Kind kind() const { return kind_; }
    int target() const { return target_; } // the percentage of `carryOn`

    // The target counts only for `carryOn`.
    friend bool operator==(const SleepPlan& a, const SleepPlan& b) {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::carryOn || a.target_ == b.target_);
    }

  private:
    SleepPlan(Kind kind, int target) : kind_(kind), target_(target) {}
    Kind kind_;
    int target_;
};

struct SleepInputs {
    bool calibrating = false;
    std::optional<Settings> settings; // nothing when config.json was unreadable
    bool adapter = false;
    int pct = 0;
    policy::Band band; // from the settings, or from the command line's limit when unreadable
};

// The battery is never run down while asleep: above the band it is held too.
SleepPlan planSleep(const SleepInputs& in);

// Estimated minutes to charge from one percentage to another at the present
// current, kept within 5...45 so that a wake neither comes at once nor leaves
// the charge alone for long; 20 without a capacity or a real current.
int minutesToCharge(int from, int to, std::optional<int64_t> capacityMAh, std::optional<int64_t> currentMA);
