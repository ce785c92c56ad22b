// The message service and the settings watch under load: many clients at
// once, allowed and refused, peers that say nothing, and config.json rewritten
// many times a second. The service must keep answering, lose no setting it
// accepted, and not grow.
#include "ChargeService.hpp"
#include "SignedClients.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// GCC names the address sanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZED 1
#endif
#endif

namespace {

using namespace signed_clients;
using tovrin::test::Json;
using tovrin::test::MacSim;
using tovrin::test::Process;

const char* listening = "XPC listening on com.tovrin.daemon.xpc";

// The service's resident memory in KiB, from /proc.
long residentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

// Each allowed client owns one setting and sends it `rounds` times; the
// refused ones try to change the limit. Returns the last value each client
// had accepted, by key.
struct Crowd {
    std::vector<std::pair<std::string, int>> accepted;
    std::vector<std::string> unexpected;
};

Crowd rush(const fs::path& allowed, const fs::path& refused, int rounds) {
    const std::vector<std::string> keys = {"thermalLimit", "calDrain",    "hysteresis",
                                           "topUpHours",   "historyDays", "calSoakMinutes"};
    Crowd crowd;
    crowd.accepted.resize(keys.size());
    std::mutex lock;
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < keys.size(); ++k)
        threads.emplace_back([&, k] {
            for (int round = 1; round <= rounds; ++round) {
                const int value = 10 + static_cast<int>(k) * 100 + round;
                const auto reply = run(allowed, {"send", Json{{keys[k], value}}.dump()});
                std::lock_guard guard(lock);
                if (reply == "ok")
                    crowd.accepted[k] = {keys[k], value};
                else
                    crowd.unexpected.push_back(keys[k] + ": " + reply);
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                const auto reply = run(refused, {"send", R"({"limit":20})"});
                std::lock_guard guard(lock);
                if (reply != "The charge service isn\u2019t reachable.")
                    crowd.unexpected.push_back("refused: " + reply);
            }
        });
    for (auto& t : threads)
        t.join();
    return crowd;
}

TEST(ServiceLoad, ManyClientsAndAStormOfRewritesLoseNothingAndLeaveItResponsive) {
    MacSim mac("single-key", 60, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog(listening)) << service.diagnosis();
    const auto allowed = client(Client::application);
    const auto refused = client(Client::unsignedCopy);

    // config.json replaced many times a second while the application keeps calling.
    std::atomic<bool> storming = true;
    std::thread storm([&] {
        for (int i = 0; storming; ++i) {
            ChargeService::writeConfig({{"limit", 70 + i % 20}});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<std::string> answers;
    for (int i = 0; i < 20; ++i)
        answers.push_back(run(allowed, {"send", R"({"enabled":true})"}));
    storming = false;
    storm.join();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "ok"), 20) << testing::PrintToString(answers);
    // The last file written is the one in force.
    ChargeService::writeConfig({{"limit", 77}});
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["limit"] == 77; }))
        << service.diagnosis();

    // Peers that connect and say nothing, while allowed and refused clients crowd in.
    std::vector<std::unique_ptr<Process>> silent;
    for (int i = 0; i < 16; ++i)
        silent.push_back(std::make_unique<Process>(allowed, std::vector<std::string>{"silent"}));
    Crowd first = rush(allowed, refused, 5);
    EXPECT_TRUE(first.unexpected.empty()) << testing::PrintToString(first.unexpected);
    const long warmed = residentKiB(service.pid());
    Crowd second = rush(allowed, refused, 5);
    EXPECT_TRUE(second.unexpected.empty()) << testing::PrintToString(second.unexpected);
    const long after = residentKiB(service.pid());

    const Json stored = ChargeService::config();
    for (const auto& [key, value] : second.accepted)
        EXPECT_EQ(stored[key], value) << key << " in " << stored.dump();
    EXPECT_EQ(stored["limit"], 77); // no refused client changed it
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["limit"] == 77; }))
        << service.diagnosis();
    for (auto& peer : silent)
        EXPECT_EQ(peer->wait(std::chrono::seconds(30)), 0);

    // Twice the same crowd: the second leaves no more behind than the first.
    RecordProperty("residentKiB", std::to_string(warmed) + " -> " + std::to_string(after));
#ifndef ADDRESS_SANITIZED // the sanitizer keeps freed memory in quarantine
    EXPECT_LE(after - warmed, 256) << "resident " << warmed << " KiB after the first crowd, " << after
                                   << " KiB after the second";
#endif
}

} // namespace
