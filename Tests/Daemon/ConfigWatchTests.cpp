/*
 * Drives ConfigWatch on a real libuv loop in a temporary directory, through in-place edits, atomic
 * replacement, writes to neighbouring files, and deletion followed by re-creation. Loop runs the
 * event loop until a predicate holds or a five-second timer expires. Seen re-reads the config on
 * every callback and records its limit. The tests therefore assert on the sequence of contents the
 * watch observed, and use drain to show that no extra callback slipped in.
 */
#include "Daemon/Files/ConfigWatch.hpp"
#include "Daemon/Files/Settings.hpp"
#include "Platform/AtomicFile.hpp"
#include "TestDir.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <uv.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A loop that runs until a condition holds, bounded so that a missing event
// fails the test instead of hanging it.
class Loop {
  public:
    // The bounding timer is initialised once on this loop and reused by every runUntil call.
    Loop() {
        uv_loop_init(&loop_);
        uv_timer_init(&loop_, &bound_);
    }
    ~Loop() {
        // uv_loop_close fails while a handle is still open, so the timer is closed and the loop
        // run once more to complete the close.
        uv_close(reinterpret_cast<uv_handle_t*>(&bound_), nullptr);
        uv_run(&loop_, UV_RUN_DEFAULT);
        uv_loop_close(&loop_);
    }
    uv_loop_t* get() { return &loop_; }

    // Returns whether done holds at the end; false means the five-second bound expired first. The
    // timer's data points at a local flag, which is valid because the timer is stopped before the
    // function returns.
    bool runUntil(const std::function<bool()>& done) {
        bool expired = false;
        bound_.data = &expired;
        uv_timer_start(
            &bound_, [](uv_timer_t* t) { *static_cast<bool*>(t->data) = true; }, 5000, 0);
        // UV_RUN_ONCE can block until some event arrives; the bound timer is that event if the
        // watch never fires.
        while (!done() && !expired)
            uv_run(&loop_, UV_RUN_ONCE);
        uv_timer_stop(&bound_);
        return done();
    }
    // Handles whatever is already pending, without waiting.
    void drain() {
        // Ten non-blocking passes also run callbacks queued by earlier callbacks, so a stray event
        // is recorded before the test compares the list.
        for (int i = 0; i < 10; ++i)
            uv_run(&loop_, UV_RUN_NOWAIT);
    }

  private:
    uv_loop_t loop_{};
    uv_timer_t bound_{};
};

// What the watched file held each time the watch fired (-1: no readable file).
struct Seen {
    std::vector<std::int64_t> limits;
    // Reads the file at call time and pushes -1 when readConfig yields nothing, so a deleted or
    // unreadable file appears as -1.
    std::function<void()> recorder(const std::string& path) {
        return [this, path] {
            auto settings = readConfig(path);
            limits.push_back(settings ? settings->limit : -1);
        };
    }
};

std::string configWith(int limit) {
    return "{\"limit\":" + std::to_string(limit) + "}";
}

TEST(ConfigWatch, FiresOnInPlaceWriteAndOnReplaceAndKeepsWatching) {
    TestDir dir;
    std::string path = dir / "config.json";
    spit(path, configWith(50));
    Loop loop;
    Seen seen;
    // The recorder reads through dir.macPath while the watch is armed on the host path.
    auto watch = ConfigWatch::arm(loop.get(), path, seen.recorder(dir.macPath("config.json")));
    ASSERT_TRUE(watch);

    spit(path, configWith(60));
    ASSERT_TRUE(loop.runUntil([&] { return !seen.limits.empty() && seen.limits.back() == 60; }));

    // An atomic write puts a new file under the same name, unlike spit's in-place write; the
    // following steps check that the watch survives the replacement.
    ASSERT_TRUE(platform::writeFileAtomically(path, configWith(70)));
    ASSERT_TRUE(loop.runUntil([&] { return seen.limits.back() == 70; }));

    // The watch follows the name, not the replaced file.
    spit(path, configWith(75));
    ASSERT_TRUE(loop.runUntil([&] { return seen.limits.back() == 75; }));
    EXPECT_TRUE(watch->active());
}

TEST(ConfigWatch, IgnoresOtherFilesOfTheDirectory) {
    TestDir dir;
    std::string path = dir / "config.json";
    spit(path, configWith(50));
    Loop loop;
    Seen seen;
    auto watch = ConfigWatch::arm(loop.get(), path, seen.recorder(dir.macPath("config.json")));
    ASSERT_TRUE(watch);

    // The service writes its status beside config.json every tick: those
    // writes must not run the tick again.
    ASSERT_TRUE(platform::writeFileAtomically(dir / "status.json", "{}"));
    spit(dir / "stats.json", "{}");
    ASSERT_TRUE(platform::writeFileAtomically(path, configWith(60)));
    ASSERT_TRUE(loop.runUntil([&] { return !seen.limits.empty(); }));
    // Extra passes after the first callback would surface a late event caused by status.json or
    // stats.json as a second entry.
    loop.drain();
    EXPECT_EQ(seen.limits, std::vector<std::int64_t>{60});
}

TEST(ConfigWatch, ADeletedFileFiresOnceAndAgainWhenItComesBack) {
    TestDir dir;
    std::string path = dir / "config.json";
    spit(path, configWith(50));
    Loop loop;
    Seen seen;
    auto watch = ConfigWatch::arm(loop.get(), path, seen.recorder(dir.macPath("config.json")));
    ASSERT_TRUE(watch);

    // Deleting the file fires once with -1 and leaves the watch inactive; the atomic write to
    // status.json checks that a neighbour does not re-arm it.
    fs::remove(path);
    ASSERT_TRUE(loop.runUntil([&] { return !seen.limits.empty(); }));
    EXPECT_FALSE(watch->active());
    ASSERT_TRUE(platform::writeFileAtomically(dir / "status.json", "{}")); // not the one it waits for
    loop.drain();
    EXPECT_EQ(seen.limits, std::vector<std::int64_t>{-1});

    // Re-creating the file fires a second time and re-arms the watch, which the following in-place
    // write confirms.
    ASSERT_TRUE(platform::writeFileAtomically(path, configWith(60)));
    ASSERT_TRUE(loop.runUntil([&] { return seen.limits.size() == 2; }));
    EXPECT_TRUE(watch->active());
    spit(path, configWith(65)); // and it is watched again
    ASSERT_TRUE(loop.runUntil([&] { return seen.limits.back() == 65; }));
    EXPECT_EQ(seen.limits[1], 60);
}

// arm returns nullptr both when the file is missing and when its whole directory is missing.
TEST(ConfigWatch, NothingIsArmedWithoutAFile) {
    TestDir dir;
    Loop loop;
    EXPECT_EQ(ConfigWatch::arm(loop.get(), dir / "config.json", [] {}), nullptr);
    EXPECT_EQ(ConfigWatch::arm(loop.get(), dir.host / "missing" / "config.json", [] {}), nullptr);
}

} // namespace
