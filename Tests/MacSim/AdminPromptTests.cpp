// The simulated Mac's administrator prompt: a program a client asks to run as
// root waits for a person's answer.
#include "MacSimFixture.hpp"
#include "Platform/MacSimClient.hpp"

#include <future>
#include <gtest/gtest.h>

namespace {

using namespace tovrin::test;

// Asks on a connection of its own and waits for the answer, as an application does.
std::future<Json> ask(const std::vector<std::string>& argv) {
    // The request runs on a thread of its own, so the test can answer the prompt while the asker
    // stays blocked waiting for its reply.
    return std::async(std::launch::async, [argv] {
        auto c = platform::macsim::Connection::open();
        auto reply =
            c ? c->request({{"op", "admin.run"}, {"prompt", "May I?"}, {"argv", argv}}, 30s) : std::nullopt;
        // When no connection opens or no reply comes within 30 seconds, the future yields ok false
        // with the error "no reply", so get() always returns an object.
        return reply.value_or(Json{{"ok", false}, {"error", "no reply"}});
    });
}

bool waiting(MacSim& mac, std::size_t count) {
    return mac.waitFor([&](const Json&) {
        // True only once exactly `count` prompts are recorded and the newest has no answer yet, so
        // the test answers the prompt this row caused and not an earlier one.
        const auto prompts = mac.request({{"op", "admin.prompts"}})["prompts"];
        return prompts.size() == count && prompts.back()["answer"].is_null();
    });
}

int answer(const char* what) {
    // Answers through the simulator binary's command line, as a person would; its exit code shows
    // whether a prompt was waiting.
    return runProgram(binary("TOVRIN_MACSIM"), {"answer", what}).exitCode;
}

} // namespace

TEST(MacSimAdminPrompt, ARequestThatIsNoProgramIsRefusedAndNothingWaits) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    // Each request is malformed: no argv, an empty one, a program without an absolute path, a
    // non-string argument, no prompt, an answer with nothing waiting, and an unknown answer word.
    const Json bad[] = {
        {{"op", "admin.run"}, {"prompt", "p"}},
        {{"op", "admin.run"}, {"prompt", "p"}, {"argv", Json::array()}},
        {{"op", "admin.run"}, {"prompt", "p"}, {"argv", {"true"}}},
        {{"op", "admin.run"}, {"prompt", "p"}, {"argv", {"/bin/true", 3}}},
        {{"op", "admin.run"}, {"argv", {"/bin/true"}}},
        {{"op", "admin.answer"}, {"answer", "allow"}},
        {{"op", "admin.answer"}, {"answer", "maybe"}},
    };
    for (const auto& request : bad)
        EXPECT_FALSE(mac.request(request).value("ok", true)) << request.dump();
    // A refused run request must leave no prompt behind.
    EXPECT_TRUE(mac.request({{"op", "admin.prompts"}})["prompts"].empty());
}

TEST(MacSimAdminPrompt, EachAnswerReachesTheOneWhoAsked) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    const auto mark = systemRoot() / "ran";
    struct Row {
        const char* answer;
        std::vector<std::string> argv;
        Json expected; // the reply's "ok" and "code"
    };
    // Allowing /bin/false passes its exit status 1 through with ok false; cancel and fail yield
    // fixed codes instead of running anything.
    const Row rows[] = {
        {"allow", {"/usr/bin/touch", mark.string()}, {{"ok", true}}},
        {"allow", {"/bin/false"}, {{"ok", false}, {"code", 1}}},
        {"cancel", {"/usr/bin/touch", mark.string() + "-cancelled"}, {{"ok", false}, {"code", -128}}},
        {"fail", {"/usr/bin/touch", mark.string() + "-failed"}, {{"ok", false}, {"code", -60005}}},
    };
    // Prompts accumulate across rows, so the expected count grows by one each row.
    std::size_t count = 0;
    for (const auto& row : rows) {
        auto reply = ask(row.argv);
        ASSERT_TRUE(waiting(mac, ++count)) << row.answer;
        EXPECT_EQ(answer(row.answer), 0);
        ASSERT_EQ(reply.wait_for(30s), std::future_status::ready) << row.answer;
        const auto got = reply.get();
        EXPECT_EQ(got["ok"], row.expected["ok"]) << got.dump();
        EXPECT_EQ(got.value("code", Json()), row.expected.value("code", Json())) << got.dump();
    }
    // Only the allowed touch creates a file; cancel and fail leave their commands unrun.
    EXPECT_TRUE(std::filesystem::exists(mark)) << "allowed, it ran";
    EXPECT_FALSE(std::filesystem::exists(mark.string() + "-cancelled"));
    EXPECT_FALSE(std::filesystem::exists(mark.string() + "-failed"));
    // With every prompt answered, one more answer must fail.
    EXPECT_NE(answer("allow"), 0) << "nothing waits any more";
}
