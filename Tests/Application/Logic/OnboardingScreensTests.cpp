// What each onboarding screen shows and offers, its numbers, and the two
// things that must never reach a shell or a text view as code: the Terminal
// line and texts from outside.
#include "Logic/Onboarding/OwnMarkup.hpp"
#include "Logic/Onboarding/Profiles.hpp"
#include "Logic/Onboarding/Screens.hpp"
#include "Logic/Service/MigrationCommand.hpp"

#include <cstdio>
#include <gtest/gtest.h>

using namespace app::onboarding;

namespace {

// Facts for one stage with a fixed daemon size and both command lines as literal strings, so every
// row shares the same inserted text.
ScreenFacts on(Stage stage) {
    ScreenFacts facts;
    facts.step = Step::at(stage);
    facts.daemonSize = "412 KB";
    facts.installCommand = "sudo bash '/A/install-service.sh'";
    facts.migrationCommand = "sudo bash '/A/uninstall-service.sh' --keep-data";
    return facts;
}

// The titles of the buttons, and which answers Return, as "Title" or "Title⏎".
std::string row(const ScreenFacts& facts) {
    std::string out;
    for (const auto& b : buttons(facts)) {
        if (!out.empty()) out += " | ";
        // A disabled button gets " (off)" after the title and any default mark, which lets rows
        // check enabled state in the same string.
        out += b.title.toStdString() + (b.defaultAction ? "\u23CE" : "") + (b.enabled ? "" : " (off)");
    }
    return out;
}

// An empty screen gives "", which is how the rows below expect no body rows.
std::string kinds(const Screen& screen) {
    std::string out;
    for (const auto& r : screen.rows)
        out += (out.empty() ? "" : " ") + r.kind.toStdString();
    return out;
}

} // namespace

