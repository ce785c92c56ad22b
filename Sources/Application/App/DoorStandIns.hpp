#pragma once

#include "App/OnboardingDoor.hpp"

// Until onboarding is built, what start-up and the pages ask of it is only
// written to the log.
class LoggedOnboardingDoor : public OnboardingDoor {
  public:
    void show(bool review, bool approvalOnly, bool migrationOnly) override;
    void syncApproval() override;
    void syncMigration() override;
};
