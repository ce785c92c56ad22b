// The update checker against feeds served on 127.0.0.1 by the test itself.
#include "MacSimFixture.hpp"
#include "Models/MacTime.hpp"
#include "Models/Updater.hpp"
#include "Models/UserDefaults.hpp"
#include "QtLoop.hpp"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Two items go in every feed: 1.0.0, and the version asked for, with an optional <critical/>
// marker. The tests run as "1.0", so 1.0.0 is never newer. "found" serves 1.4, "critical" serves
// 1.4.1, and "none" serves 0.9, which is older than the running version.
std::string feed(const std::string& version, bool critical = false) {
    return R"(<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>Tovrin</title>)"
           "<item><version>1.0.0</version><link>https://example.org/tovrin-1.0</link></item>"
           "<item><version>" +
           version + "</version><displayVersion>" + version + "</displayVersion>" +
           (critical ? "<critical/>" : "") + "<link>https://example.org/tovrin-" + version +
           "</link></item></channel></rss>";
}

// A small HTTP server on 127.0.0.1 whose one feed, "/feed", answers as told:
//   found, critical, none   a feed
//   error                   500
//   garbage                 200, not XML
//   huge                    200, 50 MB of bytes, no length given
//   loop                    a redirect to itself, for ever
//   slow                    reads the request and never answers
class FeedServer : public QObject {
  public:
    // The server listens without a port given, so the system picks a free one; url() reads it
    // back. Each socket is parented to this object, so it is destroyed with the server, and every
    // readyRead on it calls answer.
    FeedServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (auto* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    // The port is known only after listen, so the URL is built on each call rather than stored.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(server_.serverPort())); }
    void serve(std::string behaviour) { behaviour_ = std::move(behaviour); }
    int requests() const { return requests_; }

  private:
    // Only data that begins with the request line for /feed counts as a request and gets an
    // answer; any other bytes read on the socket are dropped. The request count therefore equals
    // the number of checks that reached the server.
    void answer(QTcpSocket* socket) {
        if (!socket->readAll().startsWith("GET /feed ")) return;
        ++requests_;
        const auto& b = behaviour_;
        if (b == "found") return reply(socket, "200 OK", feed("1.4"));
        if (b == "critical") return reply(socket, "200 OK", feed("1.4.1", true));
        if (b == "none") return reply(socket, "200 OK", feed("0.9"));
        if (b == "error") return reply(socket, "500 Internal Server Error", "oops");
        if (b == "garbage") return reply(socket, "200 OK", "{\"this\": \"is not a feed\"");
        if (b == "loop") {
            // A 302 pointing back at /feed, with an empty body and no Connection: close, leaves
            // the connection open for the client to follow the redirect again, for as long as it
            // chooses to.
            socket->write("HTTP/1.1 302 Found\r\nLocation: /feed\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // 50 << 20 is 52,428,800 bytes.
        if (b == "huge") return stream(socket, qint64(50) << 20);
        // "slow": nothing, ever.
    }

    // Content-Length is set from the body's exact size, and Connection: close is sent with it.
    // disconnectFromHost waits until the queued bytes have been written, then closes.
    static void reply(QTcpSocket* socket, const char* status, const std::string& body) {
        socket->write(QByteArray("HTTP/1.1 ") + status +
                      "\r\nContent-Type: application/xml\r\nContent-Length: " +
                      QByteArray::number(qsizetype(body.size())) + "\r\nConnection: close\r\n\r\n" +
                      QByteArray::fromStdString(body));
        socket->disconnectFromHost();
    }

    // Written as fast as the client reads, until it hangs up.
    static void stream(QTcpSocket* socket, qint64 total) {
        // The header has no Content-Length, so the client can only stop by hanging up. The body
        // begins with <rss> so that its first bytes look like a feed.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nConnection: close\r\n\r\n<rss>");
        // The remaining count sits in a shared_ptr because every stored copy of the lambda must
        // see and lower the same number.
        auto left = std::make_shared<qint64>(total);
        const auto more = [socket, left] {
            // At most about 1 MiB is kept queued, in 64 KiB chunks. 52,428,800 / 65,536 gives
            // exactly 800 chunks, so left reaches 0 without going below it.
            while (*left > 0 && socket->bytesToWrite() < (1 << 20)) {
                const QByteArray chunk(64 << 10, 'x');
                *left -= chunk.size();
                socket->write(chunk);
            }
        };
        // The connection's context is the socket, so the top-ups stop when the socket is
        // destroyed.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        // The first call fills the buffer; after that, each bytesWritten refills it.
        more();
    }

    QTcpServer server_;
    // Until serve is called, every check sees the "none" feed.
    std::string behaviour_ = "none";
    int requests_ = 0;
};

// Each test its own settings file, nothing from the machine's.
void privateDefaults() {
    // Stored settings, such as the last check time and the automatic switch, go under this test's
    // system root, and they persist across Updater objects within the test.
    const auto dir = tovrin::test::systemRoot() / "config";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.string()));
}

// Patient by default: a loaded machine can take seconds to answer from 127.0.0.1,
// and a check cut short by its bound would read as a feed out of reach. Only the
// test of a server that never answers waits for the bound.
FeedOptions options(const QUrl& url, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    // The running version is 1.0, so 1.4 and 1.4.1 count as newer and 0.9 does not.
    FeedOptions o;
    o.feed = url;
    o.runningVersion = "1.0";
    o.timeout = timeout;
    return o;
}

// A check the user asked for, to its end.
bool checkNow(Updater& updater) {
    updater.checkNow();
    // The result is false only if the wait gives up, which makes the callers' ASSERT fail instead
    // of reading a check still in progress.
    return QtLoop::waitUntil([&] { return !updater.checking(); });
}

} // namespace

