// The application's place in the session: one process per session over a
// private session bus, and the signals that quit it.
#include "NotificationServer.hpp"
#include "Platform/Session/QuitSignals.hpp"
#include "Platform/Session/SessionInstance.hpp"
#include "QtLoop.hpp"

#include <QDBusConnectionInterface>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;
using Start = platform::SessionInstance::Start;

namespace {

const QString name = QStringLiteral("com.tovrin.Tovrin");

QStringList arguments(std::initializer_list<const char*> options) {
    QStringList list{QStringLiteral("/Applications/Tovrin.app/Contents/MacOS/Tovrin")};
    for (const char* option : options)
        list << QString::fromUtf8(option);
    return list;
}

// The running application, past its start-up, on a thread of its own, so that
// a later start in this test can wait for its answer; keeps the arguments it
// was handed. A stopped one's thread runs only from `resume` on: calls to it
// wait until then, as on a process under SIGSTOP.
class Running {
  public:
    enum class State { going, stopped };
    explicit Running(QDBusConnection bus, State state = State::going)
        : instance_(new platform::SessionInstance(name, bus)) {
        claimed = instance_->claim(arguments({}));
        instance_->ready();
        QObject::connect(
            instance_, &platform::SessionInstance::opened, instance_,
            [this](const QStringList& handed) {
                std::lock_guard lock(mutex_);
                opened_.append(handed);
            },
            Qt::DirectConnection);
        instance_->moveToThread(&thread_);
        if (state == State::going) resume();
    }
    ~Running() { end(); }
    void resume() { thread_.start(); }
    void end() {
        if (!instance_) return;
        thread_.quit();
        thread_.wait();
        delete instance_;
        instance_ = nullptr;
    }
    QList<QStringList> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    Start claimed;

  private:
    platform::SessionInstance* instance_;
    QThread thread_;
    std::mutex mutex_;
    QList<QStringList> opened_;
};

} // namespace

class SessionInstanceTest : public testing::Test {
  protected:
    QtLoop loop;
    PrivateBus bus;

    void SetUp() override { ASSERT_TRUE(bus.running()); }
};

TEST_F(SessionInstanceTest, ALaterStartHandsItsArgumentsToTheFirstAndTheNameIsFreeOnceItEnds) {
    Running first(bus.connect(QStringLiteral("first")));
    ASSERT_EQ(first.claimed, Start::first);

    platform::SessionInstance later(name, bus.connect(QStringLiteral("later")));
    const auto asked = arguments({"--settings", "mac"});
    EXPECT_EQ(later.claim(asked), Start::handedOver);
    EXPECT_EQ(first.opened(), QList<QStringList>{asked}) << "answered once the running one took them";

    first.end();
    platform::SessionInstance next(name, bus.connect(QStringLiteral("next")));
    EXPECT_EQ(next.claim(arguments({})), Start::first) << "the ended one let go of the name";
}

// This thread, busy with the first's start-up, never runs its loop until
// `ready`: later starts are answered all the same, and the first acts on what
// they handed, in their order, once it is ready.
TEST_F(SessionInstanceTest, LaterStartsDuringTheFirstsStartUpAreHandedOverAndOpenedOnceItIsReady) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8().constData(), 1);
    platform::SessionInstance first(name); // with the connection the application has
    ASSERT_EQ(first.claim(arguments({})), Start::first);
    QList<QStringList> opened;
    QObject::connect(&first, &platform::SessionInstance::opened,
                     [&](const QStringList& handed) { opened.append(handed); });

    const QList<QStringList> asked{arguments({"--settings", "mac"}), arguments({"--panel"})};
    for (const auto& start : asked) {
        platform::SessionInstance later(name, bus.connect(start.last()));
        EXPECT_EQ(later.claim(start), Start::handedOver) << start.last().toStdString();
    }
    EXPECT_TRUE(opened.isEmpty()) << "nothing opens before the first is ready";

    first.ready();
    EXPECT_EQ(opened, asked);
}

