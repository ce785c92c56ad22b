/*
 * Checks StartUp, which turns command-line options into an ordered run of effects, through a
 * Recorder that logs every call and answers the two questions as each case sets. A start begins
 * with activateArrival and the two refreshes, asks whether onboarding was seen, asks about the
 * service only when it was not, then opens onboarding, the review panel and the main window in
 * that order, and ends with the approval and migration syncs. openAsked replays only the opening
 * steps for a later start, and a second run does nothing.
 */
#include "Logic/Shell/StartUp.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using app::AppSection;
using app::StartUpOptions;

namespace {

// Records every effect in order, and answers the two questions as told.
class Recorder : public app::StartUpEffects {
  public:
    // What onboardingSeen and serviceInstalled answer; both start false, a first start with no
    // service.
    bool seen = false;
    bool installed = false;
    // Every effect in call order, questions included, with its argument folded into the text so
    // order and arguments compare in one vector.
    std::vector<std::string> calls;

    void activateArrival() override { calls.push_back("activateArrival"); }
    void previewArrivalAfter(std::chrono::milliseconds delay) override {
        calls.push_back("previewArrival " + std::to_string(delay.count()));
    }
    void refreshHistory() override { calls.push_back("refreshHistory"); }
    void refreshStatus() override { calls.push_back("refreshStatus"); }
    bool onboardingSeen() override {
        calls.push_back("seen?");
        return seen;
    }
    bool serviceInstalled() override {
        calls.push_back("installed?");
        return installed;
    }
    void showOnboarding(bool review) override {
        calls.push_back(review ? "onboarding review" : "onboarding");
    }
    void showPanelForReview() override { calls.push_back("panel"); }
    void showMainWindow(std::optional<AppSection> section) override {
        calls.push_back("main " + (section ? std::string(app::name(*section)) : std::string("current")));
    }
    void syncApproval() override { calls.push_back("syncApproval"); }
    void syncMigration() override { calls.push_back("syncMigration"); }

    // The calls that open or play something, without the ones every start makes.
    std::vector<std::string> opened() const {
        // Drops the refreshes, questions and syncs that every start makes, so a case lists only
        // what it opened.
        std::vector<std::string> out;
        for (const auto& call : calls)
            if (call.starts_with("onboarding") || call.starts_with("panel") || call.starts_with("main") ||
                call.starts_with("previewArrival"))
                out.push_back(call);
        return out;
    }
};

// The program path leads the list, the way a real argument list does, so the options follow it.
QStringList arguments(std::initializer_list<const char*> options) {
    QStringList list{QStringLiteral("/Applications/Tovrin.app/Contents/MacOS/Tovrin")};
    for (const char* option : options)
        list << QString::fromUtf8(option);
    return list;
}

// A fresh Recorder and StartUp per call, so no case sees another's calls or the once-per-process
// guard.
std::vector<std::string> run(std::initializer_list<const char*> options, bool seen, bool installed) {
    Recorder effects;
    effects.seen = seen;
    effects.installed = installed;
    app::StartUp startUp(app::startUpOptions(arguments(options)));
    startUp.run(effects);
    return effects.opened();
}

using Calls = std::vector<std::string>;

} // namespace

// With onboarding never seen the service is asked about. --onboarding gives only the review here,
// since a window option suppresses the first-run onboarding, and --arrival adds a preview after
// 600 ms.
TEST(StartUp, RunsEveryStepInOrderOnAFirstStartWithEveryOption) {
    Recorder effects;
    app::StartUp startUp(
        app::startUpOptions(arguments({"--reglages", "mac", "--arrival", "--onboarding", "--panneau"})));
    startUp.run(effects);
    EXPECT_EQ(effects.calls, (Calls{"activateArrival", "previewArrival 600", "refreshHistory",
                                    "refreshStatus", "seen?", "installed?", "onboarding review", "panel",
                                    "main mac", "syncApproval", "syncMigration"}));
}

// Onboarding already seen, so the installed question is never asked and nothing opens.
TEST(StartUp, AsksWhetherTheServiceIsInstalledOnlyWhenOnboardingWasNeverSeen) {
    Recorder effects;
    effects.seen = true;
    app::StartUp startUp(app::startUpOptions(arguments({})));
    startUp.run(effects);
    EXPECT_EQ(effects.calls, (Calls{"activateArrival", "refreshHistory", "refreshStatus", "seen?",
                                    "syncApproval", "syncMigration"}));
}

