#pragma once

// What start-up and the pages ask of onboarding: the first-run window, its
// review mode, and the approval-only and migration-only prompts, which
// onboarding itself decides to open or hold back from the service's state.
class OnboardingDoor {
  public:
    virtual ~OnboardingDoor() = default;
    virtual void show(bool review, bool approvalOnly, bool migrationOnly) = 0;
    virtual void syncApproval() = 0;
    virtual void syncMigration() = 0;
};