TEST(Updater, FoundCriticalAndNoneEachSetWhatTheyFound) {
    privateDefaults();
    QtLoop loop;
    FeedServer server;
    ASSERT_TRUE(server.listening());
    Updater updater(options(server.url()));
    EXPECT_FALSE(updater.availableValue().isValid());
    EXPECT_FALSE(updater.lastCheckValue().isValid());
    // The spy listens on the controller, whose showUpdate carries the found item as its first
    // argument.
    QSignalSpy shown(&updater.controller(), &FeedUpdater::showUpdate);

    server.serve("found");
    ASSERT_TRUE(checkNow(updater));
    EXPECT_EQ(updater.availableValue().toString(), "1.4");
    EXPECT_FALSE(updater.critical());
    EXPECT_FALSE(updater.unreachable());
    EXPECT_TRUE(updater.lastCheckValue().isValid());
    ASSERT_EQ(shown.count(), 1) << "a check the user asked for shows what it found";
    // The link shown is the one from the 1.4 item, not from the 1.0.0 item listed before it.
    EXPECT_EQ(shown.at(0).at(0).value<UpdateItem>().link, QUrl("https://example.org/tovrin-1.4"));

    server.serve("none");
    ASSERT_TRUE(checkNow(updater));
    EXPECT_FALSE(updater.availableValue().isValid());
    EXPECT_FALSE(updater.unreachable()) << "no update is no failure";

    server.serve("critical");
    ASSERT_TRUE(checkNow(updater));
    EXPECT_EQ(updater.availableValue().toString(), "1.4.1");
    EXPECT_TRUE(updater.critical());
    server.serve("none");
    ASSERT_TRUE(checkNow(updater));
    EXPECT_FALSE(updater.availableValue().isValid());
    EXPECT_FALSE(updater.critical());
    // Only the checks that found something showed a window: "found" and "critical".
    EXPECT_EQ(shown.count(), 2);
    // Each of the four checks made exactly one request to the feed.
    EXPECT_EQ(server.requests(), 4);
}

// A check is due once a day: until the next, a new start says what the last
// check found (an automatic one too), until that version is the one running.
TEST(Updater, WhatTheLastCheckFoundOutlastsARestart) {
    privateDefaults();
    QtLoop loop;
    FeedServer server;
    ASSERT_TRUE(server.listening());
    {
        Updater updater(options(server.url()));
        server.serve("critical");
        // An automatic check with no user waiting. The test waits until its result reaches the
        // model, then destroys the model at the end of the scope.
        updater.controller().checkForUpdatesInBackground();
        ASSERT_TRUE(QtLoop::waitUntil([&] { return updater.availableValue().isValid(); }));
    }
    {
        Updater again(options(server.url()));
        EXPECT_EQ(again.availableValue().toString(), "1.4.1");
        EXPECT_TRUE(again.critical());
        again.checkInBackground();
        // The check made by the first instance is recorded, so this background check sends no
        // request.
        EXPECT_EQ(server.requests(), 1) << "checked today already";
    }
    auto running = options(server.url());
    running.runningVersion = "1.4.1";
    // A temporary instance is enough: the stored find is dropped because the version it names is
    // the one running.
    EXPECT_FALSE(Updater(running).availableValue().isValid()) << "that version was installed since";
    {
        Updater updater(options(server.url()));
        server.serve("none");
        // A check the user asks for runs even though one ran today, and its empty result replaces
        // the stored one.
        ASSERT_TRUE(checkNow(updater));
    }
    Updater after(options(server.url()));
    EXPECT_FALSE(after.availableValue().isValid());
    EXPECT_FALSE(after.critical());
}