TEST_F(SessionInstanceTest, WithNoBusOrAHolderThatRefusesTheCallAStartRunsAlone) {
    platform::SessionInstance noBus(
        name,
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    EXPECT_EQ(noBus.claim(arguments({"--settings", "mac"})), Start::alone);

    // The name held by a process that offers nothing to call.
    QDBusConnection squatter = bus.connect(QStringLiteral("squatter"));
    ASSERT_TRUE(squatter.registerService(name));
    platform::SessionInstance start(name, bus.connect(QStringLiteral("start")));
    EXPECT_EQ(start.claim(arguments({"--panel"})), Start::alone);
}

TEST_F(SessionInstanceTest,
       BesideAStoppedFirstALaterStartEndsInTimeAndItsCallOpensNothingOnceTheFirstGoesOn) {
    Running first(bus.connect(QStringLiteral("first")), Running::State::stopped);
    ASSERT_EQ(first.claimed, Start::first);

    QString gone;
    {
        QDBusConnection laterBus = bus.connect(QStringLiteral("later"));
        platform::SessionInstance later(name, laterBus);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(later.claim(arguments({"--settings", "mac"})), Start::unanswered);
        // Loose enough for any machine: only the bus's own 25 s a call fails it.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 15s);
        gone = laterBus.baseService();
    }
    // The later start ends: its connection leaves the bus before the first goes on.
    QDBusConnection::disconnectFromBus(QStringLiteral("later"));
    QDBusConnection watcher = bus.connect(QStringLiteral("watcher"));
    ASSERT_TRUE(
        QtLoop::waitUntil([&] { return !watcher.interface()->isServiceRegistered(gone).value(); }, 10s));

    first.resume();
    platform::SessionInstance next(name, bus.connect(QStringLiteral("next")));
    const auto asked = arguments({"--panel"});
    EXPECT_EQ(next.claim(asked), Start::handedOver) << "the first answers again";
    EXPECT_EQ(first.opened(), QList<QStringList>{asked})
        << "the ended start's call, found first, was dropped";
}

// What a start does after each answer to each of its calls.
TEST(HandOverRule, EachAnswerToEachCallLeadsOn) {
    using namespace platform::handover;
    struct Row {
        Call call;
        Answer answer;
        Next next;
    };
    const Row rows[] = {
        {Call::requestName, Answer::yes, Next::first},
        {Call::requestName, Answer::no, Next::ownerUser},
        {Call::requestName, Answer::gone, Next::again},
        {Call::requestName, Answer::silent, Next::busSilent},
        {Call::requestName, Answer::noBus, Next::alone},
        {Call::ownerUser, Answer::yes, Next::open},
        {Call::ownerUser, Answer::no, Next::beside},
        {Call::ownerUser, Answer::gone, Next::again},
        {Call::ownerUser, Answer::silent, Next::busSilent},
        {Call::ownerUser, Answer::noBus, Next::alone},
        {Call::open, Answer::yes, Next::handedOver},
        {Call::open, Answer::no, Next::beside},
        {Call::open, Answer::gone, Next::again},
        {Call::open, Answer::silent, Next::ownerSilent},
        {Call::open, Answer::noBus, Next::alone},
    };
    for (const auto& row : rows)
        EXPECT_EQ(next(row.call, row.answer), row.next)
            << "call " << static_cast<int>(row.call) << ", answer " << static_cast<int>(row.answer);
}

// Each of the three arrives as `received` in the event loop, the handler
// having done no more than write a byte; once the object goes, the handlers
// that were there before are back.
TEST(QuitSignals, EachArrivesInTheEventLoopAndTheHandlersBeforeComeBack) {
    QtLoop loop;
    struct sigaction before = {};
    before.sa_handler = SIG_IGN;
    for (int number : platform::QuitSignals::numbers)
        ::sigaction(number, &before, nullptr);
    {
        platform::QuitSignals quitSignals;
        std::optional<int> received;
        QObject::connect(&quitSignals, &platform::QuitSignals::received,
                         [&](int number) { received = number; });
        for (int number : platform::QuitSignals::numbers) {
            received.reset();
            ::raise(number);
            EXPECT_FALSE(received) << "not inside the handler";
            EXPECT_TRUE(QtLoop::waitUntil([&] { return received.has_value(); }, 10s)) << number;
            EXPECT_EQ(received, number);
        }
    }
    for (int number : platform::QuitSignals::numbers) {
        struct sigaction now = {};
        ::sigaction(number, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << number;
    }
}