// Each case is a stage, sometimes with one change, and the expected row of buttons. The service
// stage alone has several cases, chosen by the migration, manual-install, ready and review flags.
TEST(OnboardingScreens, ButtonsByStep) {
    struct Case {
        ScreenFacts facts;
        const char* buttons;
    };
    // Copies the stage's facts and applies a change, so each case stays a single expression in the
    // table.
    auto with = [](Stage stage, auto change) {
        auto facts = on(stage);
        change(facts);
        return facts;
    };
    // A no-op change, so with(Stage::service, same) equals on(Stage::service) and expects the
    // plain install case.
    const auto same = [](ScreenFacts&) {};
    const Case cases[] = {
        {on(Stage::checking), ""},
        {on(Stage::welcome), "Let’s go⏎ | Not now"},
        {on(Stage::installFailed), "Try again⏎ | Close"},
        {on(Stage::unsupported), "Close⏎"},
        {on(Stage::probeFailed), "Close⏎"},
        {on(Stage::done), "Close⏎"},
        {on(Stage::handOver), "Open Battery settings⏎ | Already done"},
        {with(Stage::handOver, [](auto& f) { f.batteryOpened = true; }), "Done — next⏎ | Open it again"},
        {on(Stage::awaitingApproval), "Open Login Items⏎ | Later"},
        {on(Stage::tuning), "Finish⏎"},
        // The service step: replacing, by Terminal, installing, or already there.
        {with(Stage::service, [](auto& f) { f.needsMigration = true; }), "Replace the service… | Later"},
        {with(Stage::service, [](auto& f) { f.needsMigration = f.migrating = true; }),
         "Replacing… (off) | Later"},
        {with(Stage::service, [](auto& f) { f.needsMigration = true, f.mode.review = true; }),
         "Replace the service… | Continue | Later"},
        {with(Stage::service, [](auto& f) { f.needsMigration = f.migrationFallback = true; }),
         "Copy the line⏎ | Open Terminal | Later"},
        {with(Stage::service, [](auto& f) { f.needsMigration = f.migrationFallback = f.copied = true; }),
         "Copied⏎ | Open Terminal | Later"},
        {with(Stage::service, [](auto& f) { f.helperReady = true; }), "Continue⏎"},
        {with(Stage::service, [](auto& f) { f.helperReady = f.mode.review = true; }),
         "Install the helper⏎ | Later"},
        {with(Stage::service, [](auto& f) { f.manualInstall = true; }),
         "Copy the line⏎ | Open Terminal | Later"},
        {with(Stage::service, [](auto& f) { f.manualInstall = f.helperReady = f.mode.review = true; }),
         "Copy the line⏎ | Open Terminal | Continue | Later"},
        {with(Stage::service, same), "Install the helper⏎ | Later"},
        // No uninstaller in the bundle: there is no line to copy.
        {with(Stage::service,
              [](auto& f) {
                  // copied is set, yet the button reads "Copy the line" and is off, because an
                  // empty migrationCommand leaves nothing to copy.
                  f.needsMigration = f.migrationFallback = f.copied = true, f.migrationCommand = "";
              }),
         "Copy the line⏎ (off) | Open Terminal | Later"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row(c.facts), c.buttons) << static_cast<int>(c.facts.step.stage);
}

// An announcement is made only while an automatic replacement waits for the password prompt:
// needsMigration alone is silent, migrating speaks, and fallback silences it again.
TEST(OnboardingScreens, OnlyTheReplacementsWaitIsSaid) {
    auto facts = on(Stage::service);
    facts.needsMigration = true;
    EXPECT_EQ(screen(facts).announcement, "");
    facts.migrating = true;
    EXPECT_EQ(screen(facts).announcement, "Replacing the service. macOS asks for your Mac password.");
    facts.migrationFallback = true; // the Terminal's way: nothing waits on a prompt
    EXPECT_EQ(screen(facts).announcement, "");
    for (const auto stage : {Stage::welcome, Stage::awaitingApproval, Stage::tuning, Stage::done})
        EXPECT_EQ(screen(on(stage)).announcement, "") << static_cast<int>(stage);
}

// The service screen picks its title and rows from the flags. A migration fallback adds the error,
// the command and a waiting row, and manualInstall shows the Terminal case whether or not there is
// an error.
TEST(OnboardingScreens, TheServiceScreenChoosesItsCase) {
    struct Case {
        // The captureless lambdas below convert to this plain function pointer.
        void (*change)(ScreenFacts&);
        const char* title;
        const char* rows;
    };
    const Case cases[] = {
        {[](ScreenFacts& f) { f.needsMigration = true; }, "Replace the old charge service",
         "bullet bullet bullet"},
        {[](ScreenFacts& f) { f.needsMigration = f.migrationFallback = true, f.serviceError = "refused"; },
         "Replace the old charge service", "error command bullet bullet bullet waiting"},
        // A build with a hand installer shows the Terminal line, error or not.
        {[](ScreenFacts& f) { f.manualInstall = true, f.serviceError = "refused"; },
         "One line in the Terminal", "command bullet bullet waiting"},
        {[](ScreenFacts& f) { f.serviceError = "refused"; }, "Install the helper", "error"},
        {[](ScreenFacts&) {}, "Install the helper", ""},
        {[](ScreenFacts& f) { f.helperReady = true; }, "The helper is already there", ""},
        {[](ScreenFacts& f) { f.helperReady = f.mode.review = true; }, "Install the helper", ""},
    };
    for (const auto& c : cases) {
        auto facts = on(Stage::service);
        c.change(facts);
        const auto s = screen(facts);
        EXPECT_EQ(s.title.toStdString(), c.title);
        EXPECT_EQ(kinds(s), c.rows) << c.title;
    }
    auto facts = on(Stage::service);
    facts.needsMigration = facts.migrationFallback = true;
    facts.serviceError = "refused";
    // In the fallback case, row 0 holds the error text and row 1 the command line, in the same
    // order as "error command …".
    EXPECT_EQ(screen(facts).rows[0].text, "refused");
    EXPECT_EQ(screen(facts).rows[1].text, facts.migrationCommand);
    // The lede inserts the daemon size from the facts.
    EXPECT_EQ(screen(on(Stage::service)).lede.toStdString(),
              "macOS will ask you to allow it, once. 412 KB, and it keeps holding your limit while you’re "
              "logged out.");
}

// Welcome lists three bullets, while usesNative with Step::welcome(true, false) drops one and
// rewords the lede as two steps. A failure shows the step's message as an installMessage row.
TEST(OnboardingScreens, WelcomeAndFailureBodies) {
    auto facts = on(Stage::welcome);
    EXPECT_EQ(kinds(screen(facts)), "bullet bullet bullet");
    EXPECT_EQ(screen(facts).rows[0].text.toStdString(), "Install Tovrin’s <b>helper</b> (412 KB)");
    EXPECT_EQ(screen(facts).lede.toStdString(),
              "Tovrin stops the charge where you want it. Three short steps.");
    facts.usesNative = true;
    facts.step = Step::welcome(true, false);
    EXPECT_EQ(kinds(screen(facts)), "bullet bullet");
    EXPECT_EQ(
        screen(facts).lede.toStdString(),
        "Tovrin stops the charge where you want it, and brings a full battery back down. Two short steps.");
    EXPECT_EQ(screen(facts).art, "logo");

    facts = on(Stage::installFailed);
    facts.step = Step::failed(Stage::installFailed, "<b>not</b> allowed");
    EXPECT_EQ(kinds(screen(facts)), "installMessage");
    // The message's tags stay as written in the row text, so it is drawn as plain text rather than
    // read as markup.
    EXPECT_EQ(screen(facts).rows[0].text, "<b>not</b> allowed") << "plain text, drawn as it stands";
    facts.manualInstall = true;
    // A manual install appends the Terminal block after the message, with gaps of 22 and 20 before
    // its first two rows.
    EXPECT_EQ(kinds(screen(facts)), "installMessage command bullet bullet waiting");
    EXPECT_EQ(screen(facts).rows[1].gap, 22);
    EXPECT_EQ(screen(facts).rows[2].gap, 20);
}

TEST(OnboardingScreens, DoneShowsTheRangeOrTheLockedMacOS) {
    auto facts = on(Stage::done);
    facts.limit = 30;
    // restingFloor(30, 20, false) is 20, so the caption reads "20–30%" and the battery fill is
    // 30/100 = 0.3.
    facts.restingFloor = restingFloor(30, 20, false);
    const auto done = screen(facts);
    EXPECT_EQ(done.title.toStdString(), "You’re set");
    EXPECT_EQ(done.artCaption.toStdString(), "20–30%");
    EXPECT_DOUBLE_EQ(done.batteryFill, 0.3);
    EXPECT_EQ(done.rows[0].tone, "mint");

    // A locked macOS replaces the range with a reason row and a footnote, drops the art, and names
    // the major version in the title.
    facts.systemLocked = true;
    facts.macOSMajor = 27;
    facts.unsupportedMessage = "macOS 27 changed the way charging is controlled";
    const auto locked = screen(facts);
    EXPECT_EQ(locked.title.toStdString(), "Not on macOS 27 yet");
    EXPECT_EQ(kinds(locked), "reason footnote");
    EXPECT_EQ(locked.rows[1].text.toStdString(),
              "Until then, macOS can hold 80% on its own: System Settings ▸ Battery.");
    EXPECT_EQ(locked.art, "none");
}

// Own sentences are HTML-escaped first and only then have ** pairs turned into bold tags, so angle
// brackets and ampersands never become markup. An unclosed ** runs bold to the end of the
// sentence.
TEST(OnboardingScreens, OnlyOurOwnSentencesBecomeMarkupAndOnlyAfterEscaping) {
    const struct {
        const char* own;
        const char* markup;
    } cases[] = {
        {"Pick **your limit**", "Pick <b>your limit</b>"},
        {"**a** and **b**", "<b>a</b> and <b>b</b>"},
        {"no stars", "no stars"},
        {"<img src=x> & **<i>**", "&lt;img src=x&gt; &amp; <b>&lt;i&gt;</b>"},
        {"an **unclosed one", "an <b>unclosed one</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boldMarkup(QString::fromUtf8(c.own)).toStdString(), c.markup) << c.own;
    // A daemon size is ours, but escaped like the rest.
    auto facts = on(Stage::welcome);
    // The daemon size is escaped too, so its tags appear as &lt;b&gt; inside the bold helper
    // sentence.
    facts.daemonSize = "<b>4</b>";
    EXPECT_EQ(screen(facts).rows[0].text.toStdString(),
              "Install Tovrin’s <b>helper</b> (&lt;b&gt;4&lt;/b&gt;)");
}

// Run as root from a pasted line: whatever folder the bundle lies in, the
// shell sees one word, the path, and runs nothing else.
TEST(OnboardingScreens, TheInstallLineKeepsAnyBundlePathOneWord) {
    // With no script path there is no line at all.
    EXPECT_EQ(installCommand(std::nullopt), "");
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"/Applications/Tovrin.app/Contents/Resources/install-service.sh",
         "sudo bash '/Applications/Tovrin.app/Contents/Resources/install-service.sh'"},
        {"/Users/a b/T.app/i.sh", "sudo bash '/Users/a b/T.app/i.sh'"},
        {"/x/\"q\"/i.sh", "sudo bash '/x/\"q\"/i.sh'"},
        {"/x/$(touch pwned)/i.sh", "sudo bash '/x/$(touch pwned)/i.sh'"},
        {"/x/`id`/i.sh", "sudo bash '/x/`id`/i.sh'"},
        {"/x/back\\slash/i.sh", "sudo bash '/x/back\\slash/i.sh'"},
        {"/x/it's/i.sh", "sudo bash '/x/it'\\''s/i.sh'"},
    };
    for (const auto& c : cases) {
        const auto line = installCommand(std::string(c.path));
        EXPECT_EQ(line, c.line) << c.path;
        // What a shell hands to the program: the path, alone and intact.
        const std::string script =
            "set -- " + line.substr(std::string("sudo bash ").size()) + "; printf '%s|%s' \"$#\" \"$1\"";
        FILE* shell = ::popen(("sh -c " + app::shellQuoted(script)).c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string out;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, shell))
            out += chunk;
        ::pclose(shell);
        EXPECT_EQ(out, std::string("1|") + c.path);
    }
}

