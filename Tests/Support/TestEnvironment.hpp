#pragma once

// The environment a test executable's cases need, set by the program itself,
// so that a run by hand (under a debugger, with --gtest_filter) sees what ctest
// gives each case. Tests/CMakeLists.txt generates each executable's table: its
// groups of suites (tovrin_test_group) and the variable each group needs.
// Before the first case runs, the variables the chosen cases need are set,
// unless already set. Cases that need different values of one variable cannot
// share a process: the run then stops at once, naming them.

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tovrin::test {

struct SuiteGroup {
    std::vector<std::string> suites; // empty: every suite that no other group names
    std::string variable;            // "NAME=value", or empty when the group needs none
};

struct EnvironmentPlan {
    std::vector<std::pair<std::string, std::string>> assignments; // name, value
    std::string refusal; // why the chosen cases cannot run in one process; empty when they can
};

// What the suites chosen to run need, given which variables are set already.
EnvironmentPlan planEnvironment(std::span<const SuiteGroup> groups, std::span<const std::string> chosenSuites,
                                const std::function<bool(const std::string&)>& isSet);

// Hands the executable's table to GoogleTest, to be applied once the cases to
// run are known; returns true, to initialise a static with.
bool useEnvironment(std::vector<SuiteGroup> groups);

} // namespace tovrin::test
