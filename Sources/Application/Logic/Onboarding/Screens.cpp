/*
 * Builds, from one ScreenFacts snapshot, the title, lede, art and body rows of each onboarding
 * stage, and the footer buttons that go with it. screen() and buttons() switch on the same stage
 * and repeat the same service-step tests (migration, fallback, manual install, helper ready,
 * review), so a change to one usually needs the matching change in the other. The small Body
 * builder appends rows in order and gives each its gap above, except the first. stepWords then
 * folds a built screen into one spoken text for a screen reader, and every visible string goes
 * through the "Onboarding" translation context.
 */
#include "Logic/Onboarding/Screens.hpp"

#include "Logic/Onboarding/OwnMarkup.hpp"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

namespace app::onboarding {

namespace {

// Gaps between a body's rows, in points.
constexpr double bulletGap = 17;
// groupGap separates groups of rows, failureGap sets the manual steps or the login row apart, and
// reasonGap puts the footnote under an unsupported reason.
constexpr double groupGap = 20;
constexpr double failureGap = 22;
constexpr double reasonGap = 16;

// The English text is the lookup key in the "Onboarding" context, so editing a literal here leaves
// it untranslated until the catalogue has the new key.
QString tr(const char* english) {
    return QCoreApplication::translate("Onboarding", english);
}

// Collects a body's rows in the order they are added; bullet and plain return the builder so calls
// can be chained.
class Body {
  public:
    Body& add(Row row, double gap) {
        // The first row always gets gap 0, whatever is passed, so a helper such as errorLine or
        // manualSteps can open a body or follow other rows; for example manualSteps on
        // installFailed gets 22 above its command because the message row is already there.
        row.gap = rows.empty() ? 0 : gap;
        rows.push_back(std::move(row));
        return *this;
    }
    Body& bullet(const char* icon, const QString& text, double gap, const char* tone = "ember") {
        // The spoken text only loses the "**" markers, so "Pick **your limit**" is read as "Pick
        // your limit", while the drawn text goes through boldMarkup.
        QString spoken = text;
        spoken.remove(QLatin1String("**"));
        // Fields in Row order: kind, text, icon, tone, gap, spoken; the gap 0 here is replaced by
        // add.
        return add({QStringLiteral("bullet"), boldMarkup(text), QString::fromLatin1(icon),
                    QString::fromLatin1(tone), 0, spoken},
                   gap);
    }
    Body& plain(const char* kind, const QString& text, double gap) {
        // Plain rows carry no icon or tone and speak their text unchanged; they serve both texts
        // from outside and the "profiles" and "login" placeholders, whose text is empty.
        return add({QString::fromLatin1(kind), text, {}, {}, 0, text}, gap);
    }
    std::vector<Row> rows;
};

// Only the first bullet takes the caller's gap; the password bullet always sits bulletGap below
// it.
void pasteBullets(Body& body, double gap) {
    body.bullet("doc.on.clipboard", tr("Paste it, press **Return**"), gap)
        .bullet("key.fill",
                tr("Type your Mac password \u2014 **nothing shows** as you type, that\u2019s normal"),
                bulletGap);
}

QString watching() {
    return tr("Tovrin is watching. This window moves on by itself.");
}

// The Terminal line, then the paste bullets and the waiting line, each group groupGap apart; the
// caller's gap is applied only to the command row.
void manualSteps(Body& body, const ScreenFacts& facts, double gap) {
    body.plain("command", facts.installCommand, gap);
    pasteBullets(body, groupGap);
    body.plain("waiting", watching(), groupGap);
}

void errorLine(Body& body, const ScreenFacts& facts, double gap) {
    // Without an error no row is added, so the next row may become the first and get gap 0, as the
    // command row does on the migration fallback.
    if (facts.serviceError) body.plain("error", *facts.serviceError, gap);
}

// Migration is tested first, so an old service to replace takes precedence over any install offer,
// in every mode.
Screen serviceScreen(const ScreenFacts& facts) {
    Body body;
    if (facts.needsMigration) {
        // The fallback sends the user to the Terminal with the migration line; otherwise the app
        // replaces the service itself and only bullets explain what will happen.
        if (facts.migrationFallback) {
            errorLine(body, facts, groupGap);
            body.plain("command", facts.migrationCommand, groupGap);
            pasteBullets(body, groupGap);
            body.bullet("clock.arrow.circlepath", tr("Your settings and history are **kept**"), bulletGap);
            body.plain("waiting", watching(), groupGap);
        } else {
            body.bullet("key.fill",
                        tr("**Have your Mac password ready.** macOS asks for it once; Tovrin never sees it."),
                        0)
                .bullet("clock.arrow.circlepath", tr("Your settings and history are **kept**"), bulletGap)
                .bullet("hand.raised.fill", tr("macOS may then ask you to allow Tovrin, as for any new app"),
                        bulletGap);
        }
        Screen replace{
            tr("Replace the old charge service"),
            tr("Your charge service was installed by hand, back when Tovrin wasn\u2019t signed yet. It still "
               "works, but it can\u2019t be updated any more. Tovrin replaces it with its own, in one go "
               "\u2014 you\u2019ll need your Mac password."),
            body.rows};
        // Its button waits disabled while macOS asks for the password.
        if (facts.migrating && !facts.migrationFallback)
            replace.announcement = tr("Replacing the service. macOS asks for your Mac password.");
        // On both migration paths the screen keeps this title and lede; only the rows and the
        // announcement differ.
        return replace;
    }
    // Review mode offers the install even when the helper is already running, so every step can be
    // seen.
    const bool offerInstall = !facts.helperReady || facts.mode.review;
    // A manual install takes precedence over the in-app install, and its screen shows no service
    // error line.
    if (offerInstall && facts.manualInstall) {
        manualSteps(body, facts, 0);
        return {
            tr("One line in the Terminal"),
            tr("macOS guards charge control, so the helper goes in by hand. Your Mac password goes to macOS "
               "\u2014 Tovrin never sees it."),
            body.rows};
    }
    if (offerInstall) {
        // With no error this body stays empty and the screen is just title and lede.
        errorLine(body, facts, 0);
        return {
            tr("Install the helper"),
            tr("macOS will ask you to allow it, once. %1, and it keeps holding your limit while you\u2019re "
               "logged out.")
                .arg(facts.daemonSize),
            body.rows};
    }
    // Reached only when the helper is ready and the window is not in review mode; the screen has
    // no rows.
    return {tr("The helper is already there"),
            tr("Nothing to install. It\u2019s running, and it\u2019s what holds your limit while you\u2019re "
               "logged "
               "out."),
            {}};
}

// Serves both the unsupported stage and the done stage on a locked system; only systemLocked
// changes the title, which then names the macOS major version, and the footnote.
Screen unsupportedScreen(const ScreenFacts& facts, probe::Unsupported reason) {
    const bool locked = reason == probe::Unsupported::systemLocked;
    Body body;
    // The reason row is added even when the message is empty; stepWords then drops its empty
    // sentence.
    body.plain("reason", facts.unsupportedMessage, 0);
    body.plain("footnote",
               locked ? tr("Until then, macOS can hold 80% on its own: System Settings \u25B8 Battery.")
                      : tr("Settings \u25B8 Advanced shows exactly what Tovrin found here."),
               reasonGap);
    return {locked ? tr("Not on macOS %1 yet").arg(facts.macOSMajor)
                   : tr("Tovrin isn\u2019t compatible with this Mac"),
            {},
            body.rows};
}

// Whole sentences rather than a number placeholder, one per case: with macOS's own limit there is
// no hand-over step, so the count reads two instead of three.
QString welcomeLede(bool usesNative, bool discharge) {
    if (usesNative)
        return discharge
                   ? tr("Tovrin stops the charge where you want it, and brings a full battery back down. Two "
                        "short steps.")
                   : tr("Tovrin stops the charge where you want it. Two short steps.");
    return discharge
               ? tr("Tovrin stops the charge where you want it, and brings a full battery back down. Three "
                    "short steps.")
               : tr("Tovrin stops the charge where you want it. Three short steps.");
}

} // namespace

// One case per stage; the closing return only runs for a value outside the enum.
Screen screen(const ScreenFacts& facts) {
    Body body;
    switch (facts.step.stage) {
    case Stage::checking:
        body.plain("waiting", tr("One moment."), 0);
        return {tr("Checking your Mac"),
                tr("Tovrin is looking at what this Mac can do. Nothing is being installed."), body.rows};
    // The hand-over bullet appears only without macOS's own limit, matching the step count the
    // lede names.
    case Stage::welcome: {
        body.bullet("gearshape.fill", tr("Install Tovrin\u2019s **helper** (%1)").arg(facts.daemonSize), 0);
        if (!facts.usesNative)
            body.bullet("battery.100percent.bolt", tr("Let macOS **hand over** the charge"), bulletGap);
        body.bullet("bolt.fill", tr("Pick **your limit**"), bulletGap);
        Screen welcome{tr("Welcome to Tovrin"), welcomeLede(facts.usesNative, facts.step.discharge),
                       body.rows};
        welcome.art = QStringLiteral("logo");
        return welcome;
    }
    case Stage::probeFailed:
        body.plain("probeMessage", facts.step.message, 0);
        return {tr("The check didn\u2019t run"), {}, body.rows};
    case Stage::unsupported:
        return unsupportedScreen(facts, facts.step.reason);
    // Three bullets on where the setting is and what to set, then a footnote because the app
    // cannot check it.
    case Stage::handOver: {
        body.bullet("info.circle", tr("In **Battery**, the small **\u24D8** next to **Charging**"), 0)
            .bullet("slider.horizontal.3", tr("Charge Limit \u2192 **100%**"), bulletGap)
            .bullet("moon.zzz.fill", tr("Optimized Battery Charging \u2192 **off**"), bulletGap)
            .plain("footnote",
                   tr("Tovrin can\u2019t read that setting \u2014 macOS doesn\u2019t let it \u2014 so this "
                      "one is on you."),
                   bulletGap);
        Screen handOver{
            tr("First, macOS hands over"),
            tr("macOS has a charge limit of its own, on the very same switch. Give it back its full range, "
               "and Tovrin takes it from there."),
            body.rows};
        handOver.art = QStringLiteral("chargingRow");
        // The third argument is Qt's disambiguation text, which reaches translators with the
        // source string.
        handOver.artCaption =
            QCoreApplication::translate("Onboarding", "Charging",
                                        "macOS's own name for the Charging row in Battery settings. Must "
                                        "match what macOS shows, word for word.");
        return handOver;
    }
    case Stage::service:
        return serviceScreen(facts);
    case Stage::awaitingApproval:
        body.plain("waiting", tr("This window moves on by itself."), 0);
        return {tr("macOS is waiting for you"),
                tr("Find Tovrin in System Settings \u25B8 General \u25B8 Login Items & Extensions, and "
                   "switch it on."),
                body.rows};
    case Stage::installFailed:
        body.plain("installMessage", facts.step.message, 0);
        // After the failure message, a manual install adds the Terminal steps failureGap below it.
        if (facts.manualInstall) manualSteps(body, facts, failureGap);
        return {tr("That didn\u2019t work"), {}, body.rows};
    case Stage::tuning:
        // Two placeholder rows with empty text: the view draws the preset cards and the login
        // switch in their places, and stepWords skips them as controls.
        body.plain("profiles", {}, 0).plain("login", {}, failureGap);
        return {tr("How does this Mac live?"),
                tr("Your battery will rest inside the range you pick. Tovrin stops the charge at the top, "
                   "and leaves "
                   "it alone until it drifts to the bottom."),
                body.rows};
    case Stage::done: {
        // On a locked system the done step shows the unsupported screen instead, with the
        // systemLocked reason.
        if (facts.systemLocked) return unsupportedScreen(facts, probe::Unsupported::systemLocked);
        body.bullet("checkmark.seal.fill", tr("Your limit holds even when you\u2019re **logged out**"), 0,
                    "mint")
            .bullet("gearshape.fill", tr("Everything else: **menu bar \u25B8 Settings**"), bulletGap, "mint");
        Screen done{
            tr("You\u2019re set"),
            tr("Tovrin lives in your menu bar. Click the flame to see what it\u2019s doing, or to move your "
               "limit."),
            body.rows};
        done.art = QStringLiteral("battery");
        // A limit of 80 fills the battery art to 0.8 and, with a resting floor of 60, the caption
        // reads "60–80%".
        done.batteryFill = facts.limit / 100.0;
        done.artCaption = QStringLiteral("%1\u2013%2%").arg(facts.restingFloor).arg(facts.limit);
        return done;
    }
    }
    return {};
}

// The buttons for the step ScreenFacts holds; the service stage breaks out of the switch and is
// decided by the same tests as serviceScreen.
std::vector<Button> buttons(const ScreenFacts& facts) {
    const auto primary = [](const char* title, const char* action) {
        // A primary button is prominent and the default action, so Return presses it; a secondary
        // one is neither.
        return Button{tr(title), QString::fromLatin1(action), true, true, true};
    };
    const auto secondary = [](const char* title, const char* action) {
        return Button{tr(title), QString::fromLatin1(action), false, false, true};
    };
    // QT_TRANSLATE_NOOP only marks the literal for extraction; the lambdas translate it through tr
    // when the button is built.
    const Button later = secondary(QT_TRANSLATE_NOOP("Onboarding", "Later"), "close");
    // The Terminal screens: copy, open Terminal, and a way on or out.
    // With no line to copy the button is off, and never says it copied.
    const bool canCopy = !(facts.needsMigration ? facts.migrationCommand : facts.installCommand).isEmpty();
    const auto terminal = [&] {
        // "Copied" shows only when something was copied and a line exists, so an empty command
        // never claims success.
        Button copy = primary(facts.copied && canCopy ? QT_TRANSLATE_NOOP("Onboarding", "Copied")
                                                      : QT_TRANSLATE_NOOP("Onboarding", "Copy the line"),
                              "copy");
        copy.enabled = canCopy;
        std::vector<Button> row{copy,
                                secondary(QT_TRANSLATE_NOOP("Onboarding", "Open Terminal"), "terminal")};
        // In review mode the Terminal row also offers Continue, so the step can be passed without
        // installing.
        if (facts.mode.review) row.push_back(secondary(QT_TRANSLATE_NOOP("Onboarding", "Continue"), "next"));
        row.push_back(later);
        return row;
    };
    switch (facts.step.stage) {
    case Stage::checking:
        // The check runs by itself, so its screen has no buttons.
        return {};
    case Stage::welcome:
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Let\u2019s go"), "next"),
                secondary(QT_TRANSLATE_NOOP("Onboarding", "Not now"), "close")};
    case Stage::installFailed:
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Try again"), "install"),
                secondary(QT_TRANSLATE_NOOP("Onboarding", "Close"), "close")};
    case Stage::unsupported:
    case Stage::probeFailed:
    case Stage::done:
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Close"), "close")};
    case Stage::handOver:
        // Once Battery settings were opened, the primary button moves on and reopening becomes the
        // secondary choice.
        if (facts.batteryOpened)
            return {primary(QT_TRANSLATE_NOOP("Onboarding", "Done \u2014 next"), "next"),
                    secondary(QT_TRANSLATE_NOOP("Onboarding", "Open it again"), "battery")};
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Open Battery settings"), "battery"),
                secondary(QT_TRANSLATE_NOOP("Onboarding", "Already done"), "next")};
    case Stage::awaitingApproval:
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Open Login Items"), "loginItems"), later};
    case Stage::tuning:
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Finish"), "next")};
    case Stage::service:
        break;
    }
    if (facts.needsMigration) {
        if (facts.migrationFallback) return terminal();
        // Return must not start something that asks for the password.
        std::vector<Button> row{{facts.migrating ? tr("Replacing\u2026") : tr("Replace the service\u2026"),
                                 QStringLiteral("migrate"), true, false, !facts.migrating}};
        if (facts.mode.review) row.push_back(secondary(QT_TRANSLATE_NOOP("Onboarding", "Continue"), "next"));
        row.push_back(later);
        return row;
    }
    // A ready helper outside review mode only needs Continue; in review mode it falls through to
    // the install choices below.
    if (facts.helperReady && !facts.mode.review)
        return {primary(QT_TRANSLATE_NOOP("Onboarding", "Continue"), "next")};
    if (facts.manualInstall) return terminal();
    return {primary(QT_TRANSLATE_NOOP("Onboarding", "Install the helper"), "install"), later};
}

