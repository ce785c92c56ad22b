// A simulated week on each mechanism: the adapter coming and going at random,
// nights asleep with the adapter in or out (and plugged in while asleep), dark
// wakes, the battery warming and cooling, the settings changing (limit,
// forced discharge, heat pause, a top-up, a calibration), the service and the
// Mac restarting. A monitor samples the Mac at every power event and counts
// the moments the limit did not hold:
//   awake and plugged in, the charge more than a point above the limit, or
//   the battery charging at or above it, for longer than a heartbeat and past
//   a tick of the service that saw it. Plugged in above the limit without
//   forced discharge the battery is held where it is: there the limit is
//   where it stood when the limit or the adapter last changed.
//   asleep with the adapter in and the gate closed for the night, the charge
//   past the limit (or past where it stood when the night's hold was planned).
// A top-up and a calibration may pass the limit, and the service hands
// charging back while it restarts: those moments are not watched.
//
// The week is drawn from a seed (TOVRIN_WEEK_SEED, 7 by default), printed on
// failure. The Mac's clock runs fast where nothing is at stake and slows down
// after every action until the service has answered it, as the battery
// charges toward the limit, and around the wakes the service schedules, so
// that a loaded machine may hold up the service and the test for up to a
// second before the battery can pass the limit.
#include "ChargeService.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <utility>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;
using namespace std::chrono_literals;

constexpr double minute = 60, hour = 3600, day = 24 * hour;
constexpr double heartbeat = 12;
constexpr int hysteresis = 5;
// The charger feeds at most half the capacity an hour: a point takes this long at least.
constexpr double secondsPerPoint = 72;
// Real seconds that must stay between a charging battery and the next point
// past the limit: how long the test and the service together may stand still
// on a loaded machine (two busy cores held both for a few tenths of a second
// and let a quarter second run seven points past the limit).
constexpr double reactionSeconds = 1;
// Speeds of the Mac's clock: the Mac starts, and wakes for maintenance,
// carefully; every action is taken at a point a second (or with the clock
// paused, where status.json shows the answer at once), which holds until the
// service has answered it, since the answer itself may let the battery charge
// for a moment (re-arming a band begins with the band off); with nothing at
// stake (the battery discharging, held, asleep with the gate closed, or under
// a top-up or a calibration) the week goes by briskly.
constexpr double careful = 300, answering = secondsPerPoint / reactionSeconds, brisk = 40000;
// A maintenance wake goes back to sleep after this long, and the capabilities it reports.
constexpr double darkWake = 2 * minute;
constexpr int maintenanceWake = 9;

struct WeekMechanism {
    const char* profile;
    bool discharge;
    bool native;
};

void PrintTo(const WeekMechanism& m, std::ostream* out) {
    *out << m.profile;
}

struct Settings {
    int limit = 80;
    bool discharge = false;
    bool topUp = false;
    bool thermal = false;
    bool calibrate = false;
    Json json() const {
        return {{"limit", limit},         {"hysteresis", hysteresis}, {"discharge", discharge},
                {"topUp", topUp},         {"thermal", thermal},       {"thermalLimit", 38},
                {"calibrate", calibrate}, {"calDrain", 15},           {"calSoakMinutes", 60}};
    }
};

int percent(const Json& mac) {
    return mac.value("battery", Json::object()).value("percent", 0);
}
bool charging(const Json& mac) {
    return mac.value("battery", Json::object()).value("charging", false);
}
double timeOf(const Json& mac) {
    return mac.value("time", 0.0);
}

// The limit the service holds: the configured one, or the floor macOS's own
// limit settled for after refusing it.
int heldLimit(const Settings& s, const Json& published) {
    return std::max(s.limit, published.value("nativeFloor", 0));
}

// How fast the Mac's clock may run: slowly enough, while the battery charges
// toward a watched limit, for the next point past it to be reactionSeconds away.
double speedFor(const Json& mac, int limit, bool watched) {
    if (!watched || !charging(mac)) return brisk;
    const int points = std::max(limit - percent(mac), 0) + 1;
    return std::min(points * secondsPerPoint / reactionSeconds, brisk);
}

