// Which variables a test executable sets for the cases chosen to run.
#include "TestEnvironment.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using tovrin::test::planEnvironment;
using tovrin::test::SuiteGroup;
using Assignments = std::vector<std::pair<std::string, std::string>>;

// Two groups need different values of one variable, one group needs none, and the last, with no
// suites, takes every other suite.
const std::vector<SuiteGroup> groups = {
    {{"Settings", "ConfigWatch"}, "TOVRIN_SYSROOT=/files"},
    {{"Probe"}, "TOVRIN_SYSROOT=/no-mac"},
    {{"Dates"}, "TZ=Europe/Paris"},
    {{"Gate"}, ""},
    {{}, "TOVRIN_MACSIM=/bin/macsim"},
};

// Every case here must plan without a refusal; `why` names the case in a failure's message.
TEST(TestEnvironment, SetsWhatTheChosenSuitesNeed) {
    struct Case {
        std::vector<std::string> chosen;
        std::vector<std::string> alreadySet;
        Assignments expected;
        const char* why;
    } cases[] = {
        {{"Settings"}, {}, {{"TOVRIN_SYSROOT", "/files"}}, "a group's variable"},
        {{"Settings", "ConfigWatch"}, {}, {{"TOVRIN_SYSROOT", "/files"}}, "two suites of one group"},
        {{"Profiles/Probe"}, {}, {{"TOVRIN_SYSROOT", "/no-mac"}}, "an instantiated suite"},
        {{"Probe/0"},
         {},
         {{"TOVRIN_MACSIM", "/bin/macsim"}},
         "a typed suite is no group's, as in the filters"},
        {{"Elsewhere"}, {}, {{"TOVRIN_MACSIM", "/bin/macsim"}}, "a suite of no group takes the rest's"},
        {{"Gate"}, {}, {}, "a group that needs none"},
        {{"Dates", "Probe"},
         {},
         {{"TOVRIN_SYSROOT", "/no-mac"}, {"TZ", "Europe/Paris"}},
         "different variables"},
        {{"Settings"}, {"TOVRIN_SYSROOT"}, {}, "a variable already set is kept"},
        {{"Settings", "Probe"}, {"TOVRIN_SYSROOT"}, {}, "a variable set by hand settles a difference"},
        {{}, {}, {}, "nothing chosen"},
    };
    for (const auto& c : cases) {
        // Only the names listed in `alreadySet` count as set.
        const auto plan = planEnvironment(groups, c.chosen, [&](const std::string& name) {
            return std::find(c.alreadySet.begin(), c.alreadySet.end(), name) != c.alreadySet.end();
        });
        // Assignments come in name order: in "different variables", TOVRIN_SYSROOT precedes TZ
        // whatever order the suites were chosen in.
        EXPECT_EQ(plan.assignments, c.expected) << c.why;
        EXPECT_EQ(plan.refusal, "") << c.why;
    }
}

// Dates needs only one value of TZ, so it is assigned rather than refused. Only TOVRIN_SYSROOT
// conflicts, and its values are listed sorted, with suites in their chosen order.
TEST(TestEnvironment, RefusesSuitesThatNeedDifferentValuesAndNamesThem) {
    const std::vector<std::string> chosen = {"Settings", "Dates", "Probe", "ConfigWatch"};
    const auto plan = planEnvironment(groups, chosen, [](const std::string&) { return false; });
    EXPECT_EQ(plan.refusal,
              "The chosen tests need different values of TOVRIN_SYSROOT, which one process cannot give:\n"
              "  TOVRIN_SYSROOT=/files for Settings, ConfigWatch\n"
              "  TOVRIN_SYSROOT=/no-mac for Probe\n"
              "Choose the tests of one group with --gtest_filter, set the variable yourself, or "
              "run them through ctest.");
}

} // namespace
