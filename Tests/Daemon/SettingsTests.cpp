/*
 * Tests the settings file. parseConfig reads JSON into Settings key by key, and readConfig loads a
 * file and gives nothing when the file cannot be read or parsed. writeConfig writes every key,
 * optionally overriding some in the file only, and mergeConfig and mergeIntoConfig lay incoming
 * keys over the stored ones. writeConfig and mergeIntoConfig write to the global gConfigPath, so
 * each test points it into its own TestDir; while gPurged is set, nothing is written.
 */
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "TestDir.hpp"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// The exact bytes of a default Settings: sixteen keys, sorted, with no spaces. blinkSeconds keeps
// its ".0" because it is a floating value.
const char* defaultBytes =
    R"({"blinkSeconds":2.0,"calDrain":15,"calSoakMinutes":60,"calibrate":false,)"
    R"("discharge":false,"enabled":true,"history":true,"historyDays":365,"hysteresis":5,)"
    R"("led":true,"limit":80,"resetStats":false,"thermal":false,"thermalLimit":40,)"
    R"("topUp":false,"topUpHours":0})";

// Starts from the defaults and applies one change, so each expected value differs from Settings{}
// only where stated.
Settings with(const std::function<void(Settings&)>& change) {
    Settings s;
    change(s);
    return s;
}

TEST(ParseConfig, ReadsEachKeyLeniently) {
    struct Case {
        const char* json;
        Settings expected;
    };
    const Case cases[] = {
        {"{}", Settings{}},
        {R"({"limit":60,"discharge":true,"blinkSeconds":0.5,"topUpHours":3})", with([](Settings& s) {
             s.limit = 60;
             s.discharge = true;
             s.blinkSeconds = 0.5;
             s.topUpHours = 3;
         })},
        {R"({"limit":85.9})", with([](Settings& s) { s.limit = 85; })},
        {R"({"limit":-7.5})", with([](Settings& s) { s.limit = -7; })},
        {R"({"limit":150,"hysteresis":0})", with([](Settings& s) {
             s.limit = 150;
             s.hysteresis = 0;
         })},
        {R"({"blinkSeconds":3})", with([](Settings& s) { s.blinkSeconds = 3.0; })},
        {R"({"blinkSeconds":"3"})", Settings{}},
        {R"({"enabled":"false","history":"no"})", Settings{}},
        {R"({"enabled":0,"led":null})", Settings{}},
        {R"({"limit":true,"thermalLimit":"45","calDrain":[10],"historyDays":{}})", Settings{}},
        {R"({"limit":60,"colour":"red","LIMIT":20})", with([](Settings& s) { s.limit = 60; })},
        // Integers beyond 32 bits are kept; what 64 bits cannot hold goes to their edge.
        {R"({"historyDays":5000000000,"limit":-4294967296})", with([](Settings& s) {
             s.historyDays = 5000000000;
             s.limit = -4294967296;
         })},
        {R"({"calSoakMinutes":1e300,"topUpHours":-1e300})", with([](Settings& s) {
             s.calSoakMinutes = 9223372036854774784;
             s.topUpHours = int64Min;
         })},
        {R"({"historyDays":18446744073709551615,"limit":-9223372036854775808})", with([](Settings& s) {
             s.historyDays = int64Max;
             s.limit = int64Min;
         })},
        {R"({"blinkSeconds":1e300})", with([](Settings& s) { s.blinkSeconds = 1e9; })},
    };
    // Each key is read on its own. A value of the wrong JSON type (string, number for a bool,
    // null, array or object) leaves that key at its default, and unknown or differently cased
    // names are ignored. Integer fields truncate fractions toward zero, so 85.9 gives 85 and -7.5
    // gives -7. Values beyond int64 saturate: -1e300 becomes int64Min and 1e300 becomes the
    // largest double below 2^63. blinkSeconds stops at 1e9, while limit 150 is kept unchecked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseConfig(json::parse(c.json)), c.expected);
    }
    // A top level that is not an object gives all defaults.
    EXPECT_EQ(parseConfig(json::array({1, 2})), Settings{});
}

