/*
 * Answers each onboarding door request by only writing a line to stderr. The bool flags print as 0
 * or 1 through %d.
 */
#include "App/DoorStandIns.hpp"

#include <cstdio>

void LoggedOnboardingDoor::show(bool review, bool approvalOnly, bool migrationOnly) {
    std::fprintf(stderr, "Tovrin: onboarding asked for (review %d, approval only %d, migration only %d)\n",
                 review, approvalOnly, migrationOnly);
}

void LoggedOnboardingDoor::syncApproval() {
    std::fprintf(stderr, "Tovrin: onboarding asked to follow the service's approval\n");
}

void LoggedOnboardingDoor::syncMigration() {
    std::fprintf(stderr, "Tovrin: onboarding asked to follow the service's migration\n");
}