// --panneau opens the panel like --panel, and --reglages the main window like --settings. Section
// words match case-sensitively, and only the word right after the first settings option counts, so
// a later "--reglages mac" is ignored.
TEST(StartUp, OptionsOpenWhatTheyAskFor) {
    const struct {
        std::initializer_list<const char*> options;
        bool seen;
        bool installed;
        Calls opened;
    } cases[] = {
        // First start: onboarding, unless a window is asked for.
        {{}, false, false, {"onboarding"}},
        {{"--panel"}, false, false, {"panel"}},
        {{"--panneau"}, false, false, {"panel"}},
        {{"--settings"}, false, false, {"main current"}},
        {{"--reglages", "settings"}, false, false, {"main settings"}},
        {{"--arrival"}, false, false, {"previewArrival 600", "onboarding"}},
        // Asked for twice: as a first run, then in review.
        {{"--onboarding"}, false, false, {"onboarding", "onboarding review"}},
        // Seen, or the service already there: no first-run onboarding.
        {{}, true, false, {}},
        {{}, false, true, {}},
        {{"--onboarding"}, true, true, {"onboarding review"}},
        // The section word: after the first option only; a missing or unknown word keeps the current section.
        {{"--settings", "mac"}, true, true, {"main mac"}},
        {{"--settings", "about"}, true, true, {"main mac"}},
        {{"--settings", "Mac"}, true, true, {"main current"}},
        {{"--settings", "--panel"}, true, true, {"panel", "main current"}},
        {{"--settings", "today", "--reglages", "mac"}, true, true, {"main today"}},
        {{"--reglages", "--settings", "mac"}, true, true, {"main current"}},
        {{"mac", "--settings"}, true, true, {"main current"}},
        // The review window first, then the main window.
        {{"--settings", "settings", "--panel"}, true, true, {"panel", "main settings"}},
        // Only whole arguments count.
        {{"--settings=mac", "--panels", "-panel", "--ARRIVAL", "settings"}, true, true, {}},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const char* option : c.options)
            label += std::string(option) + ' ';
        // The label lists the options and the two answers, so a failure names its case.
        EXPECT_EQ(run(c.options, c.seen, c.installed), c.opened) << label << c.seen << c.installed;
    }
}

// The second run returns false and appends no calls, as when the tray icon is shown again.
TEST(StartUp, RunsOncePerProcess) {
    Recorder effects;
    app::StartUp startUp(app::startUpOptions(arguments({"--settings", "mac"})));
    EXPECT_TRUE(startUp.run(effects));
    const auto first = effects.calls;
    EXPECT_FALSE(startUp.run(effects)) << "the tray icon shown again";
    EXPECT_EQ(effects.calls, first);
}

// A later start in the same session: the running application opens what its
// arguments ask, in start-up's order, and neither reads the service's state
// again nor opens a first run's onboarding.
TEST(StartUp, ALaterStartsArgumentsOpenOnlyWhatTheyAskFor) {
    const struct {
        std::initializer_list<const char*> options;
        Calls calls;
    } cases[] = {
        {{}, {}},
        {{"--settings", "mac"}, {"main mac"}},
        {{"--reglages"}, {"main current"}},
        {{"--settings", "today", "--settings", "mac"}, {"main today"}},
        {{"--onboarding"}, {"onboarding review"}},
        {{"--panneau"}, {"panel"}},
        {{"--arrival"}, {"previewArrival 600"}},
        {{"--settings", "memory", "--onboarding", "--arrival", "--panel"},
         {"previewArrival 600", "onboarding review", "panel", "main memory"}},
        {{"--settings=mac", "-panel", "today"}, {}},
    };
    // Each case gets its own Recorder; with repeated settings options the first section wins, and
    // the opening order matches start-up's: preview, review, panel, main window.
    for (const auto& c : cases) {
        Recorder effects;
        app::openAsked(app::startUpOptions(arguments(c.options)), effects);
        std::string label;
        for (const char* option : c.options)
            label += std::string(option) + ' ';
        EXPECT_EQ(effects.calls, c.calls) << label;
    }
}
