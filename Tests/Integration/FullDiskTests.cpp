// The data directory on a full disk or mounted read-only: the service cannot
// record its state, its counters or the history, but it keeps holding the
// limit, and says once why it cannot record.
#include "ChargeService.hpp"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;
using tovrin::test::Json;
using tovrin::test::MacSim;

// A small file system of its own at the data directory; root ignores a
// directory's permissions, not a full or read-only mount.
class SmallMount {
  public:
    explicit SmallMount(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tovrin-test", at.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallMount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    void fill() {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
        }
    }
    bool readOnly() {
        return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

  private:
    fs::path at_;
    bool mounted_ = false;
    std::string error_;
};

struct Trouble {
    const char* what;
    bool readOnly;
    const char* reason;
};

void PrintTo(const Trouble& t, std::ostream* out) {
    *out << t.what;
}

class FullDisk : public testing::TestWithParam<Trouble> {};

TEST_P(FullDisk, TheLimitHoldsAndTheReasonIsSaidOnce) {
    MacSim mac("single-key", 600, {"--percent", "76"});
    ASSERT_TRUE(mac.running()) << mac.error();
    SmallMount data(ChargeService::dataDir());
    ASSERT_TRUE(data.mounted()) << "cannot mount a small file system here: " << data.error();
    ChargeService::writeConfig({{"limit", 80}, {"history", true}});
    if (GetParam().readOnly)
        ASSERT_TRUE(data.readOnly()) << std::strerror(errno);
    else
        data.fill();

    ChargeService service(mac);
    ASSERT_TRUE(service.start());
    // Charged up to the limit and held there for half an hour, nothing recorded.
    ASSERT_TRUE(mac.waitFor([](const Json& m) { return m["keys"].value("CHTE", "") == "01000000"; }))
        << service.log();
    ASSERT_TRUE(service.runFor(1800));
    const Json m = mac.status();
    EXPECT_EQ(m["keys"].value("CHTE", ""), "01000000");
    EXPECT_LE(m["battery"].value("percent", 0), 80);
    EXPECT_FALSE(fs::exists(ChargeService::dataDir() / "status.json"));

    const std::string said = "\u26A0\uFE0F cannot record in /Library/Application Support/Tovrin: ";
    EXPECT_EQ(ChargeService::count(service.log(), said), 1) << service.log();
    EXPECT_EQ(ChargeService::count(service.log(), said + GetParam().reason + " \u2014 the limit is still enforced"), 1)
        << service.log();
}

INSTANTIATE_TEST_SUITE_P(, FullDisk,
                         testing::Values(Trouble{"full", false, "No space left on device"},
                                         Trouble{"readOnly", true, "Read-only file system"}),
                         [](const testing::TestParamInfo<Trouble>& info) { return info.param.what; });

} // namespace