// Preset ranges depend on usesNative. Example: limits 70, 80 and 90 start 20 lower without it and
// 5 lower with it. Exactly one profile carries recommendedLimit.
TEST(OnboardingScreens, PresetRangesAndTheRecommendedCard) {
    const struct {
        bool usesNative;
        const char* ranges;
    } cases[] = {{false, "50–70% 60–80% 70–90%"}, {true, "65–70% 75–80% 85–90%"}};
    for (const auto& c : cases) {
        std::string ranges;
        for (const auto& p : profiles())
            ranges += (ranges.empty() ? "" : " ") +
                      rangeCaption(rangeBottom(p, c.usesNative), p.limit).toStdString();
        EXPECT_EQ(ranges, c.ranges);
    }
    int picks = 0;
    for (const auto& p : profiles())
        picks += p.limit == recommendedLimit;
    EXPECT_EQ(picks, 1);
    // Selected only when both limit and band match.
    EXPECT_TRUE(matches(profiles()[1], 80, 20));
    EXPECT_FALSE(matches(profiles()[1], 80, 5));
    EXPECT_FALSE(matches(profiles()[1], 81, 20));
    // The done range never reaches below 20.
    EXPECT_EQ(restingFloor(30, 20, false), 20);
    EXPECT_EQ(restingFloor(80, 20, false), 60);
    EXPECT_EQ(restingFloor(80, 20, true), 75);
    EXPECT_EQ(restingFloor(22, 5, true), 20);
}