TEST(ReadConfig, BadFilesGiveNothingAndGoodOnesTheirValues) {
    TestDir dir;
    struct Case {
        std::string content;
        std::optional<std::int64_t> limit; // nothing: no settings at all
    };
    const Case cases[] = {
        {"", std::nullopt},
        {R"({"limit": 6)", std::nullopt},
        {"limit=60", std::nullopt},
        {"[]", std::nullopt},
        {R"("limit")", std::nullopt},
        {"null", std::nullopt},
        {R"({"limit":1e400})", std::nullopt},
        {std::string("{\"limit\": 60}\0\0garbage", 22), std::nullopt}, // a NUL does not end the file
        {"{}", 80},
        {" {\"limit\": 60}\n", 60},
    };
    // Any file that cannot be parsed as an object gives nullopt rather than defaults. This covers
    // empty, truncated and non-JSON text, a non-object top level, a number too large for a double,
    // and text after a NUL. A valid object, even an empty one, gives its values over the defaults,
    // and surrounding whitespace is allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        spit(dir / "config.json", c.content);
        auto settings = readConfig(dir.macPath("config.json"));
        ASSERT_EQ(settings.has_value(), c.limit.has_value());
        if (settings) {
            EXPECT_EQ(settings->limit, *c.limit);
        }
    }
    EXPECT_EQ(readConfig(dir.macPath("missing.json")), std::nullopt);
    fs::create_directory(dir / "a-directory.json");
    // A missing path and a directory both give nothing, just as a damaged file does.
    EXPECT_EQ(readConfig(dir.macPath("a-directory.json")), std::nullopt);
    // A pipe with no writer would block a plain read for ever.
    ASSERT_EQ(::mkfifo((dir / "a-pipe.json").c_str(), 0644), 0);
    EXPECT_EQ(readConfig(dir.macPath("a-pipe.json")), std::nullopt);
}

TEST(ReadConfig, ARelativePathIsTakenFromTheWorkingDirectory) {
    TestDir dir;
    spit(dir / "mine.json", R"({"limit":65})");
    const auto before = fs::current_path();
    fs::current_path(dir.host);
    auto settings = readConfig("mine.json");
    // The working directory is restored before the asserts, so a failing assert cannot leave later
    // tests in the wrong directory.
    fs::current_path(before);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->limit, 65);
}

TEST(WriteConfig, WritesAllKeysCompactSortedAndRoundTrips) {
    TestDir dir;
    gConfigPath = dir.macPath("config.json");
    auto file = dir / "config.json";
    writeConfig(Settings{});
    // Defaults are written exactly as defaultBytes.
    EXPECT_EQ(slurp(file), defaultBytes);

    Settings odd = with([](Settings& s) {
        s.limit = 150;
        s.blinkSeconds = 0.25;
        s.hysteresis = 0;
        s.historyDays = 3;
        s.enabled = false;
    });
    writeConfig(odd);
    // Edge values such as limit 150 and hysteresis 0 come back unchanged after a write and a read.
    EXPECT_EQ(readConfig(gConfigPath), odd);
}

TEST(WriteConfig, OverridesChangeTheFileButNotTheRecord) {
    TestDir dir;
    gConfigPath = dir.macPath("config.json");
    auto file = dir / "config.json";
    Settings requested = with([](Settings& s) {
        s.topUp = true;
        s.resetStats = true;
        s.calibrate = true;
    });
    // Overrides replace only the named keys in the written file. requested still holds resetStats
    // true, but the file gets false.
    writeConfig(requested, {.resetStats = false});
    EXPECT_EQ(readConfig(gConfigPath), with([](Settings& s) {
                  s.topUp = true;
                  s.calibrate = true;
              }));
    writeConfig(requested, {.topUp = false, .resetStats = false, .calibrate = false});
    EXPECT_EQ(readConfig(gConfigPath), Settings{});
}

