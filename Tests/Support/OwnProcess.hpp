#pragma once

// For a test of what a process holds once (the macOS rule, the umask a writer
// reads, a Qt application and the singletons it parents): when the program
// runs more tests than this one, the test runs again in a process of its own,
// with `environment` ("NAME=value" each) added and the umask of the moment,
// and its outcome is this test's.
//
//   TEST(PanelWindows, AClosedPanelKeepsNoView) {
//       if (tovrin::test::ranInOwnProcess()) return;
//       ... the test itself
//   }
//
// False where the test is to go on: in its own process, or in a program that
// runs this test alone (as ctest runs each).

#include <string>
#include <vector>

namespace tovrin::test {

bool ranInOwnProcess(const std::vector<std::string>& environment = {});

} // namespace tovrin::test