// How fast the Mac's clock may run around a wake it has scheduled: the Mac goes
// back to sleep by itself after the maintenance wake, and the service times
// the next wake from the charge it reads as the sleep begins, so that moment
// stays a good part of a real second away and the sleep begins carefully.
double speedAroundAWake(const Json& mac) {
    if (!mac.value("sleeping", false))
        return mac.value("capabilities", Json()) == maintenanceWake ? careful : brisk;
    double due = 0;
    for (const Json& wake : mac.value("scheduledWakes", Json::array()))
        due = due == 0 ? wake.value("date", 0.0) : std::min(due, wake.value("date", 0.0));
    if (due == 0) return brisk;
    return std::clamp((due + darkWake - timeOf(mac)) / reactionSeconds, careful, brisk);
}

// Counts the moments the limit did not hold; fed every sample of the Mac with
// status.json as the service last published it before that sample.
class Monitor {
  public:
    int awakeViolations = 0, asleepViolations = 0, samples = 0;
    int worstAbove = 0;
    std::vector<std::string> seen; // what each violation looked like

    // The limit or the adapter changed, or the service came back: the charge
    // the battery has now is where it may stay.
    void reset(const Json& mac) {
        reference_ = percent(mac);
        plugged_ = mac.value("adapter", Json::object()).value("present", false);
        above_ = {};
        charging_ = {};
    }
    void settings(const Settings& s, const Json& mac) {
        settings_ = s;
        reset(mac);
    }
    // The service is not running: nothing to check.
    void pause(bool paused) { paused_ = paused; }
    bool watching() const { return !paused_ && !settings_.topUp && !settings_.calibrate; }
    // A sleep began; `held` when the service closed the gate for the night.
    void night(bool held, const Json& mac, int limit) {
        night_ = held ? std::optional<int>(std::max(limit, percent(mac))) : std::nullopt;
        nightCounted_ = false;
    }

    void sample(const Json& mac, const Json& published) {
        ++samples;
        const bool plugged = mac.value("adapter", Json::object()).value("present", false);
        const bool asleep = mac.value("sleeping", false);
        if (plugged != plugged_) {
            plugged_ = plugged;
            reset(mac);
        }
        if (!watching() || !plugged) {
            above_ = {};
            charging_ = {};
            return;
        }
        const int pct = percent(mac);
        const int limit = heldLimit(settings_, published);
        const int ceiling = std::max(limit, reference_);
        worstAbove = std::max(worstAbove, pct - ceiling);
        if (asleep) {
            above_ = {};
            charging_ = {};
            if (night_ && pct > *night_ && !nightCounted_) {
                ++asleepViolations;
                nightCounted_ = true;
                note("asleep past the night's hold", mac, published);
            }
            return;
        }
        // The service saw it when a status it published since the episode
        // began shows the battery there under the present limit.
        const bool current = published.value("limit", -1) == std::clamp(settings_.limit, 20, 100);
        const int seenPct = published.value("pct", -1);
        watch(above_, pct > ceiling + 1, current && seenPct > ceiling + 1, mac, published, "above the limit");
        // Held where it stood, the service may have read the charge a point
        // higher than the monitor did, before the battery ran down to it.
        const int chargingCeiling = reference_ > limit ? reference_ + 1 : limit;
        watch(charging_, charging(mac) && pct >= chargingCeiling, current && seenPct >= chargingCeiling, mac,
              published, "charging at the limit");
    }

  private:
    struct Episode {
        std::optional<double> since;
        bool counted = false;
    };

    void note(const char* what, const Json& mac, const Json& published) {
        seen.push_back(std::string(what) + " " + std::to_string(settings_.limit) + " (from " +
                       std::to_string(reference_) + "): " + mac.value("battery", Json::object()).dump() +
                       " at " + std::to_string(timeOf(mac)) + " keys " + mac.value("keys", Json()).dump() +
                       " status " + published.dump());
    }
    // One violation per episode that outlasts a heartbeat of the Mac's time
    // and a tick of the service that saw it.
    void watch(Episode& episode, bool wrong, bool serviceSawIt, const Json& mac, const Json& published,
               const char* what) {
        if (!wrong) {
            episode = {};
            return;
        }
        const double now = timeOf(mac);
        if (!episode.since) episode.since = now;
        if (episode.counted || now - *episode.since <= heartbeat) return;
        if (!serviceSawIt || published.value("ts", 0.0) < *episode.since) return;
        ++awakeViolations;
        episode.counted = true;
        note(what, mac, published);
    }

