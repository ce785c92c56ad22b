#pragma once

// Another user attacks the message service while the battery sits at the
// limit: the fixture runs the service and watches, while an attack runs,
// that its tick keeps time and the battery stays at the limit; the
// application's own push must still be applied.
#include "ChargeService.hpp"
#include "SignedClients.hpp"

#include <gtest/gtest.h>

namespace peer_attack {

namespace fs = std::filesystem;
using namespace signed_clients;
using tovrin::test::Json;
using tovrin::test::MacSim;
using tovrin::test::Process;

inline const std::string listening = "XPC listening on com.tovrin.daemon.xpc";
inline const std::string unreachable = "The charge service isn\u2019t reachable.";

// The status is published at least every 15 s at a tick, and a tick comes
// every 12 s of the Mac's time: a status older than these and one more
// heartbeat means a tick more than a heartbeat late.
inline constexpr double statusBound = 15 + 12 + 12;

// Runs `args` as the unprivileged `user` of `group`, with `environment` set for the program itself.
inline std::vector<std::string> asUser(const std::string& user, const std::string& group,
                                       const fs::path& program, const std::vector<std::string>& args,
                                       const std::vector<std::string>& environment = {}) {
    std::vector<std::string> all = {"--reuid=" + user, "--regid=" + group, "--clear-groups", "--",
                                    "/usr/bin/env"};
    all.insert(all.end(), environment.begin(), environment.end());
    all.push_back(program.string());
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

inline std::vector<std::string> asNobody(const fs::path& program, const std::vector<std::string>& args,
                                         const std::vector<std::string>& environment = {}) {
    return asUser("nobody", "nogroup", program, args, environment);
}

inline std::string runAsNobody(const fs::path& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& environment = {}) {
    auto result = tovrin::test::runProgram("/usr/bin/setpriv", asNobody(program, args, environment),
                                           std::chrono::seconds(60));
    auto out = result.out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

class PeerAttack : public ::testing::Test {
  protected:
    // At the limit, slowly enough by default that a heartbeat is a few real
    // seconds: a tick held up by an attack shows, a loaded machine does not.
    explicit PeerAttack(double speed = 5) : speed_(speed) {}

    void SetUp() override {
        mac_ = std::make_unique<MacSim>("single-key", speed_, std::vector<std::string>{"--percent", "80"});
        ASSERT_TRUE(mac_->running()) << mac_->error();
        // Another user reaches the socket and the clients' bundles; the root stays root's.
        fs::permissions(tovrin::test::systemRoot(), fs::perms::owner_all | fs::perms::group_read |
                                                        fs::perms::group_exec | fs::perms::others_read |
                                                        fs::perms::others_exec);
        service_ = std::make_unique<ChargeService>(*mac_);
        service_->writeConfig({{"limit", 80}});
        ASSERT_TRUE(service_->start());
        ASSERT_TRUE(service_->waitForLog(listening)) << service_->diagnosis();
        ASSERT_TRUE(service_->waitForState("hold")) << service_->diagnosis();
        application_ = client(Client::application);
    }

    // Waits (bounded) until `done`, meanwhile keeping the oldest status the
    // service had published and the highest charge the Mac reached.
    void watchUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(mac_->waitFor(
            [&](const Json& m) {
                // The Mac's time is read before the status: a test held up
                // between the two never sees a status older than it was.
                auto status = ChargeService::status();
                if (status.contains("ts"))
                    oldestStatus_ = std::max(oldestStatus_, m.value("time", 0.0) - status.value("ts", 0.0));
                highest_ = std::max(highest_, m["battery"].value("percent", 0));
                return done();
            },
            std::chrono::seconds(90)))
            << service_->diagnosis();
    }

    // The application's own push, while the attack runs.
    void pushAndCheckTheService(int limit) {
        EXPECT_EQ(run(application_, {"send", "{\"limit\":" + std::to_string(limit) + "}"}), "ok")
            << service_->log();
        EXPECT_EQ(ChargeService::config()["limit"], limit);
        EXPECT_LE(oldestStatus_, statusBound) << service_->log();
        EXPECT_LE(highest_, 80) << service_->diagnosis();
    }

    double speed_;
    std::unique_ptr<MacSim> mac_;
    std::unique_ptr<ChargeService> service_;
    fs::path application_;
    double oldestStatus_ = 0;
    int highest_ = 0;
};

} // namespace peer_attack
