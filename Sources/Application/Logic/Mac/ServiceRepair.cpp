/*
 * Chooses the This Mac page's repair buttons from a MacFacts snapshot. serviceFix picks the
 * service's single repair, and headFix picks the header's, falling back to the checkup's own fix
 * mapped onto this page's actions. detailButtons lists the buttons under each piece. Titles are
 * translated in the MacPage context, and repairName gives each action the string QML knows it by.
 */
#include "Logic/Mac/ServiceRepair.hpp"

#include <QCoreApplication>

namespace app {
namespace {

using Piece = Checkup::Piece;

QString tr(const char* english) {
    return QCoreApplication::translate("MacPage", english);
}

// Translates the title and pairs it with its action.
Repairing fix(const char* title, Repair action) {
    return {tr(title), action};
}

} // namespace

std::optional<Repairing> serviceFix(const MacFacts& f) {
    // A refused write comes before any service state, in the same order as serviceSubline.
    if (f.checkup.writeError) return fix("Copy the diagnostic report", Repair::copyReport);
    switch (f.checkup.serviceState) {
    case ServiceState::notInstalled:
        // Where macOS keeps every limit from holding there is nothing to install it for.
        if (f.checkup.systemLocked) return std::nullopt;
        return fix("Install the service", Repair::install);
    case ServiceState::awaitingApproval:
        return fix("Open Login Items", Repair::approve);
    case ServiceState::needsMigration:
        if (f.migrationFallback) return fix("Open Terminal", Repair::openTerminal);
        // While migrating, only the title shows progress; the action is still replace.
        if (f.migrating) return fix("Replacing…", Repair::replace);
        return fix("Replace the service…", Repair::replace);
    case ServiceState::outdated:
        return fix("Update the service", Repair::reinstall);
    case ServiceState::stale:
        return fix("Reinstall the service", Repair::reinstall);
    // None of these states offers a service repair.
    case ServiceState::otherCopy:
    case ServiceState::otherCopyOutside:
    case ServiceState::unknown:
    case ServiceState::running:
        break;
    }
    return std::nullopt;
}

std::optional<Repairing> headFix(const MacFacts& f) {
    const Checkup checkup(f.checkup);
    const auto piece = checkup.firstProblem();
    // With no first problem there is no header button.
    if (!piece) return std::nullopt;
    switch (*piece) {
    case Piece::service:
        return serviceFix(f);
    case Piece::verified:
        // Under a system lock a reinstall cannot make the limit hold, so the verified problem
        // offers nothing.
        if (f.checkup.systemLocked) return std::nullopt;
        return fix("Reinstall the service", Repair::reinstall);
    case Piece::login:
    case Piece::led:
    case Piece::history:
    case Piece::updates:
        break;
    }
    // The checkup's own fix; its way to this page has nothing left to do here.
    const auto general = checkup.fix();
    if (!general) return std::nullopt;
    // Maps the checkup's actions onto this page's; e.g. openLoginItems keeps its title and becomes
    // approve, and openMac becomes nothing.
    switch (general->action) {
    case Checkup::FixAction::checkForUpdates:
        return Repairing{general->title, Repair::checkUpdates};
    case Checkup::FixAction::openLoginItems:
    case Checkup::FixAction::approveService:
        return Repairing{general->title, Repair::approve};
    case Checkup::FixAction::installService:
        return Repairing{general->title, Repair::install};
    case Checkup::FixAction::openMac:
        break;
    }
    return Repairing{general->title, Repair::nothing};
}

bool showsMigrationCommand(const MacFacts& f) {
    // Needs all three at once: a service that needs migration, the Terminal fallback, and a bundle
    // that can print the line.
    return f.serviceNeedsMigration && f.migrationFallback && f.migrationCommand;
}

std::vector<Repairing> detailButtons(Piece piece, const MacFacts& f) {
    switch (piece) {
    case Piece::service: {
        const auto repair = serviceFix(f);
        // A needed repair is the only button; otherwise a running service gets Reinstall first,
        // and every state gets Run setup again.
        if (repair) return {*repair};
        std::vector<Repairing> buttons;
        if (f.checkup.serviceState == ServiceState::running)
            buttons.push_back(fix("Reinstall", Repair::reinstall));
        buttons.push_back(fix("Run setup again", Repair::runSetup));
        return buttons;
    }
    case Piece::verified:
        // Only a limit measured not to hold; not one still unchecked.
        if (f.checkup.gateVerified == false) return {fix("Reinstall the service", Repair::reinstall)};
        return {};
    case Piece::login:
        if (f.checkup.loginStatus == platform::sm::Status::requiresApproval)
            return {fix("Open Login Items", Repair::approve)};
        return {};
    case Piece::updates:
        // It stays pressable while a check runs.
        return {f.updatesChecking ? fix("Checking…", Repair::checkUpdates)
                                  : fix("Check now", Repair::checkUpdates)};
    case Piece::led:
    case Piece::history:
        break;
    }
    return {};
}

QString repairName(Repair repair) {
    static const char* const names[] = {"copyReport",   "install",  "reinstall",    "approve", "replace",
                                        "openTerminal", "runSetup", "checkUpdates", "nothing"};
    // Indexed by the enum value, so the table must keep Repair's declaration order.
    return QString::fromLatin1(names[static_cast<int>(repair)]);
}

} // namespace app