TEST(Updater, EveryBadAnswerEndsTheCheckAsUnreachableWithinItsBound) {
    privateDefaults();
    QtLoop loop;
    FeedServer server;
    ASSERT_TRUE(server.listening());
    Updater updater(options(server.url()));
    // Each round first restores a good state, 1.4 found and reachable, so each bad answer is
    // judged from that same start.
    for (const char* behaviour : {"error", "garbage", "huge", "loop"}) {
        server.serve("found");
        ASSERT_TRUE(checkNow(updater));
        ASSERT_FALSE(updater.unreachable());
        server.serve(behaviour);
        ASSERT_TRUE(checkNow(updater)) << behaviour << ": the check never ended";
        EXPECT_TRUE(updater.unreachable()) << behaviour;
        // A failed check keeps the version found before it, and only unreachable changes.
        EXPECT_EQ(updater.availableValue().toString(), "1.4") << behaviour << ": a failure forgets nothing";
    }
    server.serve("none");
    ASSERT_TRUE(checkNow(updater));
    EXPECT_FALSE(updater.unreachable()) << "a check that reaches the feed clears it";

    // A server that reads the request and never answers: the check ends at its bound.
    Updater impatient(options(server.url(), std::chrono::seconds(1)));
    // The 1 s bound set on this instance is what ends this check.
    server.serve("slow");
    ASSERT_TRUE(checkNow(impatient)) << "slow: the check never ended";
    EXPECT_TRUE(impatient.unreachable()) << "slow";

    // An empty QUrl names no feed, and the check still ends and reports unreachable.
    Updater nowhere(options(QUrl()));
    ASSERT_TRUE(checkNow(nowhere));
    EXPECT_TRUE(nowhere.unreachable()) << "no feed named";
}

TEST(Updater, BackgroundChecksRunOnlyWhenAutomaticAndAtMostOnceADay) {
    privateDefaults();
    QtLoop loop;
    FeedServer server;
    ASSERT_TRUE(server.listening());
    {
        Updater updater(options(server.url()));
        // A fresh defaults directory holds no setting, so automatic reads as on.
        EXPECT_TRUE(updater.automatic()) << "on unless turned off";
        updater.setAutomatic(false);
        updater.checkInBackground();
        // With automatic off, checkInBackground never starts a session.
        EXPECT_FALSE(updater.controller().sessionInProgress());
    }
    Updater updater(options(server.url()));
    // This new instance reads false from the stored setting written by the one above.
    EXPECT_FALSE(updater.automatic()) << "the setting is kept";
    updater.setAutomatic(true);
    updater.checkInBackground();
    ASSERT_TRUE(updater.controller().sessionInProgress());
    EXPECT_FALSE(updater.checking()) << "a background check is not one the user asked for";
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !updater.controller().sessionInProgress(); }));
    EXPECT_TRUE(updater.lastCheckValue().isValid());

    updater.checkInBackground();
    EXPECT_FALSE(updater.controller().sessionInProgress()) << "checked less than a day ago";
    // The last check is stored in seconds on the Mac's clock. Setting it exactly 86,400 s (24 h)
    // back makes the next background check due.
    userDefaults()->setValue("updates/lastCheck", macNow() - 86'400);
    updater.checkInBackground();
    EXPECT_TRUE(updater.controller().sessionInProgress());
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !updater.controller().sessionInProgress(); }));
    // Two requests: the first background check, and the one made due by moving the last check
    // back.
    EXPECT_EQ(server.requests(), 2);

    server.serve("found");
    QSignalSpy shown(&updater.controller(), &FeedUpdater::showUpdate);
    userDefaults()->setValue("updates/lastCheck", macNow() - 86'400);
    updater.checkInBackground();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !updater.controller().sessionInProgress(); }));
    EXPECT_EQ(updater.availableValue().toString(), "1.4");
    // A background find is stored in the model without emitting showUpdate.
    EXPECT_EQ(shown.count(), 0) << "found in the background: the checkup tells, no window pops up";
}
