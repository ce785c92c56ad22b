/*
 * Reruns the current test alone in a new copy of this program, chosen with --gtest_filter. The
 * marker variable in its environment makes that copy run the test body rather than rerun again.
 * The copy's exit code becomes an expectation of the caller's test.
 */
#include "OwnProcess.hpp"

#include "MacSimFixture.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tovrin::test {

namespace {
constexpr const char* marker = "TOVRIN_TEST_OWN_PROCESS";
constexpr auto bound = 120s; // the longest of these tests, with its own start
} // namespace

bool ranInOwnProcess(const std::vector<std::string>& environment) {
    const auto* unit = testing::UnitTest::GetInstance();
    // The marker means this is already the copy. A count of one means nothing else runs here, so
    // the rerun would gain nothing.
    if (std::getenv(marker) || unit->test_to_run_count() == 1) return false;
    const auto* info = unit->current_test_info();
    auto variables = environment;
    variables.push_back(std::string(marker) + "=1");
    const auto run = runProgram(
        "/proc/self/exe", {std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()},
        bound, variables);
    EXPECT_EQ(run.exitCode, 0) << "in a process of its own:\n" << run.out << run.err;
    return true;
}

} // namespace tovrin::test
