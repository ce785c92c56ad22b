/*
 * Builds the This Mac page's sentences from a MacFacts snapshot. A Checkup is rebuilt from
 * facts.checkup wherever a verdict or a first problem is needed, and each text picks its case from
 * that problem, the service state and the flags. Every sentence goes through Qt's translate in the
 * MacPage context, so the English strings also serve as translation keys. subline and explanation
 * both send the service piece to the service-specific helpers, and historyText also feeds the
 * troubleshooting card.
 */
#include "Logic/Mac/MacWords.hpp"

#include "Logic/Format/Fmt.hpp"
#include "Logic/Format/Spelled.hpp"

#include <QCoreApplication>

namespace app::MacWords {
namespace {

using Level = Checkup::Level;
using Piece = Checkup::Piece;

// ServiceRepair and Troubleshooting use the same context, so the strings of all three files share
// one translation context.
QString tr(const char* english) {
    return QCoreApplication::translate("MacPage", english);
}

// The short line under the headline when the service is the first problem; a state without a
// sentence of its own falls through to the generic line after the switch.
QString serviceSubline(const MacFacts& f) {
    // A refused push is told before the registration: the service runs, but not with these settings.
    if (f.checkup.writeError)
        return tr("Tovrin can’t pass your settings to the charge service. It keeps applying the last ones it "
                  "received.");
    switch (f.checkup.serviceState) {
    case ServiceState::notInstalled:
        return tr("Without its charge service, Tovrin can’t hold your limit.");
    case ServiceState::awaitingApproval:
        return tr("macOS is waiting for your OK, once.");
    case ServiceState::needsMigration:
        return tr("The old hand-installed service has to make way, once.");
    case ServiceState::otherCopyOutside:
        return tr("Tovrin has to be in your Applications folder to take its service back.");
    case ServiceState::outdated:
        return tr("The charge service didn’t follow Tovrin’s last update.");
    case ServiceState::stale:
        return tr("The charge service stopped answering. Charging went back to macOS.");
    // These states have no sentence of their own and take the generic line below.
    case ServiceState::otherCopy:
    case ServiceState::unknown:
    case ServiceState::running:
        break;
    }
    return tr("The charge service needs a hand.");
}

} // namespace

QString headline(const Checkup& checkup) {
    switch (checkup.level()) {
    case Level::broken:
        return tr("Something’s wrong.");
    case Level::todo: {
        const int count = checkup.todoCount();
        if (count == 1) return tr("Almost. One thing to do.");
        // One has its own sentence; any other count, 0 included, is spelled by Spelled::count and
        // takes the plural sentence.
        return tr("Almost. %1 things to do.").arg(Spelled::count(count, true));
    }
    // ok and off share the reassuring verdict.
    case Level::ok:
    case Level::off:
        break;
    }
    return tr("Yes, everything’s in place.");
}

QString subline(const MacFacts& f) {
    const auto piece = Checkup(f.checkup).firstProblem();
    // Without a first problem, the line explains what the lamp colours mean instead.
    if (!piece)
        return tr(
            "Tovrin is protecting your battery, even when it’s closed. Green is running on this Mac; grey "
            "is left to macOS, or switched off by you.");
    switch (*piece) {
    case Piece::service:
        return serviceSubline(f);
    case Piece::verified:
        // A system lock is checked before the measured result, and its sentence names
        // f.macOSMajor.
        if (f.checkup.systemLocked)
            return tr("Tovrin can’t hold your limit on macOS %1 yet.").arg(f.macOSMajor);
        return tr("Charging goes on past your limit.");
    case Piece::login:
        return tr("macOS is waiting for your OK to open Tovrin at startup.");
    case Piece::updates:
        return tr("A new version of Tovrin is ready.");
    // led and history have no sentence of their own and take the generic line.
    case Piece::led:
    case Piece::history:
        break;
    }
    return tr("Something needs a look.");
}

// Priority: a recorded step error, then a refused settings write, then the service state; the
// first of these that applies supplies the text.
QString serviceExplanation(const MacFacts& f) {
    // A failed step explains itself until the next successful one clears it.
    if (f.serviceError) return *f.serviceError;
    if (f.checkup.writeError)
        return tr(
            "The charge service refused the settings Tovrin sent it, and keeps applying the last ones it "
            "accepted. The diagnostic report says why; send it to us and we’ll tell you what to do.");
    switch (f.checkup.serviceState) {
    case ServiceState::notInstalled:
        return tr(
            "Holding the charge at your limit means writing to the system controller, which needs a system "
            "service. macOS will ask you to allow it once. Tovrin never asks for your password itself.");
    case ServiceState::awaitingApproval:
        return tr(
            "Tovrin registered its charge service. macOS is waiting for you to allow it in System Settings "
            "▸ General ▸ Login Items. Until then, the limit can’t be applied.");
    case ServiceState::needsMigration:
        // The fallback selects the wording about a Terminal line, which matches serviceFix's Open
        // Terminal button; otherwise the text promises a one-click replacement.
        if (f.migrationFallback)
            return tr(
                "Tovrin used to need a hand to install its charge service. It doesn’t any more — this copy "
                "is signed, and macOS lets it do the whole thing itself. The service that’s running is the "
                "old hand-installed one: it works, but it can’t be updated, so it has to come out first. One "
                "line, once.");
        return tr(
            "The service that’s running is the old one, installed by hand before Tovrin was signed. It "
            "works, but it can’t be updated. Replacing it takes one click: macOS asks for your Mac password "
            "once, and your settings and history are kept.");
    case ServiceState::otherCopy:
        return tr(
            "The charge service that’s running belongs to another copy of Tovrin — probably the one you "
            "first opened, from the disk image or your Downloads. It works, but it would stop the day that "
            "copy is deleted. Tovrin is taking it back now; if macOS asks you to allow it again, a window "
            "will say so.");
    case ServiceState::otherCopyOutside:
        return tr(
            "The charge service that’s running belongs to another copy of Tovrin — the one you first "
            "opened. Tovrin can take it back, but only from your Applications folder: drag it there, reopen "
            "it, and it sorts itself out.");
    case ServiceState::outdated:
        // A bundle that installs its service by hand is sent to setup in the Terminal; any other
        // bundle is sent to Reinstall.
        if (f.manualInstaller)
            return tr(
                "Tovrin was updated, its charge service wasn’t. The service lives outside the app — that’s "
                "what lets it hold your limit with Tovrin closed — so it doesn’t travel with an update. Run "
                "setup again to bring the two back in step: it’s one line in the Terminal.");
        return tr(
            "Tovrin was updated, its charge service wasn’t. The service lives outside the app — that’s what "
            "lets it hold your limit with Tovrin closed — so it doesn’t travel with an update. Reinstall "
            "brings the two back in step.");
    case ServiceState::stale:
        return tr(
            "The charge service is installed but has stopped answering. Charging went back to macOS, so "
            "nothing is stuck. Reinstalling restarts it.");
    case ServiceState::unknown:
        // The service's state is not known yet.
        return tr("The charge service is starting. This page updates by itself.");
    case ServiceState::running:
        break;
    }
    return tr("It stops charging at your limit, even with Tovrin closed, even before you log in. Removing it "
              "hands charging back to macOS immediately.");
}

// Only a recorded step error alarms; a refused write or a broken state is explained in the usual
// colour.
bool serviceExplanationAlarms(const MacFacts& f) {
    return f.serviceError.has_value();
}

// Dispatches on the piece; updates falls out of the switch to the updates text, which is built
// with Fmt's Japanese flag.
QString explanation(Piece piece, const MacFacts& f) {
    switch (piece) {
    case Piece::service:
        return serviceExplanation(f);
    case Piece::verified:
        // Checked in three steps: a system lock first, then an unset gateVerified (nothing
        // measured yet), then true (the charge holds at f.limit) or false (the current kept
        // flowing).
        if (f.checkup.systemLocked)
            return tr("macOS %1 changed the way charging is controlled, and Tovrin can’t hold your limit on "
                      "it "
                      "yet: your battery charges as it would without Tovrin. We’re working on it. Until "
                      "then, "
                      "macOS can hold 80% on its own: System Settings ▸ Battery.")
                .arg(f.macOSMajor);
        if (!f.checkup.gateVerified)
            return tr("It gets checked the first time the service holds the charge with the Mac plugged in.");
        if (*f.checkup.gateVerified)
            return tr("Charging really stops at %1%. Tovrin measured it, rather than taking the controller’s "
                      "word "
                      "for it.")
                .arg(f.limit);
        return tr(
            "Tovrin asked the controller to stop charging and the current kept flowing. The limit isn’t "
            "holding on this Mac right now.");
    case Piece::login:
        // Only a login item that needs approval gets the Login Items sentence; every other status
        // gets the reassuring one.
        if (f.checkup.loginStatus == platform::sm::Status::requiresApproval)
            return tr("macOS needs your OK in System Settings ▸ Login Items.");
        return tr(
            "Tovrin comes back to the menu bar when you turn the Mac on. Your limit holds even without it.");
    case Piece::led:
        if (f.checkup.ledSupported)
            return tr("Steady green at your limit, amber on a normal charge. It can be seen with the lid "
                      "shut. Left "
                      "to macOS, it still lights up the usual way.");
        return tr("This Mac has no MagSafe light we can drive.");
    case Piece::history:
        // One day or more gets the size line from historyText; 0 days says nothing has been
        // recorded, although historyText can also format 0.
        if (f.summary.days >= 1)
            return tr("%1. It never leaves this Mac, and it feeds the journal and the long memory.")
                .arg(historyText(f.summary));
        return tr(
            "Nothing recorded yet. It never leaves this Mac, and it feeds the journal and the long memory.");
    case Piece::updates:
        break;
    }
    return updatesExplanation(f.updateStatus, Fmt::japanese());
}

// The singular is used only for exactly one day; 0 and 2+ days take the plural, e.g. 3 days gives
// "3 days · " followed by Fmt::byteCount's text.
QString historyText(const HistoryStore::Summary& summary) {
    const QString size = Fmt::byteCount(summary.bytes);
    if (summary.days == 1) return tr("1 day · %1").arg(size);
    return tr("%1 days · %2").arg(summary.days).arg(size);
}

QString updatesExplanation(const QString& status, bool japanese) {
    // In Japanese the status ends with an ideographic full stop and no space; otherwise a period
    // and a space separate the two sentences.
    const QString end = japanese ? QStringLiteral("\u3002") : QStringLiteral(". ");
    return status + end + tr("Nothing installs until you say yes.");
}

// Updates is the fallback title after the switch.
QString pieceTitle(Piece piece) {
    switch (piece) {
    case Piece::service:
        return tr("Charge service");
    case Piece::verified:
        return tr("Limit verified");
    case Piece::login:
        return tr("Startup");
    case Piece::led:
        return tr("MagSafe light");
    case Piece::history:
        return tr("History");
    case Piece::updates:
        break;
    }
    return tr("Updates");
}

} // namespace app::MacWords
