#pragma once

#include "Logic/Checkup/Checkup.hpp"
#include "Logic/History/HistoryStore.hpp"

#include <QString>
#include <optional>

// What the This Mac page reads of the settings model, the login item, the
// update checker and the system lock at one moment. The checklist itself is
// built from `checkup` on every use, never kept.
namespace app {

struct MacFacts {
    Checkup::Facts checkup;
    std::optional<QString> serviceError;
    int macOSMajor = 0;
    bool serviceNeedsMigration = false;
    bool migrating = false;
    bool migrationFallback = false;
    bool manualInstaller = false;  // the bundle installs its service by hand
    bool migrationCommand = false; // the bundle can print the line that removes a hand-installed service
    bool canReachService = false;
    int limit = 80;
    bool updatesChecking = false;
    QString updateStatus; // the update checker's state as one sentence
    HistoryStore::Summary summary;
};

} // namespace app
