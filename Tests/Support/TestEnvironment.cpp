/*
 * Sets, before the first case, the environment variables that the chosen suites need.
 * `useEnvironment` registers a GoogleTest environment whose SetUp collects the suites still to run
 * and asks `planEnvironment` for assignments. That setup either exits with the plan's refusal or
 * sets each variable without overwriting.
 */
#include "TestEnvironment.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>

namespace tovrin::test {

namespace {

// As the suite filters of Tests/CMakeLists.txt match: "Suite" or, instantiated, "Prefix/Suite".
bool names(const SuiteGroup& group, const std::string& suite) {
    // "Profiles/Probe" matches the name "Probe", but "Probe/0" does not, since only a "/Name"
    // suffix counts.
    for (const auto& name : group.suites)
        if (suite == name || suite.ends_with("/" + name)) return true;
    return false;
}

// A group that names the suite wins. Otherwise the group with no suites is taken (the last one
// when there are several), or nothing.
const SuiteGroup* groupOf(std::span<const SuiteGroup> groups, const std::string& suite) {
    const SuiteGroup* rest = nullptr;
    for (const auto& group : groups) {
        if (group.suites.empty())
            rest = &group;
        else if (names(group, suite))
            return &group;
    }
    return rest;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

class ChosenEnvironment : public testing::Environment {
  public:
    explicit ChosenEnvironment(std::vector<SuiteGroup> groups) : groups_(std::move(groups)) {}

    void SetUp() override {
        std::vector<std::string> chosen;
        const auto* unit = testing::UnitTest::GetInstance();
        for (int i = 0; i < unit->total_test_suite_count(); ++i)
            if (unit->GetTestSuite(i)->should_run()) chosen.emplace_back(unit->GetTestSuite(i)->name());
        const auto plan = planEnvironment(
            groups_, chosen, [](const std::string& name) { return std::getenv(name.c_str()) != nullptr; });
        if (!plan.refusal.empty()) {
            // Stopped before any case, so that the reason is the last thing a person reads.
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", plan.refusal.c_str());
            std::exit(1);
        }
        // Overwrite is off, which also keeps any value set by hand.
        for (const auto& [name, value] : plan.assignments)
            ::setenv(name.c_str(), value.c_str(), 0);
        ::tzset(); // a zone set here must reach the C library's clock
    }

  private:
    std::vector<SuiteGroup> groups_;
};

} // namespace

EnvironmentPlan planEnvironment(std::span<const SuiteGroup> groups, std::span<const std::string> chosenSuites,
                                const std::function<bool(const std::string&)>& isSet) {
    // Each variable's values, and the suites that need each.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> needs;
    for (const auto& suite : chosenSuites) {
        const auto* group = groupOf(groups, suite);
        // A suite whose group needs no variable adds nothing.
        if (!group || group->variable.empty()) continue;
        const auto equals = group->variable.find('=');
        needs[group->variable.substr(0, equals)][group->variable.substr(equals + 1)].push_back(suite);
    }
    EnvironmentPlan plan;
    // The maps are ordered, so assignments and the refusal list variables, and each variable's
    // values, by sorted name.
    for (const auto& [name, values] : needs) {
        // A variable set already is skipped before the conflict check, so setting it by hand
        // settles any difference.
        if (isSet(name)) continue;
        if (values.size() == 1) {
            plan.assignments.emplace_back(name, values.begin()->first);
            continue;
        }
        plan.refusal +=
            "The chosen tests need different values of " + name + ", which one process cannot give:\n";
        for (const auto& [value, suites] : values)
            plan.refusal += "  " + name + "=" + value + " for " + joined(suites) + "\n";
    }
    // The advice is appended once, after every conflicting variable.
    if (!plan.refusal.empty())
        plan.refusal +=
            "Choose the tests of one group with --gtest_filter, set the variable yourself, or run them "
            "through ctest.";
    return plan;
}

bool useEnvironment(std::vector<SuiteGroup> groups) {
    // GoogleTest takes ownership of the environment.
    testing::AddGlobalTestEnvironment(new ChosenEnvironment(std::move(groups)));
    return true;
}

} // namespace tovrin::test