QString windowTitle(Mode mode) {
    // Either prompt gets its own title; a full or review onboarding is welcomed.
    return mode.prompt() ? tr("Tovrin needs your OK") : tr("Welcome to Tovrin");
}

// The step index is zero-based, so railName(1, 4) reads "Step 2 of 4".
QString railName(int step, int count) {
    return tr("Step %1 of %2").arg(step + 1).arg(count);
}

QString stepWords(const Screen& screen, const QString& railName) {
    // Rows of these kinds are controls and are left out of the spoken text.
    static const QSet<QString> controls{QStringLiteral("command"), QStringLiteral("profiles"),
                                        QStringLiteral("login")};
    QStringList sentences;
    const auto add = [&](QString text) {
        text = text.trimmed();
        if (text.isEmpty()) return;
        // A sentence already ending in ".", "!", "?" or "…" is kept as is; "Welcome to Tovrin"
        // becomes "Welcome to Tovrin."; empty text was returned earlier, so back() always has a
        // character.
        if (!QStringLiteral(".!?\u2026").contains(text.back())) text += u'.';
        sentences << text;
    };
    add(railName);
    add(screen.title);
    add(screen.lede);
    for (const auto& row : screen.rows)
        if (!controls.contains(row.kind)) add(row.spoken);
    // The sentences are joined with single spaces, in order: rail, title, lede, then the rows.
    return sentences.join(u' ');
}

} // namespace app::onboarding
