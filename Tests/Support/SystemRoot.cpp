#include "SystemRoot.hpp"

#include "Platform/SysRoot.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tovrin::test {

namespace fs = std::filesystem;

namespace {

void removeRoot() {
    std::error_code ec;
    fs::remove_all(systemRoot(), ec);
}

void emptyRoot() {
    const auto& root = systemRoot();
    if (platform::sysroot() != root.string()) {
        std::fprintf(stderr, "The platform layer reads %s as its system root, not the test's own %s\n",
                     platform::sysroot().c_str(), root.c_str());
        std::abort();
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
        fs::remove_all(entry.path(), ec);
    fs::create_directories(root / "var/run", ec);
}

class RootPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { emptyRoot(); }
    void OnTestEnd(const testing::TestInfo&) override { emptyRoot(); }
};

// Before main, so that no case can read the root before it is set.
[[maybe_unused]] const bool rootPerTest = [] {
    systemRoot();
    // GoogleTest takes ownership of the listener.
    testing::UnitTest::GetInstance()->listeners().Append(new RootPerTest);
    return true;
}();

} // namespace

const fs::path& systemRoot() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "tovrin-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("TOVRIN_SYSROOT", pattern.c_str(), 1);
        fs::create_directories(fs::path(pattern) / "var/run");
        return fs::path(pattern);
    }();
    // Registered once the path exists, so that it runs before the path is destroyed.
    static const bool removedAtExit = std::atexit(removeRoot) == 0;
    (void)removedAtExit;
    return root;
}

} // namespace tovrin::test