// stepWords reads out the step label, the title, the lede and the sentence rows, each ending in a
// period, but not the buttons or profile cards.
TEST(OnboardingScreens, AStepsWordsAreItsStepTitleLedeAndSentencesButNotItsControls) {
    EXPECT_EQ(
        stepWords(screen(on(Stage::handOver)), "Step 2 of 4").toStdString(),
        "Step 2 of 4. First, macOS hands over. macOS has a charge limit of its own, on the very same "
        "switch. Give it back its full range, and Tovrin takes it from there. In Battery, the small "
        "\u24D8 next to Charging. Charge Limit \u2192 100%. Optimized Battery Charging \u2192 off. "
        "Tovrin can\u2019t read that setting \u2014 macOS doesn\u2019t let it \u2014 so this one is on you.");
    // A title that asks keeps its question mark; the profiles and the switch are not read out here.
    EXPECT_EQ(stepWords(screen(on(Stage::tuning)), "Step 4 of 4").toStdString(),
              "Step 4 of 4. How does this Mac live? Your battery will rest inside the range you pick. Tovrin "
              "stops the charge at the top, and leaves it alone until it drifts to the bottom.");
    // Without a step on the rail, and past the Terminal line.
    auto manual = on(Stage::service);
    // With an empty step label nothing is put before the title, and the reading stops after the
    // sentences, skipping the command row.
    manual.manualInstall = true;
    EXPECT_EQ(
        stepWords(screen(manual), "").toStdString(),
        "One line in the Terminal. macOS guards charge control, so the helper goes in by hand. Your Mac "
        "password goes to macOS \u2014 Tovrin never sees it. Paste it, press Return. Type your Mac password "
        "\u2014 nothing shows as you type, that\u2019s normal. Tovrin is watching. This window moves on by "
        "itself.");
}