    Settings settings_;
    int reference_ = 0;
    bool plugged_ = false, paused_ = false;
    std::optional<int> night_;
    bool nightCounted_ = false;
    Episode above_, charging_;
};

// The monitor on its own, sample by sample: what it counts and what it lets pass.
struct Moment {
    double time;
    int pct;
    bool charging;
    int seenPct;   // in status.json as the service last published it
    double seenAt; // its "ts"
    bool plugged = true;
    bool asleep = false;
};

Json macAt(const Moment& m) {
    return {{"time", m.time},
            {"sleeping", m.asleep},
            {"battery", {{"percent", m.pct}, {"charging", m.charging}}},
            {"adapter", {{"present", m.plugged}}}};
}

TEST(WeekMonitor, CountsWhatOutlastsAHeartbeatAndTheServiceSaw) {
    struct Case {
        const char* what;
        Settings settings;
        int from; // the charge when the settings were applied
        std::optional<bool> heldNight;
        int awake, asleep;
        std::vector<Moment> moments;
    } cases[] = {
        {"charging stopped within a heartbeat of the limit",
         {},
         70,
         {},
         0,
         0,
         {{0, 80, true, 79, -5}, {10, 80, true, 80, 2}, {14, 80, false, 80, 2}}},
        {"charging on after the service saw the limit, counted once",
         {},
         70,
         {},
         1,
         0,
         {{0, 80, true, 79, -5}, {13, 80, true, 80, 5}, {40, 81, true, 80, 5}}},
        {"a service that has not ticked since is not yet to blame",
         {},
         70,
         {},
         0,
         0,
         {{0, 80, true, 79, -5}, {30, 80, true, 79, -5}}},
        {"two points above, held there",
         {},
         70,
         {},
         1,
         0,
         {{0, 82, false, 82, 1}, {13, 82, false, 82, 1}, {60, 82, false, 82, 1}}},
        {"a point above is within the rule",
         {},
         70,
         {},
         0,
         0,
         {{0, 81, false, 81, 1}, {60, 81, false, 81, 1}}},
        {"held where a lowered limit found it",
         {.limit = 60},
         75,
         {},
         0,
         0,
         {{0, 75, false, 75, 1}, {100, 75, false, 75, 1}}},
        {"held a point above where the monitor found it",
         {.limit = 55},
         62,
         {},
         0,
         0,
         {{0, 62, true, 62, 1}, {40, 62, true, 62, 1}, {80, 63, false, 63, 1}}},
        {"charging on past where it was held",
         {.limit = 55},
         62,
         {},
         1,
         0,
         {{0, 63, true, 63, 1}, {30, 63, true, 63, 1}}},
        {"unplugged above the limit",
         {},
         70,
         {},
         0,
         0,
         {{0, 90, false, 90, 1, false}, {60, 90, false, 90, 1, false}}},
        {"a top-up charges past the limit",
         {.topUp = true},
         70,
         {},
         0,
         0,
         {{0, 90, true, 90, 1}, {60, 91, true, 91, 1}}},
        {"past the night's hold",
         {},
         78,
         true,
         0,
         1,
         {{0, 78, false, 78, 1, true, true}, {600, 81, true, 78, 1, true, true}}},
        {"charging on toward a wake is no hold",
         {},
         60,
         false,
         0,
         0,
         {{0, 60, true, 60, 1, true, true}, {600, 82, true, 60, 1, true, true}}},
    };
    for (const auto& c : cases) {
        Monitor monitor;
        monitor.settings(c.settings, macAt({0, c.from, false, c.from, 0}));
        for (const auto& m : c.moments) {
            if (c.heldNight && m.time == 0) monitor.night(*c.heldNight, macAt(m), c.settings.limit);
            monitor.sample(macAt(m), {{"limit", c.settings.limit}, {"pct", m.seenPct}, {"ts", m.seenAt}});
        }
        EXPECT_EQ(monitor.awakeViolations, c.awake) << c.what << "\n" << testing::PrintToString(monitor.seen);
        EXPECT_EQ(monitor.asleepViolations, c.asleep) << c.what;
    }
}

