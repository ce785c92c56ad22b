#pragma once

#include "Logic/Onboarding/StepMachine.hpp"

#include <QString>
#include <vector>

// What each step's screen shows and which buttons its footer offers: the
// words, the order of the rows and the gaps between them. The view only
// draws what this returns.
namespace app::onboarding {

struct ScreenFacts {
    Step step;
    Mode mode;
    bool usesNative = false;
    bool systemLocked = false; // no limit can be held on this macOS
    long long macOSMajor = 0;
    bool helperReady = false;
    bool needsMigration = false;
    bool migrationFallback = false;
    bool migrating = false;
    std::optional<QString> serviceError;
    bool manualInstall = false;
    QString installCommand;
    QString migrationCommand;
    QString daemonSize;
    QString unsupportedMessage; // the reason's sentence, when the screen needs one
    int limit = 80;
    int restingFloor = 60;
    bool batteryOpened = false;
    bool copied = false;
};

// One row of a screen's body. Kinds: "bullet" (icon, markup text, tone
// "ember" or "mint"), "footnote", "waiting", "error" (the service error line),
// "installMessage", "probeMessage", "reason" (texts from outside, plain),
// "command" (a Terminal line), "profiles", "login".
struct Row {
    QString kind;
    QString text;
    QString icon;
    QString tone;
    double gap = 0; // above the row
    QString spoken; // what a screen reader says: the text without its markup
    bool operator==(const Row&) const = default;
};

// Art: "none", "logo", "chargingRow" (with its label as the caption) or
// "battery" (with its fill and caption).
struct Screen {
    QString title;
    QString lede; // empty: none
    std::vector<Row> rows;
    QString art = QStringLiteral("none");
    double batteryFill = 0;
    QString artCaption;
    // Said to a screen reader once as it appears, for a wait that has nothing to focus; empty: nothing.
    QString announcement;

    Screen() = default;
    Screen(QString title, QString lede, std::vector<Row> rows)
        : title(std::move(title)), lede(std::move(lede)), rows(std::move(rows)) {}
};

// Actions: "next", "back", "close", "install", "migrate", "copy", "terminal",
// "battery", "loginItems".
struct Button {
    QString title;
    QString action;
    bool prominent = false;
    bool defaultAction = false;
    bool enabled = true;
    bool operator==(const Button&) const = default;
};

Screen screen(const ScreenFacts& facts);
std::vector<Button> buttons(const ScreenFacts& facts);

// The window's title for its mode.
QString windowTitle(Mode mode);
// The rail's spoken text: "Step 2 of 4".
QString railName(int step, int count);
// Everything a step says, as one text a screen reader hears once as the step
// appears: the rail's step, the title, the lede and the rows' sentences, each
// ending as a sentence. The rows that are controls (the Terminal line, the
// profiles, the login switch) speak for themselves as the keys reach them.
QString stepWords(const Screen& screen, const QString& railName);

} // namespace app::onboarding
