// The notifications against a desktop notification server on a private bus.
#include "Models/ChargeSettings.hpp"
#include "Models/MacTime.hpp"
#include "Models/Notifier.hpp"
#include "Models/UserDefaults.hpp"
#include "NotificationServer.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"
#include "QtLoop.hpp"

#include <QDBusPendingCall>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace std::chrono_literals;
using Answer = NotificationServer::Answer;

namespace {

// The flags go to the test's own configuration home, set before anything reads it.
struct ConfigHome {
    // Declared as the fixture's first member, so the environment variable is set before the bus,
    // connections and user defaults are built.
    ConfigHome() {
        const auto home = tovrin::test::systemRoot() / "home/.config";
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
};

bool flagged(const char* flag) {
    // A flag missing from the settings reads as false.
    return app::userDefaults()->value(QLatin1String(flag), false).toBool();
}

class NotifierTest : public testing::Test {
  protected:
    ConfigHome home;
    QtLoop loop;
    PrivateBus bus;
    // Members initialise in declaration order, so the bus exists before the client connects to it.
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    NotificationServer server;

    void SetUp() override {
        // Stops the test early when the private bus or the client connection is missing.
        ASSERT_TRUE(bus.running());
        ASSERT_TRUE(client.isConnected());
    }
    // The server uses its own connection, so every client call really crosses the bus.
    void serve() { ASSERT_TRUE(server.serve(bus.connect(QStringLiteral("server")))); }

    // Returns once the server has handled every call the client sent before.
    void settle() {
        // The client's calls reach the server in order, so a Ping reply means the earlier calls
        // were handled. With no server, the bus answers with an error, which also finishes the
        // call.
        auto call = client.asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Ping")));
        ASSERT_TRUE(QtLoop::waitUntil([&] { return call.isFinished(); }, 10s));
    }
};

TEST_F(NotifierTest, TheCenterGrantsAndAddsOnlyWhenTheServerAnswers) {
    platform::NotificationCenter center(client, 300ms);
    // Runs one authorization or add request and waits for its callback. value_or(true) makes a
    // missing callback fail the expectations, which all want false.
    const auto asked = [&](bool authorization) {
        std::optional<bool> outcome;
        if (authorization)
            center.requestAuthorization([&](bool granted) { outcome = granted; });
        else
            center.add(QStringLiteral("T"), QStringLiteral("B"), [&](bool added) { outcome = added; });
        EXPECT_TRUE(QtLoop::waitUntil([&] { return outcome.has_value(); }, 10s));
        return outcome.value_or(true);
    };
    // No connection owns the notifications name yet, so both requests are refused.
    EXPECT_FALSE(asked(true)) << "no server";
    EXPECT_FALSE(asked(false)) << "no server";
    serve();
    for (bool authorization : {true, false}) {
        // A reference to the server field that decides how this request kind is answered.
        Answer& how = authorization ? server.authorization : server.adding;
        how = Answer::atOnce;
        EXPECT_TRUE(asked(authorization));
        how = Answer::error;
        EXPECT_FALSE(asked(authorization));
        how = Answer::held; // never answered: refused once the time-out has passed
        EXPECT_FALSE(asked(authorization));
    }
}

TEST_F(NotifierTest, TheLimitNoticeIsPostedOnceUntilTheLimitIsVerifiedAgain) {
    serve();
    platform::NotificationCenter center(client);
    // With the second field at 15, the notifier is not pretended (compare the locked-notice test
    // below).
    app::Notifier notifier(center, {false, 15});
    // An unknown state posts nothing; a false one posts the limit notice.
    notifier.limitState(std::nullopt);
    notifier.limitState(false);
    // The flag is raised only once the post has completed, as the slow-server test shows.
    ASSERT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedLimitNotWorking"); }));
    ASSERT_EQ(server.notes.size(), 1);
    const auto& note = server.notes[0];
    EXPECT_EQ(note.app, "Tovrin");
    EXPECT_EQ(note.title, "Tovrin isn’t holding the charge");
    EXPECT_EQ(note.body,
              "The charge limit is set, but this Mac keeps charging anyway. Your battery isn’t being "
              "protected right now. Open Tovrin to see what it found.");
    EXPECT_TRUE(note.actions.isEmpty());
    EXPECT_TRUE(note.hints.isEmpty()) << "no sound, category or anything else";
    EXPECT_EQ(note.expiry, -1);

    // With the flag already up, the notifier does not even ask for authorization, so the count
    // stays 1.
    notifier.limitState(false);
    settle();
    EXPECT_EQ(server.authorizationCalls, 1) << "flagged: not even asked";

    // A verified limit lowers the flag at once, with no wait, which re-arms the notice.
    notifier.limitState(true);
    EXPECT_FALSE(flagged("notifiedLimitNotWorking"));
    notifier.limitState(false);
    EXPECT_TRUE(QtLoop::waitUntil([&] { return server.notes.size() == 2; }));
}

TEST_F(NotifierTest, ASlowServerGetsTheLimitNoticeOnceHoweverOftenThePollSeesTheFault) {
    // Notify replies are held, so the first post stays in flight.
    server.adding = Answer::held;
    serve();
    platform::NotificationCenter center(client);
    app::Notifier notifier(center, {false, 15});
    notifier.limitState(false);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return server.notes.size() == 1; }));
    // While that post is unfinished, repeated false polls must not start another one.
    for (int poll = 0; poll < 5; ++poll)
        notifier.limitState(false);
    settle();
    EXPECT_EQ(server.authorizationCalls, 1);
    EXPECT_EQ(server.notes.size(), 1);

    // The held Notify reply completes the post, and only then is the flag raised.
    server.release();
    ASSERT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedLimitNotWorking"); }));
    // With the flag up, a later fault makes no further call.
    notifier.limitState(false);
    settle();
    EXPECT_EQ(server.authorizationCalls, 1);
}