// A file caught unreadable reads as empty.
Json objectOr(Json read) {
    return read.is_object() ? read : Json::object();
}

unsigned weekSeed() {
    const char* text = std::getenv("TOVRIN_WEEK_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 7u;
}

class Week : public testing::TestWithParam<WeekMechanism> {
  protected:
    void SetUp() override {
        mac_ = std::make_unique<MacSim>(GetParam().profile, careful,
                                        std::vector<std::string>{"--percent", "55"});
        ASSERT_TRUE(mac_->running()) << mac_->error();
        ASSERT_TRUE(mac_->set("dark-wake-seconds", darkWake));
        service_ = std::make_unique<ChargeService>(*mac_);
        apply(settings_);
        ASSERT_TRUE(startService());
        monitor_.reset(mac_->status());
    }

    void apply(const Settings& s) {
        untilAnswered([&] {
            const Settings before = std::exchange(settings_, s);
            ChargeService::writeConfig(s.json());
            monitor_.settings(s, mac_->status());
            if (s.limit != before.limit)
                acted("limit", std::clamp(s.limit, 20, 100));
            else if (s.topUp && !before.topUp) // asked for plugged in only
                acted("topUp", true);
            else
                acted();
        });
    }

    // Started at the Mac's real speed, so that the battery barely moves
    // before the service has published what it found.
    bool startService() {
        mac_->set("speed", 1);
        const double from = timeOf(mac_->status());
        const bool up = service_->start() && service_->waitFor([&](const Json& s, const Json&) {
            return s.contains("state") && s.value("ts", 0.0) >= from;
        });
        carefully();
        return up;
    }

    // One sample: the monitor, the night's plan when a sleep began, the
    // calibration's end, and the speed the Mac needs next.
    void sample(const Json& mac) {
        const Json acks = mac.value("lastSleep", Json::object()).value("acks", Json::array());
        const double slept = acks.empty() ? 0.0 : acks.back().value("time", 0.0);
        if (mac.value("sleeping", false) && slept != sleptAt_) {
            sleptAt_ = slept;
            const int freezes = ChargeService::count(ChargeService::log(), "grille fermée pour la nuit");
            // macOS's own limit holds while the Mac sleeps; nothing is planned.
            monitor_.night(GetParam().native || freezes > freezes_, mac, heldLimit(settings_, published_));
            freezes_ = freezes;
        }
        if (settings_.calibrate && !objectOr(ChargeService::config()).value("calibrate", true)) {
            settings_.calibrate = false; // the run ended: the service cleared the request
            monitor_.settings(settings_, mac);
        }
        monitor_.sample(mac, published_);
        published_ = objectOr(ChargeService::status());
        double wanted = std::min(speedFor(mac, heldLimit(settings_, published_), monitor_.watching()),
                                 speedAroundAWake(mac));
        // Until the service has answered the last action, the battery may
        // still be moving the way it went before it.
        if (!mac.value("sleeping", false) && !answered()) wanted = std::min(wanted, answering);
        if (wanted != speed_ && mac_->set("speed", wanted)) speed_ = wanted;
    }

    // Lets the Mac run until its clock reads `until`, sampling every event.
    bool runUntil(double until) {
        speed_ = 0;
        return mac_->waitFor(
            [&](const Json& m) {
                sample(m);
                return timeOf(m) >= until;
            },
            120s);
    }
    bool runFor(double seconds) { return runUntil(timeOf(mac_->status()) + seconds); }

    // Every action is taken at the answering speed, which holds until the service has answered it.
    void carefully() { mac_->set("speed", answering); }
    // An action whose answer status.json shows at once (the limit, the
    // adapter, a top-up) is taken with the clock paused until the service
    // has answered it: however long a loaded machine takes, the battery does
    // not move meanwhile, and the week spends no time at the answering speed.
    // A service that does not answer while the clock stands (it waits out a
    // sleep that was asked for) is answered for at that speed, as any action.
    template <typename Action> void untilAnswered(Action&& action) {
        carefully();
        mac_->whilePaused([&] {
            action();
            if (!shows_) return;
            service_->waitFor(
                [&](const Json& s, const Json&) {
                    return s.value("ts", 0.0) >= actedAt_ && s.value(shows_->first, Json()) == shows_->second;
                },
                5s);
        });
    }
    // `shows` names the key of status.json that takes `value` with the
    // action (the limit, the adapter, the temperature): a status showing the
    // change comes from a tick that saw it.
    void acted(const char* shows = nullptr, const Json& value = nullptr) {
        actedAt_ = timeOf(mac_->status());
        firstStatusSince_.reset();
        shows_.reset();
        if (shows && published_.value(shows, Json()) != value) shows_ = {shows, value};
    }
    // A status published at or after the action may yet come from a tick that
    // was under way when it was taken and never saw it: a tick runs with every
    // heartbeat, and on a loaded machine one is often under way. Unless it
    // shows the change, the answer is the next status, which comes from a tick
    // that began after the first one was written.
    bool answered() {
        const double ts = published_.value("ts", 0.0);
        if (ts < actedAt_) return false;
        if (shows_ && published_.value(shows_->first, Json()) == shows_->second) return true;
        if (!firstStatusSince_) firstStatusSince_ = ts;
        return ts > *firstStatusSince_;
    }
    void plug() {
        untilAnswered([&] {
            mac_->plug();
            acted("plugged", true);
        });
    }
    // A top-up ends with the adapter; the service clears the request itself.
    void unplug() {
        untilAnswered([&] {
            mac_->unplug();
            acted("plugged", false);
        });
        if (settings_.topUp) {
            settings_.topUp = false;
            monitor_.settings(settings_, mac_->status());
        }
    }

    // A full wake, also when a maintenance wake is already on its way back to sleep.
    bool wakeFully() {
        carefully();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Json reply = mac_->request({{"op", "wake"}, {"dark", false}});
            const std::string error = reply.value("error", "");
            if (reply.value("ok", false) || error == "the Mac is awake") {
                acted();
                return true;
            }
            if (error != "a sleep is under way") return false;
            if (!mac_->waitFor([](const Json& m) { return m.value("sleeping", false); }, 30s)) return false;
        }
        return false;
    }

    void restartService() {
        monitor_.pause(true);
        carefully();
        ASSERT_EQ(service_->stop(), 0);
        ASSERT_TRUE(startService()) << service_->diagnosis();
        monitor_.pause(false);
        monitor_.reset(mac_->status());
    }

    void restartMac() {
        const Json before = mac_->status();
        monitor_.pause(true);
        mac_.reset();
        mac_ = std::make_unique<MacSim>(GetParam().profile, careful,
                                        std::vector<std::string>{"--percent", std::to_string(percent(before)),
                                                                 before["adapter"].value("present", false)
                                                                     ? "--plugged"
                                                                     : "--unplugged"});
        ASSERT_TRUE(mac_->running()) << mac_->error();
        ASSERT_TRUE(mac_->set("dark-wake-seconds", darkWake));
        service_->follow(*mac_);
        const double from = timeOf(mac_->status());
        ASSERT_TRUE(service_->waitFor([&](const Json& s, const Json&) { return s.value("ts", 0.0) >= from; }))
            << service_->diagnosis();
        monitor_.pause(false);
        monitor_.reset(mac_->status());
    }

    std::unique_ptr<MacSim> mac_;
    std::unique_ptr<ChargeService> service_;
    Settings settings_;
    Monitor monitor_;
    Json published_ = Json::object();
    double speed_ = 0, sleptAt_ = 0, actedAt_ = 0;
    std::optional<double> firstStatusSince_;
    std::optional<std::pair<std::string, Json>> shows_;
    int freezes_ = 0;
};

