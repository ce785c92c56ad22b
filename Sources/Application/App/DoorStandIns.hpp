#pragma once

#include "App/ArrivalDoor.hpp"
#include "App/OnboardingDoor.hpp"

// Until onboarding and the arrival animation are built, what start-up and the
// pages ask of them is only written to the log.
class LoggedOnboardingDoor : public OnboardingDoor {
  public:
    void show(bool review, bool approvalOnly, bool migrationOnly) override;
    void syncApproval() override;
    void syncMigration() override;
};

class LoggedArrivalDoor : public ArrivalDoor {
  public:
    void activate() override;
    void preview() override;
};