TEST_F(NotifierTest, ALimitVerifiedWhileItsNoticeIsOnItsWayStaysArmed) {
    server.adding = Answer::held;
    serve();
    platform::NotificationCenter center(client);
    app::Notifier notifier(center, {false, 15});
    notifier.limitState(false);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return server.notes.size() == 1; }));
    // The limit is verified while its notice is still in flight. The late completion must not
    // leave the flag up over this re-arming.
    notifier.limitState(true);
    // The second post is answered at once.
    server.adding = Answer::atOnce;
    server.release();
    // The fault comes back: it is news again, at the next poll after the first post ended.
    EXPECT_TRUE(QtLoop::waitUntil([&] {
        notifier.limitState(false);
        return server.notes.size() == 2;
    }));
    EXPECT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedLimitNotWorking"); }));
}

TEST_F(NotifierTest, WithoutAnAnswerNothingIsFlaggedAndTheNextCallAsksAgain) {
    serve();
    platform::NotificationCenter center(client, 300ms);
    // Each case makes the attempt fail differently. The held authorization ends only through the
    // center's 300 ms time-out.
    const struct {
        const char* what;
        Answer authorization;
        Answer adding;
    } cases[] = {
        {"authorization refused", Answer::error, Answer::atOnce},
        {"notification refused", Answer::atOnce, Answer::error},
        {"server never answers", Answer::held, Answer::atOnce},
    };
    for (const auto& c : cases) {
        // One each, so that the last post of one case still on its way is not in the next one's.
        app::Notifier notifier(center, {false, 15});
        server.authorization = c.authorization;
        server.adding = c.adding;
        settle(); // the last case's posts have all reached the server
        const int before = server.authorizationCalls;
        // One false poll gives exactly one authorization attempt, and it fails.
        notifier.limitState(false);
        settle();
        EXPECT_EQ(server.authorizationCalls, before + 1) << c.what;
        // Polls keep coming; the next post starts only once this one has ended.
        EXPECT_TRUE(QtLoop::waitUntil([&] {
            notifier.limitState(false);
            return server.authorizationCalls >= before + 2;
        })) << c.what;
        EXPECT_FALSE(flagged("notifiedLimitNotWorking")) << c.what;
    }
}

TEST_F(NotifierTest, TheLockedNoticeNamesTheVersionOnceAndNeverForAPretendedOne) {
    serve();
    platform::NotificationCenter center(client);
    // A pretended notifier never posts the locked notice, and an unlocked report posts nothing
    // either, so no call reaches the server.
    app::Notifier pretended(center, {true, 27});
    pretended.systemLocked(true);
    app::Notifier notifier(center, {false, 27});
    notifier.systemLocked(false);
    settle();
    EXPECT_EQ(server.authorizationCalls, 0);

    // Two locked reports make one note, which names the version given to the notifier.
    notifier.systemLocked(true);
    notifier.systemLocked(true);
    ASSERT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedSystemLocked"); }));
    ASSERT_EQ(server.notes.size(), 1);
    EXPECT_EQ(server.notes[0].title, "Tovrin can’t hold your limit on macOS 27");
    EXPECT_EQ(server.notes[0].body,
              "macOS 27 changed the way charging is controlled, and Tovrin can’t follow yet: "
              "your battery charges as it would without Tovrin. Open Tovrin to see what you "
              "can do in the meantime.");
    // Once flagged, another locked report makes no call.
    notifier.systemLocked(true);
    settle();
    EXPECT_EQ(server.authorizationCalls, 1);
}