TEST_P(Week, TheLimitHoldsAllWeek) {
    const unsigned seed = weekSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (TOVRIN_WEEK_SEED)");
    std::mt19937 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto plugged = [&] { return mac_->status()["adapter"].value("present", false); };

    const int calibrationDay = between(1, 5);
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        const double morning = timeOf(mac_->status());
        // The day: a dozen things happen at random moments of sixteen awake hours.
        for (int event = 0; event < 12; ++event) {
            ASSERT_TRUE(runUntil(morning + (event + 1) * 16 * hour / 13)) << service_->diagnosis();
            if (d == calibrationDay && event == 1) {
                Settings s = settings_;
                s.calibrate = true;
                s.topUp = false; // a calibration ends a pending top-up
                apply(s);
            }
            switch (between(0, 9)) {
            case 0:
            case 1:
                if (plugged())
                    unplug();
                else
                    plug();
                break;
            case 2: {
                carefully();
                const int temp = between(18, 44);
                mac_->set("temp", temp);
                acted("temp", static_cast<double>(temp));
                break;
            }
            case 3: {
                if (settings_.calibrate) break; // the settings wait for the run
                Settings s = settings_;
                s.limit = between(5, 19) * 5;
                s.discharge = GetParam().discharge && chance(0.4);
                s.thermal = chance(0.5);
                apply(s);
                break;
            }
            case 4:
                if (plugged() && !settings_.calibrate) {
                    Settings s = settings_;
                    s.topUp = true;
                    apply(s);
                }
                break;
            case 5: { // a nap with a dark wake in it
                carefully();
                ASSERT_TRUE(mac_->sleep().value("ok", false));
                ASSERT_TRUE(runFor(between(10, 90) * minute));
                carefully();
                ASSERT_TRUE(mac_->wake(true));
                ASSERT_TRUE(runFor(minute));
                ASSERT_TRUE(wakeFully()) << mac_->status().dump();
                break;
            }
            default:
                break; // an hour like any other
            }
            if (event == 6 && (d == 1 || d == 5)) {
                ASSERT_NO_FATAL_FAILURE(restartService());
            }
            if (event == 9 && d == 3) {
                ASSERT_NO_FATAL_FAILURE(restartMac());
            }
        }
        if (settings_.calibrate) { // still running at night: the user gives up on it
            Settings s = settings_;
            s.calibrate = false;
            apply(s);
        }
        // The night: asleep eight hours, the adapter in or out, or plugged in while asleep.
        const bool pluggedAtNight = chance(0.6);
        if (pluggedAtNight)
            plug();
        else
            unplug();
        ASSERT_TRUE(runFor(minute));
        carefully();
        const Json slept = mac_->sleep();
        ASSERT_TRUE(slept.value("ok", false)) << slept.dump() << "\n" << mac_->status().dump();
        if (!pluggedAtNight && chance(0.5)) {
            ASSERT_TRUE(runFor(between(1, 4) * hour));
            plug();
        }
        ASSERT_TRUE(runUntil(morning + day)) << service_->diagnosis();
        ASSERT_TRUE(wakeFully()) << mac_->status().dump();
    }

    const std::string figures = std::string(GetParam().profile) + ": " +
                                std::to_string(monitor_.awakeViolations) + " awake, " +
                                std::to_string(monitor_.asleepViolations) + " asleep violations in " +
                                std::to_string(monitor_.samples) + " samples; highest " +
                                std::to_string(monitor_.worstAbove) + " points above the limit";
    std::cout << "week on " << figures << std::endl;
    RecordProperty("figures", figures);
    EXPECT_EQ(monitor_.awakeViolations + monitor_.asleepViolations, 0)
        << figures << "\n"
        << testing::PrintToString(monitor_.seen) << "\n"
        << service_->diagnosis(); // what the service did before each moment above
}

INSTANTIATE_TEST_SUITE_P(, Week,
                         testing::Values(WeekMechanism{"single-key", true, false},
                                         WeekMechanism{"key-pair", true, false},
                                         WeekMechanism{"key-pair-ch0i", true, false},
                                         WeekMechanism{"firmware-band", false, false},
                                         WeekMechanism{"native-limit", true, true}),
                         [](const testing::TestParamInfo<WeekMechanism>& info) {
                             std::string name = info.param.profile;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
