/*
 * Checks the Mac page's decisions as plain functions of a MacFacts value: which repair each piece
 * offers, which single fix the header shows, the headline and subline wording, per-piece
 * explanations, lamp looks and selection, and the troubleshooting strings. Every test starts from
 * wellMac, where each piece is fine, and applies one MacChange that breaks exactly what the row
 * describes, so each row isolates one cause. Most tests are tables of a change and its expected
 * title, buttons or text, and failures print the row's name or title. No call keeps state between
 * rows, because each row builds a fresh MacFacts.
 */
#include "Logic/Mac/Lamps.hpp"
#include "Logic/Mac/MacWords.hpp"
#include "Logic/Mac/ServiceRepair.hpp"
#include "Logic/Mac/Troubleshooting.hpp"

#include <functional>
#include <gtest/gtest.h>

using namespace app;
using Piece = Checkup::Piece;
using Login = platform::sm::Status;
using MacChange = std::function<void(MacFacts&)>;

namespace {

// A Mac where everything holds: the service runs, the limit is verified, the
// login item is on, the light is driven, history records, no update is known.
MacFacts wellMac(const MacChange& change = {}) {
    // Only the fields below are set. Every other field keeps the default MacFacts gives it, and
    // rows that switch off led, history or an update flag rely on those defaults.
    MacFacts f;
    f.checkup.serviceState = ServiceState::running;
    f.checkup.gateVerified = true;
    f.checkup.loginStatus = Login::enabled;
    f.canReachService = true;
    f.macOSMajor = 15;
    f.updateStatus = QStringLiteral("Up to date, checked Dec 14, 2026");
    // The change runs after the baseline, so it overrides any value above. An empty std::function
    // is skipped, so wellMac() with no argument returns the baseline unchanged.
    if (change) change(f);
    return f;
}

// Builds a change that touches only the service state and leaves every other fact well, so a row
// can name a state in one call.
MacChange inState(ServiceState s) {
    return [s](MacFacts& f) { f.checkup.serviceState = s; };
}

// An absent fix becomes the literal "(none)", so rows with no button compare with EXPECT_EQ just
// like rows with one.
QString fixTitle(const std::optional<Repairing>& fix) {
    return fix ? fix->title : QStringLiteral("(none)");
}

// Keeps the buttons in their returned order, so comparisons against a QStringList check order as
// well as titles.
QStringList buttonTitles(const std::vector<Repairing>& buttons) {
    QStringList all;
    for (const auto& b : buttons)
        all << b.title;
    return all;
}

} // namespace

// Each row breaks the service one way and expects one fix title and action. The first row sets
// writeError together with an outdated state and still expects the report, so a write error
// outranks any service state.
TEST(MacPage, ServiceFixFollowsTheServiceStateAndAWriteErrorWins) {
    const struct {
        MacChange change;
        const char* title;
        Repair action;
    } rows[] = {
        {[](auto& f) { f.checkup.writeError = true, f.checkup.serviceState = ServiceState::outdated; },
         "Copy the diagnostic report", Repair::copyReport},
        {inState(ServiceState::notInstalled), "Install the service", Repair::install},
        {inState(ServiceState::awaitingApproval), "Open Login Items", Repair::approve},
        {inState(ServiceState::needsMigration), "Replace the service…", Repair::replace},
        {[](auto& f) { f.checkup.serviceState = ServiceState::needsMigration, f.migrating = true; },
         "Replacing…", Repair::replace},
        // A failed automatic removal leaves the Terminal, even while the flag of the attempt lingers.
        {[](auto& f) {
             f.checkup.serviceState = ServiceState::needsMigration, f.migrating = true,
             f.migrationFallback = true;
         },
         "Open Terminal", Repair::openTerminal},
        {inState(ServiceState::outdated), "Update the service", Repair::reinstall},
        {inState(ServiceState::stale), "Reinstall the service", Repair::reinstall},
    };
    // ASSERT_TRUE ends the whole test at the first row without a fix, so fix-> below never
    // dereferences an empty optional.
    for (const auto& row : rows) {
        const auto fix = serviceFix(wellMac(row.change));
        ASSERT_TRUE(fix) << row.title;
        // fromUtf8 is needed because some expected titles hold a non-ASCII ellipsis.
        EXPECT_EQ(fix->title, QString::fromUtf8(row.title));
        EXPECT_EQ(fix->action, row.action) << row.title;
    }
    // None of these four states gets a service fix: running needs none, and unknown and both
    // other-copy states offer no button. int(s) prints the enum's number when a case fails.
    for (auto s : {ServiceState::otherCopy, ServiceState::otherCopyOutside, ServiceState::unknown,
                   ServiceState::running})
        EXPECT_FALSE(serviceFix(wellMac(inState(s)))) << int(s);
    // Nothing to install where macOS keeps any limit from holding.
    EXPECT_FALSE(serviceFix(wellMac([](auto& f) {
        // Comma expressions set both fields in one statement. With systemLocked set, even a
        // missing service yields no fix.
        f.checkup.serviceState = ServiceState::notInstalled, f.checkup.systemLocked = true;
    })));
}

