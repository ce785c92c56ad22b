// When the charge-arrival panel shows and goes, on a clock the test moves.
#include "App/Arrival/ChargeArrivalController.hpp"
#include "MacSimFixture.hpp"
#include "Models/BatteryMonitor.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;
using app::arrival::Clock;

// The controller's clock: `now` moves only when the test says, and delayed
// tasks run when it passes their time.
class ArrivalTestClock {
  public:
    // Returns the controller's two clock hooks: one reads now_, the other queues a task due at
    // now_ + delay. A queued task never runs at once; only moveTo runs it.
    ChargeArrivalController::Clock clock() {
        return {[this] { return now_; },
                [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> task) {
                    tasks_.push_back({now_ + delay, context, std::move(task)});
                }};
    }
    // Moves to `at` after the start, running every task due on the way, in time order.
    void moveTo(std::chrono::milliseconds at) {
        const auto target = start_ + at;
        for (;;) {
            // The earliest task is looked up again after each one runs, because a task may queue
            // new ones that fall due before the target. With equal due times, min_element picks
            // the one queued first.
            auto next = std::min_element(tasks_.begin(), tasks_.end(),
                                         [](const Task& a, const Task& b) { return a.due < b.due; });
            if (next == tasks_.end() || next->due > target) break;
            Task task = std::move(*next);
            tasks_.erase(next);
            now_ = task.due;
            // now_ is set to the task's due time before it runs, so it reads its own moment. If
            // its context object is gone, the QPointer is null and the task is dropped without
            // running.
            if (task.context) task.run();
        }
        // Lands on the target even when no task fell due there, so a later flash() reads the moved
        // time.
        now_ = target;
    }

  private:
    struct Task {
        Clock::time_point due;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    // Time starts one hour past the clock's epoch; every moveTo offset is measured from here.
    const Clock::time_point start_ = Clock::time_point(1h);
    Clock::time_point now_ = start_;
    std::vector<Task> tasks_;
};

// Panels that count themselves: opened so far, and on screen now.
struct ArrivalTestPanels {
    int opened = 0;
    int onScreen = 0;
    std::vector<std::optional<QString>> labels;

    ChargeArrivalController::OpenPanel opener() {
        return [this](const app::NotchGeometry&, const std::optional<QString>& label) {
            ++opened;
            labels.push_back(label);
            // Each Panel adds one to onScreen when built and takes one away when destroyed, so
            // onScreen counts the panels the controller still holds.
            return std::make_unique<Panel>(onScreen);
        };
    }

  private:
    struct Panel : QObject {
        explicit Panel(int& count) : count_(count) { ++count_; }
        ~Panel() override { --count_; }
        int& count_;
    };
};

static const app::NotchGeometry pill{false, 0, {830, 4, 260, 86}};

struct Arrival : ::testing::Test {
    ArrivalTestClock time;
    ArrivalTestPanels panels;
    std::optional<app::NotchGeometry> screen = pill;
    // Declared after time, panels and screen, so they exist when the controller is built. The
    // screen lambda reads the member on each call, so a test can reset it later.
    ChargeArrivalController controller{nullptr, nullptr, [this] { return screen; }, panels.opener(),
                                       time.clock()};
};

// flash() is called at every step. Traced: the panel opened at 0 ms is gone by 2200 ms. The flash
// at 5000 ms is refused by the cooldown, the one at 10000 ms opens a second panel, and that panel
// goes between 12199 and 12200 ms, 2200 ms after it opened.
TEST_F(Arrival, PlugInsWithinTheCooldownShowOnePanel) {
    const struct {
        std::chrono::milliseconds at;
        int opened;
        int onScreen;
    } steps[] = {
        {0ms, 1, 1},     {1000ms, 1, 1}, // still on screen
        {2200ms, 1, 0},                  // its time is up
        {5000ms, 1, 0},                  // 5 s after it appeared: still cooling down
        {10000ms, 2, 1},                 // 10 s after
        {12199ms, 2, 1}, {12200ms, 2, 0},
    };
    for (const auto& step : steps) {
        time.moveTo(step.at);
        controller.flash();
        EXPECT_EQ(panels.opened, step.opened) << step.at.count() << " ms";
        EXPECT_EQ(panels.onScreen, step.onScreen) << step.at.count() << " ms";
        EXPECT_EQ(controller.showing(), step.onScreen == 1) << step.at.count() << " ms";
    }
    EXPECT_EQ(panels.labels.front(), std::nullopt) << "no battery reader: the bolt alone";
}

TEST_F(Arrival, APreviewOverAPanelOnScreenLeavesNoneBehind) {
    controller.flash();
    time.moveTo(1000ms);
    controller.preview();
    EXPECT_EQ(panels.opened, 2);
    EXPECT_EQ(panels.onScreen, 1) << "the first panel goes before the second comes";

    time.moveTo(2200ms);
    EXPECT_EQ(panels.onScreen, 1) << "the first panel's removal leaves the second alone";
    EXPECT_TRUE(controller.showing());
    time.moveTo(3200ms);
    EXPECT_EQ(panels.onScreen, 0);
    EXPECT_FALSE(controller.showing());

    time.moveTo(5000ms);
    controller.preview();
    // Opened at 5000 ms, this preview's panel is gone by 7200 ms, the same 2200 ms as a flash.
    EXPECT_EQ(panels.opened, 3) << "the preview plays inside the cooldown";
    time.moveTo(7200ms);
    EXPECT_EQ(panels.onScreen, 0);
}

TEST_F(Arrival, WithoutAScreenNothingShowsAndNoCooldownStarts) {
    screen.reset();
    controller.flash();
    EXPECT_EQ(panels.opened, 0);
    EXPECT_FALSE(controller.showing());
    // No panel was shown, so no cooldown starts, and the flash at 1000 ms is not held back.
    EXPECT_FALSE(controller.lastShown());

    time.moveTo(1000ms);
    screen = pill;
    controller.flash();
    EXPECT_EQ(panels.opened, 1) << "the screen is back";
}

TEST(ArrivalPlugIn, TheBatteryReadersPlugInShowsThePanelWithTheCharge) {
    tovrin::test::systemRoot(); // no simulated Mac: the reader reads nothing
    int argc = 1;
    char name[] = "shell-tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    app::BatteryMonitor battery;
    ArrivalTestClock time;
    ArrivalTestPanels panels;
    ChargeArrivalController controller(
        &battery, nullptr, [] { return pill; }, panels.opener(), time.clock());

    emit battery.pluggedIn();
    // Before activate() nothing listens to the monitor, so this signal opens no panel.
    QCoreApplication::processEvents();
    EXPECT_EQ(panels.opened, 0) << "not watching yet";

    controller.activate();
    emit battery.pluggedIn();
    EXPECT_EQ(panels.opened, 0) << "the panel waits until the reading has been published";
    // The panel opens only after queued events run, once the reading has been published.
    QCoreApplication::processEvents();
    ASSERT_EQ(panels.opened, 1);
    EXPECT_EQ(panels.labels.front(), QStringLiteral("0%")) << "the reader's charge, no settings";
}