TEST(WriteConfig, AReaderOfTheOldFileNeverSeesItTorn) {
    TestDir dir;
    gConfigPath = dir.macPath("config.json");
    auto file = dir / "config.json";
    writeConfig(with([](Settings& s) { s.limit = 60; }));
    // Opened before the rewrite, this stream must still read the whole first file, which parses to
    // limit 60, while a new read sees 70.
    std::ifstream before(file, std::ios::binary);
    writeConfig(with([](Settings& s) { s.limit = 70; }));
    std::stringstream old;
    old << before.rdbuf();
    EXPECT_EQ(parseConfig(json::parse(old.str())).limit, 60);
    EXPECT_EQ(readConfig(gConfigPath)->limit, 70);
    // A single entry remains, so nothing temporary is left beside config.json.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.host), fs::directory_iterator()), 1);
}

TEST(MergeConfig, IncomingKeysReplaceStoredOnesAndTheRestStays) {
    struct Case {
        const char* stored;
        const char* incoming;
        Settings expected;
    };
    const Case cases[] = {
        {R"({"limit":60})", R"({"discharge":true})", with([](Settings& s) {
             s.limit = 60;
             s.discharge = true;
         })},
        {R"({"limit":60,"led":false})", R"({"limit":"seventy"})", with([](Settings& s) { s.led = false; })},
        {R"({"limit":60})", R"({"limit":70.5,"resetStats":true})", with([](Settings& s) {
             s.limit = 70;
             s.resetStats = true;
         })},
        {"[]", R"({"topUp":true})", with([](Settings& s) { s.topUp = true; })},
        {R"({"limit":60})", "[1]", with([](Settings& s) { s.limit = 60; })},
    };
    // mergeConfig lays incoming keys over stored ones and then parses the result. An invalid
    // incoming value therefore replaces a valid stored one and falls back to the default, as limit
    // 60 does against "seventy". A non-object on either side counts as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " + " + c.incoming);
        EXPECT_EQ(mergeConfig(json::parse(c.stored), json::parse(c.incoming)), c.expected);
    }
}

TEST(MergeIntoConfig, WritesAllSixteenKeysAndDropsStrangers) {
    TestDir dir;
    gConfigPath = dir.macPath("config.json");
    auto file = dir / "config.json";
    // The stored file holds integers beyond 32 bits and an unknown key, and the incoming object
    // adds another unknown key.
    spit(file, R"({"limit":60,"colour":"red","historyDays":5000000000,"calDrain":-4294967296})");
    mergeIntoConfig(json{{"discharge", true}, {"shape", "round"}});
    json written = json::parse(slurp(file));
    EXPECT_EQ(written["historyDays"], 5000000000) << "a number beyond 32 bits comes back as it was";
    EXPECT_EQ(written["calDrain"], -4294967296);
    // Sixteen keys: every known key is written, and both the stored colour and the incoming shape
    // are dropped.
    EXPECT_EQ(written.size(), 16u);
    EXPECT_FALSE(written.contains("colour"));
    EXPECT_FALSE(written.contains("shape"));
    EXPECT_EQ(parseConfig(written), with([](Settings& s) {
                  s.limit = 60;
                  s.discharge = true;
                  s.historyDays = 5000000000;
                  s.calDrain = -4294967296;
              }));

    // A damaged file counts as empty: the incoming keys over the defaults.
    spit(file, R"({"limit":6)");
    mergeIntoConfig(json{{"limit", 90}});
    // The damaged file gives limit 90 with every other key at its default.
    EXPECT_EQ(readConfig(gConfigPath), with([](Settings& s) { s.limit = 90; }));
}

TEST(WriteConfig, NothingIsWrittenOnceTheDataIsPurged) {
    TestDir dir;
    gConfigPath = dir.macPath("config.json");
    auto file = dir / "config.json";
    // gPurged is global, so it is set only around the two writes and cleared before the check.
    gPurged = true;
    writeConfig(Settings{}, {.topUp = false});
    mergeIntoConfig(json{{"limit", 60}});
    gPurged = false;
    // Neither writeConfig nor mergeIntoConfig created the file.
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
