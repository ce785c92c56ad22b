// Other users crowd the message service's door: processes that connect and
// close as fast as they can for tens of seconds, and several accounts that
// each keep as many connections open as they may. Meanwhile the tick keeps
// time, the battery stays at the limit and the application's push is served.
#include "PeerAttack.hpp"

#include <gtest/gtest.h>

namespace crowd_attack {

using namespace peer_attack;

// The application's pushes while an attack runs, one at most every `every`
// seconds of the Mac's time, each a process of its own so that the watch goes
// on meanwhile.
class Pushes {
  public:
    Pushes(fs::path application, double every) : application_(std::move(application)), every_(every) {}

    // Called at each look of the watch with the Mac's time.
    void atTime(double now) {
        if (push_) {
            if (!push_->wait(std::chrono::milliseconds(0))) return;
            const auto out = push_->out();
            if (out == "ok\n")
                ++served_;
            else
                failures_.push_back(out);
            push_.reset();
        }
        if (now < next_) return;
        next_ = now + every_;
        const int limit = 79 + served_ % 2;
        push_ = std::make_unique<Process>(
            application_, std::vector<std::string>{"send", "{\"limit\":" + std::to_string(limit) + "}"});
    }
    // Waits for the push under way.
    void finish() {
        if (push_) push_->wait(std::chrono::seconds(40));
        atTime(0);
    }
    int served() const { return served_; }
    const std::vector<std::string>& failures() const { return failures_; }

  private:
    fs::path application_;
    double every_;
    std::unique_ptr<Process> push_;
    double next_ = 0;
    int served_ = 0;
    std::vector<std::string> failures_;
};

// The service's Mac at 30 times real speed: a heartbeat is 0.4 s, so a loop
// held by the socket for a second shows, and a loaded machine still has half
// a second of margin.
class CrowdAttack : public PeerAttack {
  protected:
    CrowdAttack() : PeerAttack(30) {}

    // Watches until every attacker has ended, the application pushing once
    // every `every` seconds of the Mac's time meanwhile; then every push was
    // served, and the tick and the battery held.
    void pushWhileAttacked(std::vector<std::unique_ptr<Process>>& attackers, double every) {
        Pushes pushes(application_, every);
        watchUntil([&] {
            pushes.atTime(mac_->status().value("time", 0.0));
            for (auto& a : attackers)
                if (!a->wait(std::chrono::milliseconds(0))) return false;
            return true;
        });
        pushes.finish();
        for (auto& a : attackers)
            EXPECT_EQ(a->wait(std::chrono::milliseconds(0)), 0) << a->err();
        EXPECT_TRUE(pushes.failures().empty())
            << testing::PrintToString(pushes.failures()) << service_->log();
        EXPECT_GT(pushes.served(), 0);
        RecordProperty("oldestStatusSeconds", std::to_string(oldestStatus_));
        pushAndCheckTheService(78);
    }
};

// Processes of "nobody" doing nothing but socket, connect and close for 20 s
// of real time: the tick must come between their connections.
class Churn : public CrowdAttack, public ::testing::WithParamInterface<int> {};

TEST_P(Churn, TheTickKeepsTimeAndTheApplicationIsServed) {
    const auto attacker = client(Client::unsignedCopy);
    std::vector<std::unique_ptr<Process>> churners;
    for (int i = 0; i < GetParam(); ++i)
        churners.push_back(
            std::make_unique<Process>("/usr/bin/setpriv", asNobody(attacker, {"churn-for", "20"})));
    pushWhileAttacked(churners, 12); // a push a heartbeat
}

INSTANTIATE_TEST_SUITE_P(Processes, Churn, ::testing::Values(1, 8),
                         [](const auto& info) { return std::to_string(info.param) + "Processes"; });

// One account running a plain program that keeps 32 connections open for
// 20 s and opens another as soon as the service closes one: the first is
// refused after a check of its program, the others at the door for the
// refusal kept, each costing the service about what it costs the attacker
// (Bench/door-cost).
TEST_F(CrowdAttack, AProgramRefusedOnceIsTurnedAwayAtTheDoor) {
    auto plain = tovrin::test::systemRoot() / "reconnect";
    fs::copy_file(TOVRIN_MESSAGE_CLIENT, plain);
    std::vector<std::unique_ptr<Process>> crowd;
    crowd.push_back(std::make_unique<Process>("/usr/bin/setpriv", asNobody(plain, {"crowd", "32", "20"})));
    pushWhileAttacked(crowd, 12); // a push a heartbeat, each ending an episode of refusals
    EXPECT_NE(service_->log().find(plain.string() + " is not signed"), std::string::npos) << service_->log();
    EXPECT_NE(service_->log().find(") again: " + plain.string() + " is not signed"), std::string::npos)
        << service_->log();
}

// Four accounts, each holding as many connections as one user may for 20 s
// and opening another at once whenever one is closed: together more than the
// service takes from everyone. Admitted as the application run by those
// accounts and then silent, they hold every seat; refused for their program,
// once at a check and then at the door, they hold seats only until then.
class Accounts : public CrowdAttack, public ::testing::WithParamInterface<Client> {};

TEST_P(Accounts, FourAccountsCrowdingTheDoorDoNotKeepTheApplicationOut) {
    const auto program = GetParam() == Client::application ? application_ : client(GetParam());
    const std::pair<std::string, std::string> accounts[] = {
        {"nobody", "nogroup"}, {"daemon", "daemon"}, {"bin", "bin"}, {"sys", "sys"}};
    std::vector<std::unique_ptr<Process>> crowds;
    for (const auto& [user, group] : accounts)
        crowds.push_back(std::make_unique<Process>("/usr/bin/setpriv",
                                                   asUser(user, group, program, {"crowd", "32", "20"})));
    ASSERT_TRUE(service_->waitForLog(GetParam() == Client::application ? "every connection is taken"
                                                                       : "is not signed"))
        << service_->log();
    // One push after the other: a seat freed now and then must not be what lets it in.
    pushWhileAttacked(crowds, 0);
}

INSTANTIATE_TEST_SUITE_P(Clients, Accounts, ::testing::Values(Client::unsignedCopy, Client::application),
                         [](const auto& info) {
                             return info.param == Client::application ? "SignedApplication" : "Unsigned";
                         });

} // namespace crowd_attack