TEST_F(NotifierTest, TheJournalNoticeCarriesTheSummaryOnce) {
    server.adding = Answer::held;
    serve();
    platform::NotificationCenter center(client);
    app::Notifier notifier(center, {false, 15});
    // The same summary twice while the first post is held gives one note.
    notifier.historyReady(QStringLiteral("Held at 80% all day."));
    notifier.historyReady(QStringLiteral("Held at 80% all day."));
    ASSERT_TRUE(QtLoop::waitUntil([&] { return server.notes.size() == 1; }));
    server.release();
    ASSERT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedHistoryReady"); }));
    EXPECT_EQ(server.notes[0].title, "Your battery journal is ready");
    // The summary is appended to the fixed text.
    EXPECT_EQ(server.notes[0].body,
              "Twenty-four hours of readings: the last-24-hours curve is now complete. Held at 80% all day.");
    // With the flag up, a new summary asks nothing.
    notifier.historyReady(QStringLiteral("Another day."));
    settle();
    EXPECT_EQ(server.authorizationCalls, 1);
}

TEST_F(NotifierTest, TheStatusPollDrivesTheLimitNotice) {
    serve();
    platform::NotificationCenter center(client);
    app::Notifier notifier(center, {false, 15});
    app::ChargeSettings settings;
    // ChargeSettings reads the status file and emits limitStateRead, which this connection
    // forwards to the notifier.
    QObject::connect(&settings, &app::ChargeSettings::limitStateRead, &notifier, &app::Notifier::limitState);
    // Writes the status file under the system root with a Mac-clock timestamp, an allow state and
    // the given verification.
    const auto publish = [](bool verified) {
        const auto data = tovrin::test::systemRoot() / "Library/Application Support/Tovrin";
        std::filesystem::create_directories(data);
        std::ofstream(data / "status.json")
            << nlohmann::json{{"ts", app::macNow()}, {"state", "allow"}, {"gateVerified", verified}}.dump();
    };
    publish(false);
    settings.refreshStatus();
    ASSERT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedLimitNotWorking"); }));
    // The same unverified status again adds no note.
    settings.refreshStatus();
    publish(true);
    // The flag is checked right after the refresh, so lowering it happens within refreshStatus.
    settings.refreshStatus();
    EXPECT_FALSE(flagged("notifiedLimitNotWorking")) << "verified again: re-armed";
    EXPECT_EQ(server.notes.size(), 1);
}

// The settings file is replaced (a new inode) on every write QSettings makes.
TEST_F(NotifierTest, TheStatusPollRewritesTheSettingsFileOnlyWhenAFlagChanges) {
    serve();
    platform::NotificationCenter center(client);
    app::Notifier notifier(center, {false, 15});
    app::ChargeSettings settings;
    QObject::connect(&settings, &app::ChargeSettings::limitStateRead, &notifier, &app::Notifier::limitState);
    const auto data = tovrin::test::systemRoot() / "Library/Application Support/Tovrin";
    std::filesystem::create_directories(data);
    const auto publish = [&](bool verified) {
        std::ofstream(data / "status.json")
            << nlohmann::json{{"ts", app::macNow()}, {"state", "allow"}, {"gateVerified", verified}}.dump();
    };
    // As a previous run left it: the flag is down, stored as text.
    const auto file = std::filesystem::path(::getenv("XDG_CONFIG_HOME")) / "Tovrin/Tovrin.conf";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "[General]\nnotifiedLimitNotWorking=false\n";
    const auto inode = [&] {
        struct stat info {};
        // A failed stat gives inode 0.
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : ino_t{};
    };
    const ino_t before = inode();
    publish(true);
    // Three verified polls with the flag already down must write nothing.
    for (int poll = 0; poll < 3; ++poll)
        settings.refreshStatus();
    EXPECT_EQ(inode(), before) << "nothing changed: nothing written";

    // An unverified status raises the flag once the post completes, and that raise is written.
    publish(false);
    settings.refreshStatus();
    ASSERT_TRUE(QtLoop::waitUntil([] { return flagged("notifiedLimitNotWorking"); }));
    EXPECT_NE(inode(), before) << "the flag raised is stored";
    const ino_t raised = inode();
    // The flag is already up, so no post and no write follow. settle ensures that any call this
    // poll made has reached the server first.
    settings.refreshStatus();
    settle();
    EXPECT_EQ(inode(), raised);
}

} // namespace