TEST(MacPage, HeaderFixIsTheFirstProblemsAndOnlyFromTodoUp) {
    const struct {
        const char* name;
        MacChange change;
        const char* title; // "(none)" for no button
    } rows[] = {
        {"all well", {}, "(none)"},
        {"only grey pieces", [](auto& f) { f.checkup.led = false, f.checkup.history = false; }, "(none)"},
        {"service not installed", inState(ServiceState::notInstalled), "Install the service"},
        {"not installed on a locked macOS",
         [](auto& f) { f.checkup.serviceState = ServiceState::notInstalled, f.checkup.systemLocked = true; },
         "(none)"},
        {"service of a copy elsewhere: a problem without a button", inState(ServiceState::otherCopyOutside),
         "(none)"},
        {"limit not holding", [](auto& f) { f.checkup.gateVerified = false; }, "Reinstall the service"},
        {"limit on a locked macOS", [](auto& f) { f.checkup.systemLocked = true; }, "(none)"},
        {"login item and update: the login item comes first",
         [](auto& f) { f.checkup.loginStatus = Login::requiresApproval, f.checkup.updateAvailable = true; },
         "Open Login Items"},
        {"update", [](auto& f) { f.checkup.updateAvailable = true; }, "Update Tovrin"},
        {"a stopped service wins over a login item before it in order",
         [](auto& f) {
             // A stale service together with a login item awaiting approval gives "Reinstall the
             // service", so the stale service outranks the login item even though the login item
             // is earlier in order.
             f.checkup.loginStatus = Login::requiresApproval, f.checkup.serviceState = ServiceState::stale;
         },
         "Reinstall the service"},
        {"a broken limit wins over the service to update",
         [](auto& f) { f.checkup.serviceState = ServiceState::outdated, f.checkup.gateVerified = false; },
         "Reinstall the service"},
        {"a write error", [](auto& f) { f.checkup.writeError = true; }, "Copy the diagnostic report"},
    };
    // On failure the row name is printed, because several rows share the "(none)" title.
    for (const auto& row : rows)
        EXPECT_EQ(fixTitle(headFix(wellMac(row.change))), QString::fromUtf8(row.title)) << row.name;
    // Titles alone do not pin the action. These two checks confirm that an available update maps
    // to checkUpdates and a login awaiting approval maps to approve. The optional is dereferenced
    // unchecked because the table above already shows both cases have a fix.
    EXPECT_EQ(headFix(wellMac([](auto& f) { f.checkup.updateAvailable = true; }))->action,
              Repair::checkUpdates);
    EXPECT_EQ(headFix(wellMac([](auto& f) { f.checkup.loginStatus = Login::requiresApproval; }))->action,
              Repair::approve);
}

