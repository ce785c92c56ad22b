#pragma once

#include "Platform/SysRoot.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

// A fresh directory under the test's system root, named after the running
// test, so that tests run in parallel never share files. `mac` is its path as
// the service names it, `host` where it is on this machine.
struct TestDir {
    std::string mac;
    std::filesystem::path host;

    TestDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        mac = std::string("/tests/") + info->test_suite_name() + "." + info->name();
        host = platform::systemPath(mac);
        std::filesystem::remove_all(host);
        std::filesystem::create_directories(host);
    }
    std::string macPath(const std::string& name) const { return mac + "/" + name; }
    std::filesystem::path operator/(const std::string& name) const { return host / name; }
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void spit(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
