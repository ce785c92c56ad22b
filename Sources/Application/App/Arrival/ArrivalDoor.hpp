#pragma once

// What start-up asks of the charge-arrival animation: to start watching for the
// charger, and to play once now whatever its cooldown says ("--arrival").
class ArrivalDoor {
  public:
    virtual ~ArrivalDoor() = default;
    virtual void activate() = 0;
    virtual void preview() = 0;
};
