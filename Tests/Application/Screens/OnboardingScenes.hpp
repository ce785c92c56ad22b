#pragma once

#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

// Every onboarding step and mode from fixture facts, as the words the
// onboarding scene draws: (name, words).
std::vector<std::pair<QString, QVariantMap>> onboardingScenes();
