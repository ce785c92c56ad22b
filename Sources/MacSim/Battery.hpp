#pragma once

#include <chrono>
#include <optional>

// The battery and its charger in simulated time. The charger follows what the
// controller and macOS ask of it this instant (`Drive`); the battery's charge,
// current and voltage follow the charger.
namespace macsim {

using Seconds = std::chrono::duration<double>;

struct Band {
    int upper = 100;
    int lower = 0;
};

// What the hardware is told to do right now.
struct Drive {
    bool adapter = true;      // the adapter is connected
    bool cut = false;         // the adapter cut is in force: the Mac runs from the battery
    bool inhibit = false;     // charging is stopped by the inhibit keys
    std::optional<Band> band; // the firmware band is armed
    int nativeLimit = 0;      // the limit macOS holds, 0 = none
    double loadMA = 1200;     // what the Mac draws from the battery when not on the adapter
};

enum class Flow { charge, hold, drain };

class Battery {
  public:
    struct Spec {
        int designMAh = 6000;
        int fullMAh = 5800;
        int cycles = 0;
    };
    Battery(Spec spec, double percent);

    void advance(Seconds dt, const Drive& drive);

    int percent() const;
    double soc() const { return chargeMAh_ / static_cast<double>(spec_.fullMAh); }
    double currentMA() const { return currentMA_; }
    int voltageMV() const;
    int cycles() const;
    Flow flow() const { return flow_; }
    bool charging() const { return flow_ == Flow::charge; }
    const Spec& spec() const { return spec_; }

    void setPercent(double percent);

    // The charger's decision for one instant; keeps the band memories.
    Flow decide(const Drive& drive);

  private:
    double targetCurrent(const Drive& drive) const;

    Spec spec_;
    double chargeMAh_ = 0;
    double currentMA_ = 0;
    double drainedMAh_ = 0;
    Flow flow_ = Flow::hold;
    bool bandHolding_ = false;   // the firmware band reached its upper limit
    bool nativeCharging_ = true; // macOS charges back up to its limit
};

} // namespace macsim