// For the service piece, a healthy service offers Reinstall plus Run setup again. A state with a
// fix offers only that fix's title. Unknown, otherCopy and a locked notInstalled leave only Run
// setup again.
TEST(MacPage, ServiceDetailOffersTheFixOrReinstallAndSetup) {
    const struct {
        const char* name;
        MacChange change;
        QStringList buttons;
    } rows[] = {
        {"running", {}, {"Reinstall", "Run setup again"}},
        {"starting", inState(ServiceState::unknown), {"Run setup again"}},
        {"another copy, taken back", inState(ServiceState::otherCopy), {"Run setup again"}},
        {"not installed on a locked macOS",
         [](auto& f) { f.checkup.serviceState = ServiceState::notInstalled, f.checkup.systemLocked = true; },
         {"Run setup again"}},
        {"stopped", inState(ServiceState::stale), {"Reinstall the service"}},
        {"write error while outdated",
         [](auto& f) { f.checkup.writeError = true, f.checkup.serviceState = ServiceState::outdated; },
         {"Copy the diagnostic report"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(buttonTitles(detailButtons(Piece::service, wellMac(row.change))), row.buttons) << row.name;
}

// Buttons for the other pieces: verification offers a reinstall only on a measured failure, login
// only while approval is pending, and updates always offers exactly one button.
TEST(MacPage, OtherPiecesButtons) {
    EXPECT_EQ(buttonTitles(
                  detailButtons(Piece::verified, wellMac([](auto& f) { f.checkup.gateVerified = false; }))),
              QStringList{"Reinstall the service"});
    // Still unchecked is not failed; macOS closing the keys does not hide a measured failure.
    EXPECT_TRUE(
        detailButtons(Piece::verified, wellMac([](auto& f) { f.checkup.gateVerified.reset(); })).empty());
    // gateVerified false together with systemLocked still yields the reinstall button, so a locked
    // macOS does not hide a measured failure.
    EXPECT_EQ(buttonTitles(detailButtons(Piece::verified, wellMac([](auto& f) {
                                             f.checkup.gateVerified = false, f.checkup.systemLocked = true;
                                         }))),
              QStringList{"Reinstall the service"});
    EXPECT_EQ(buttonTitles(detailButtons(
                  Piece::login, wellMac([](auto& f) { f.checkup.loginStatus = Login::requiresApproval; }))),
              QStringList{"Open Login Items"});
    // An enabled login item gets no buttons.
    EXPECT_TRUE(detailButtons(Piece::login, wellMac()).empty());
    // The single updates button changes its title while updatesChecking is set.
    EXPECT_EQ(buttonTitles(detailButtons(Piece::updates, wellMac())), QStringList{"Check now"});
    EXPECT_EQ(buttonTitles(detailButtons(Piece::updates, wellMac([](auto& f) { f.updatesChecking = true; }))),
              QStringList{"Checking…"});
}

// The Terminal command shows only when both fallback and command are set. Each of the other two
// combinations drops one flag and expects it hidden.
TEST(MacPage, MigrationCommandShowsOnlyAfterTheAutomaticReplacementFailed) {
    const auto migrating = [](bool fallback, bool command) {
        // Each call marks the service as needing migration in both the checkup and the facts, then
        // applies the two flags under test.
        return wellMac([=](auto& f) {
            f.checkup.serviceState = ServiceState::needsMigration, f.serviceNeedsMigration = true;
            f.migrationFallback = fallback, f.migrationCommand = command;
        });
    };
    EXPECT_TRUE(showsMigrationCommand(migrating(true, true)));
    EXPECT_FALSE(showsMigrationCommand(migrating(false, true)));
    EXPECT_FALSE(showsMigrationCommand(migrating(true, false)));
}

TEST(MacPage, HeadlineCountsWhatIsLeftToDo) {
    const struct {
        MacChange change;
        const char* headline;
    } rows[] = {
        {{}, "Yes, everything’s in place."},
        {[](auto& f) { f.checkup.led = false, f.checkup.loginStatus = Login::notRegistered; },
         "Yes, everything’s in place."},
        {[](auto& f) { f.checkup.updateAvailable = true; }, "Almost. One thing to do."},
        {[](auto& f) { f.checkup.updateAvailable = true, f.checkup.loginStatus = Login::requiresApproval; },
         "Almost. Two things to do."},
        {[](auto& f) {
             f.checkup.updateAvailable = true, f.checkup.loginStatus = Login::requiresApproval,
             f.checkup.serviceState = ServiceState::outdated;
         },
         "Almost. Three things to do."},
        {[](auto& f) { f.checkup.updateAvailable = true, f.checkup.gateVerified = false; },
         "Something’s wrong."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MacWords::headline(Checkup(wellMac(row.change).checkup)), QString::fromUtf8(row.headline));
}

// The subline states the single top problem. The order follows the header fix: writeError first,
// then service states, the lock, verification, login, and updates.
TEST(MacPage, SublineTellsTheFirstProblem) {
    const struct {
        MacChange change;
        const char* subline;
    } rows[] = {
        {{},
         "Tovrin is protecting your battery, even when it’s closed. Green is running on this Mac; grey is "
         "left "
         "to macOS, or switched off by you."},
        {[](auto& f) { f.checkup.writeError = true, f.checkup.serviceState = ServiceState::stale; },
         "Tovrin can’t pass your settings to the charge service. It keeps applying the last ones it "
         "received."},
        {inState(ServiceState::notInstalled), "Without its charge service, Tovrin can’t hold your limit."},
        {inState(ServiceState::awaitingApproval), "macOS is waiting for your OK, once."},
        {inState(ServiceState::needsMigration), "The old hand-installed service has to make way, once."},
        {inState(ServiceState::otherCopyOutside),
         "Tovrin has to be in your Applications folder to take its service back."},
        {inState(ServiceState::outdated), "The charge service didn’t follow Tovrin’s last update."},
        {inState(ServiceState::stale), "The charge service stopped answering. Charging went back to macOS."},
        {[](auto& f) { f.checkup.systemLocked = true, f.macOSMajor = 27; },
         "Tovrin can’t hold your limit on macOS 27 yet."},
        {[](auto& f) { f.checkup.gateVerified = false; }, "Charging goes on past your limit."},
        {[](auto& f) { f.checkup.loginStatus = Login::requiresApproval; },
         "macOS is waiting for your OK to open Tovrin at startup."},
        {[](auto& f) { f.checkup.updateCritical = true; }, "A new version of Tovrin is ready."},
        // A broken piece wins over one to do that comes first in order.
        {[](auto& f) { f.checkup.serviceState = ServiceState::outdated, f.checkup.gateVerified = false; },
         "Charging goes on past your limit."},
    };
    // Each row is identified on failure by its expected subline.
    for (const auto& row : rows)
        EXPECT_EQ(MacWords::subline(wellMac(row.change)), QString::fromUtf8(row.subline));
}

// serviceError text, when present, is returned verbatim and alarms. A write error without
// serviceError gives a fixed refusal sentence that does not alarm. Otherwise the text depends on
// the service state.
TEST(MacPage, ServiceExplanationTellsAFailedStepFirstThenARefusedPushThenTheState) {
    const auto failed = wellMac([](auto& f) {
        f.serviceError = QStringLiteral("The system refused the registration."), f.checkup.writeError = true;
        f.checkup.serviceState = ServiceState::stale;
    });
    EXPECT_EQ(MacWords::serviceExplanation(failed), "The system refused the registration.");
    EXPECT_TRUE(MacWords::serviceExplanationAlarms(failed));

    const auto refused = wellMac([](auto& f) { f.checkup.writeError = true; });
    EXPECT_TRUE(MacWords::serviceExplanation(refused).startsWith("The charge service refused the settings"));
    EXPECT_FALSE(MacWords::serviceExplanationAlarms(refused));

    const struct {
        MacChange change;
        const char* begins;
    } rows[] = {
        {{}, "It stops charging at your limit"},
        {inState(ServiceState::notInstalled), "Holding the charge at your limit"},
        {inState(ServiceState::awaitingApproval), "Tovrin registered its charge service."},
        {inState(ServiceState::needsMigration), "The service that’s running is the old one"},
        {[](auto& f) { f.checkup.serviceState = ServiceState::needsMigration, f.migrationFallback = true; },
         "Tovrin used to need a hand"},
        {inState(ServiceState::otherCopy),
         "The charge service that’s running belongs to another copy of Tovrin — "
         "probably"},
        {inState(ServiceState::otherCopyOutside),
         "The charge service that’s running belongs to another copy of "
         "Tovrin — the one you first opened."},
        {inState(ServiceState::stale), "The charge service is installed but has stopped answering."},
        {inState(ServiceState::unknown), "The charge service is starting."},
    };
    // Only prefixes are compared, because these explanations go on past the part that tells the
    // cases apart.
    for (const auto& row : rows)
        EXPECT_TRUE(
            MacWords::serviceExplanation(wellMac(row.change)).startsWith(QString::fromUtf8(row.begins)))
            << row.begins;
    // An outdated service is brought back in step the way this bundle installs it.
    EXPECT_TRUE(MacWords::serviceExplanation(wellMac(inState(ServiceState::outdated)))
                    .endsWith("Reinstall brings the "
                              "two back in step."));
    // With manualInstaller set, the same outdated state ends by pointing to a Terminal line
    // instead of a reinstall.
    EXPECT_TRUE(MacWords::serviceExplanation(wellMac([](auto& f) {
                    f.checkup.serviceState = ServiceState::outdated, f.manualInstaller = true;
                })).endsWith("it’s one line in the Terminal."));
}

// Each row pairs a piece with one change and the full expected explanation. Example: limit 75 puts
// "75%" into the verified sentence, and an unset gateVerified reads as not yet checked.
TEST(MacPage, PieceExplanations) {
    const struct {
        Piece piece;
        MacChange change;
        const char* text;
    } rows[] = {
        {Piece::verified, [](auto& f) { f.limit = 75; },
         "Charging really stops at 75%. Tovrin measured it, rather than taking the controller’s word for "
         "it."},
        {Piece::verified, [](auto& f) { f.checkup.gateVerified.reset(); },
         "It gets checked the first time the service holds the charge with the Mac plugged in."},
        {Piece::verified, [](auto& f) { f.checkup.gateVerified = false; },
         "Tovrin asked the controller to stop charging and the current kept flowing. The limit isn’t holding "
         "on "
         "this Mac right now."},
        {Piece::verified, [](auto& f) { f.checkup.systemLocked = true, f.macOSMajor = 27; },
         "macOS 27 changed the way charging is controlled, and Tovrin can’t hold your limit on it yet: your "
         "battery charges as it would without Tovrin. We’re working on it. Until then, macOS can hold 80% on "
         "its "
         "own: System Settings ▸ Battery."},
        {Piece::login, [](auto& f) { f.checkup.loginStatus = Login::requiresApproval; },
         "macOS needs your OK in System Settings ▸ Login Items."},
        {Piece::led, [](auto& f) { f.checkup.ledSupported = false; },
         "This Mac has no MagSafe light we can drive."},
        {Piece::history,
         {},
         "Nothing recorded yet. It never leaves this Mac, and it feeds the journal and the long memory."},
        {Piece::history,
         [](auto& f) {
             // A summary of 2 days and 14000 bytes is shown as "2 days · 14 KB", which is decimal
             // kilobytes.
             f.summary = {2, 14000};
         },
         "2 days · 14 KB. It never leaves this Mac, and it feeds the journal and the long memory."},
        {Piece::updates, {}, "Up to date, checked Dec 14, 2026. Nothing installs until you say yes."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MacWords::explanation(row.piece, wellMac(row.change)), QString::fromUtf8(row.text));
}

// The same summary is worded two ways. The page says "0 days · Zero KB" where troubleshooting says
// "Nothing yet". Example: 1200000 bytes becomes "1.2 MB", and a count of 1 takes the singular
// "day".
TEST(MacPage, HistoryTextCountsDaysAndSize) {
    const struct {
        HistoryStore::Summary summary;
        const char* text;
        const char* onDisk;
    } rows[] = {
        {{0, 0}, "0 days · Zero KB", "Nothing yet"},
        {{1, 12000}, "1 day · 12 KB", "1 day · 12 KB"},
        {{2, 1200000}, "2 days · 1.2 MB", "2 days · 1.2 MB"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MacWords::historyText(row.summary), QString::fromUtf8(row.text));
        EXPECT_EQ(Troubleshooting::historyOnDisk(row.summary), QString::fromUtf8(row.onDisk));
    }
}

// The boolean picks the sentence break. False appends ". ", and true appends the ideographic full
// stop U+3002 with no space.
TEST(MacPage, UpdatesExplanationEndsTheStatusAsTheLanguageDoes) {
    EXPECT_EQ(MacWords::updatesExplanation("Checking is off", false),
              "Checking is off. Nothing installs until you say yes.");
    EXPECT_EQ(MacWords::updatesExplanation("Checking is off", true),
              QString::fromUtf8("Checking is off\u3002Nothing installs until you say yes."));
}

// Lamps::follow moves the selection to the first problem whenever one is reported. A report with
// no problem leaves the selection where it is. Example: light selected, then service stops, then
// recovers: the service stays shown.
TEST(MacPage, AProblemTakesTheSelectionAndItsEndLeavesItThere) {
    const auto none = std::optional<Piece>();
    const struct {
        const char* name;
        Piece selected;
        std::vector<std::optional<Piece>> problems; // the first problem, change by change
        Piece shown;
    } rows[] = {
        {"a new page with nothing to do", Piece::service, {none}, Piece::service},
        {"a new page with the login item to allow", Piece::service, {Piece::login}, Piece::login},
        {"the light chosen, then the service stops", Piece::led, {Piece::service}, Piece::service},
        {"the service stops and recovers", Piece::led, {Piece::service, none}, Piece::service},
        {"one problem after another", Piece::history, {Piece::login, Piece::updates}, Piece::updates},
    };
    // Follow is folded over the changes in order, starting from the selected piece.
    for (const auto& row : rows) {
        Piece selected = row.selected;
        for (const auto& problem : row.problems)
            selected = Lamps::follow(selected, problem);
        EXPECT_EQ(selected, row.shown) << row.name;
    }
}

TEST(MacPage, LampsColourByLevel) {
    // Each look field is a token name, and the off level has an empty glow.
    EXPECT_STREQ(Lamps::look(Checkup::Level::ok).fill, "mint");
    EXPECT_STREQ(Lamps::look(Checkup::Level::off).ring, "hair");
    EXPECT_STREQ(Lamps::look(Checkup::Level::off).glow, "");
    EXPECT_STREQ(Lamps::look(Checkup::Level::todo).symbol, "goldInk");
    EXPECT_STREQ(Lamps::look(Checkup::Level::broken).word, "danger");
    // pieceName and pieceNamed round-trip for every piece, and an unknown name gives an empty
    // result.
    for (auto piece : Checkup::pieces)
        EXPECT_EQ(Lamps::pieceNamed(pieceName(piece)), piece);
    EXPECT_FALSE(Lamps::pieceNamed("battery"));
}

TEST(MacPage, TroubleshootingFacts) {
    using namespace Troubleshooting;
    // With no version the detail is a dash whatever the uptime. A version gets a "v" prefix, and
    // an uptime is appended after " · up ".
    EXPECT_EQ(daemonDetail(std::nullopt, QStringLiteral("3 h")), "—");
    EXPECT_EQ(daemonDetail(QStringLiteral("1.4.0"), std::nullopt), "v1.4.0");
    EXPECT_EQ(daemonDetail(QStringLiteral("1.4.0"), QStringLiteral("3 h")), "v1.4.0 · up 3 h");
    EXPECT_EQ(keys({}), "—");
    // Keys are joined with single spaces, and an empty list shows a dash.
    EXPECT_EQ(keys({"CH0B", "CH0C"}), "CH0B CH0C");
    EXPECT_EQ(tovrinVersion("1.4.0", "57"), "Version 1.4.0 (57)");
    // With the first argument false, only the second decides whether removal is offered.
    EXPECT_TRUE(offersRemoval(false, true));
    EXPECT_FALSE(offersRemoval(false, false));
}

TEST(MacPage, MakerLinksComeFromTheSite) {
    // The trailing slash of the site is dropped, and the privacy link appends a fixed path. The
    // mail link is a mailto built from the site's host, and text that is not a site gives an empty
    // mail link.
    const auto links = Troubleshooting::makerLinks("https://tovrin.example/");
    EXPECT_EQ(links.website, "https://tovrin.example");
    EXPECT_EQ(links.privacy, "https://tovrin.example/legal/privacy");
    EXPECT_EQ(links.mail, "mailto:hello@tovrin.example");
    EXPECT_EQ(Troubleshooting::makerLinks("not a site").mail, "");
}
