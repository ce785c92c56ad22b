/*
 * Checks blinkStepDue against a table. By the rows, a step is due once the time since the last
 * step reaches blinkSeconds, and never before 0.3 s, even for tiny or negative blinkSeconds.
 */
#include "Daemon/Light/MagSafeLight.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BlinkStep, DueAfterTheHalfPeriodNeverUnderTheFloor) {
    struct Row {
        double since;
        double blinkSeconds;
        bool due;
    } rows[] = {
        {1.99, 2.0, false}, {2.0, 2.0, true},    {2.4, 2.0, true},  {0.29, 0.1, false},
        {0.3, 0.1, true},   {0.29, -5.0, false}, {0.3, -5.0, true}, {1e9, 1e9, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(blinkStepDue(platform::clock::Seconds(r.since), r.blinkSeconds), r.due)
            << r.since << " s after the last step, blinkSeconds " << r.blinkSeconds;
}

} // namespace
