/*
 * Checks how CalibrationStatus reads a calibration record from JSON and the sentences it derives
 * from its runs. Anything missing, mistyped or out of range falls back to the idle defaults.
 * verdict, trend and macOSGap compare raw, nominal and design capacities, within one run or across
 * the first and last runs, and give nullopt when a figure they need is absent.
 */
#include "Logic/Calibration/CalibrationStatus.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using app::CalibrationStatus;
using Phase = CalibrationStatus::Phase;
using nlohmann::json;

namespace {

// Thirty days in seconds; the trend cases multiply it by a number of months to place the last run.
constexpr double month = 2'592'000;

CalibrationStatus withRuns(json runs) {
    return CalibrationStatus(json{{"phase", "idle"}, {"runs", std::move(runs)}});
}

// Builds one run record, leaving out every figure given as nullopt. The design capacity defaults
// to 5000.
json run(double at, std::optional<int> beforeRaw, std::optional<int> afterRaw,
         std::optional<int> design = 5000, std::optional<int> afterNominal = std::nullopt) {
    json r{{"at", at}};
    if (beforeRaw) r["beforeRaw"] = *beforeRaw;
    if (afterRaw) r["afterRaw"] = *afterRaw;
    if (design) r["design"] = *design;
    if (afterNominal) r["afterNominal"] = *afterNominal;
    return r;
}

} // namespace

TEST(CalibrationStatus, AnEmptyOrOddObjectGivesTheIdleDefaults) {
    // A non-object, a capitalised phase name and a runs array of plain numbers all produce the
    // defaults checked below.
    for (const auto& cal :
         {json::object(), json(nullptr), json::array(), json{{"phase", "Fill"}, {"runs", {1}}}}) {
        const CalibrationStatus status(cal);
        EXPECT_EQ(status.phase, Phase::idle) << cal;
        EXPECT_FALSE(status.startedAt);
        EXPECT_EQ(status.soakBanked, 0);
        EXPECT_EQ(status.soakSeconds, 3600);
        EXPECT_EQ(status.drainTarget, 15);
        EXPECT_TRUE(status.runs.empty());
        EXPECT_FALSE(status.lastFailure);
    }
}

TEST(CalibrationStatus, ReadsARunningSequence) {
    // A whole-number double such as 4950.0 is accepted as an integer, but a fractional
    // afterNominal of 4990.5 is dropped.
    const CalibrationStatus status(
        json::parse(R"({"phase":"soak","startedAt":1773497100,"phaseSince":1773500000,
        "soakBanked":125.5,"soakSeconds":5400,"drainTarget":10,
        "runs":[{"at":1773000000,"beforeRaw":4900,"afterRaw":4950.0,"design":5000,"cyclesAfter":312,"afterNominal":4990.5}]})"));
    EXPECT_EQ(status.phase, Phase::soak);
    EXPECT_EQ(app::secondsSince1970(*status.startedAt), 1773497100);
    EXPECT_EQ(status.soakBanked, 125.5);
    EXPECT_EQ(status.soakSeconds, 5400);
    EXPECT_EQ(status.drainTarget, 10);
    ASSERT_EQ(status.runs.size(), 1u);
    EXPECT_EQ(status.runs[0].afterRaw, 4950);
    EXPECT_EQ(status.runs[0].cyclesAfter, 312);
    EXPECT_FALSE(status.runs[0].afterNominal);
    EXPECT_EQ(app::label(Phase::drain, status.drainTarget), "Run down to 10%");
}

TEST(CalibrationStatus, OutOfRangeFiguresKeepTheirDefaults) {
    // soakSeconds and drainTarget must be positive whole numbers in range. Zero, negatives,
    // fractions, strings and huge values all leave the defaults of 3600 and 15.
    for (const char* text :
         {R"({"soakSeconds":0,"drainTarget":0})", R"({"soakSeconds":-60,"drainTarget":-5})",
          R"({"soakSeconds":90.5,"drainTarget":12.5})", R"({"soakSeconds":"60","drainTarget":1e300})",
          R"({"soakSeconds":1e300,"drainTarget":-9223372036854775808})"}) {
        const CalibrationStatus status(json::parse(text));
        EXPECT_EQ(status.soakSeconds, 3600) << text;
        EXPECT_EQ(status.drainTarget, 15) << text;
    }
    const CalibrationStatus huge(
        json::parse(R"({"startedAt":1e300,"runs":[{"at":1e300,"afterRaw":1e300,"design":0}]})"));
    EXPECT_FALSE(huge.startedAt);
    ASSERT_EQ(huge.runs.size(), 1u);
    EXPECT_EQ(app::secondsSince1970(huge.runs[0].at), 0);
    EXPECT_FALSE(huge.runs[0].afterRaw);
}

TEST(CalibrationStatus, FailureSentences) {
    struct Case {
        json failure;
        const char* text;
    };
    // A stalled failure names its step by the phase's place in the sequence, so drain is step 2
    // and restore is step 5. A missing or unknown phase drops the step. A bare string is shown as
    // written, and any other reason gets a generic sentence.
    const Case cases[] = {
        {json{{"reason", "stalled"}, {"phase", "drain"}},
         "Nothing moved for three days at step 2. The run was stopped, and the battery went back to your "
         "limit."},
        {json{{"reason", "stalled"}, {"phase", "restore"}},
         "Nothing moved for three days at step 5. The run was stopped, and the battery went back to your "
         "limit."},
        {json{{"reason", "stalled"}},
         "Nothing moved for three days. The run was stopped, and the battery went back to your limit."},
        {json{{"reason", "stalled"}, {"phase", "bogus"}},
         "Nothing moved for three days. The run was stopped, and the battery went back to your limit."},
        {json("The adapter was unplugged."), "The adapter was unplugged."},
        {json{{"reason", "unplugged"}, {"phase", "fill"}}, "The run stopped before it could finish."},
    };
    for (const auto& c : cases) {
        const CalibrationStatus status(json{{"lastFailure", c.failure}});
        ASSERT_TRUE(status.lastFailure) << c.failure;
        EXPECT_EQ(status.lastFailure->text(), c.text) << c.failure;
    }
    // A bare string is read as reason "legacy". An object without a reason, or a number, gives no
    // failure.
    EXPECT_EQ(CalibrationStatus(json{{"lastFailure", "x"}}).lastFailure->reason, "legacy");
    EXPECT_FALSE(CalibrationStatus(json{{"lastFailure", json{{"phase", "fill"}}}}).lastFailure);
    EXPECT_FALSE(CalibrationStatus(json{{"lastFailure", 3}}).lastFailure);
}

TEST(CalibrationStatus, VerdictOnTheGauge) {
    struct Case {
        int after;
        const char* text;
    };
    // afterRaw is compared with a beforeRaw of 5000. A difference under 25 mAh counts as already
    // correct. At 25 mAh or more, an afterRaw above beforeRaw is reported as reading under, and
    // one below as reading over.
    const Case cases[] = {
        {5024, "The gauge came back with the number it started with, so it was already telling the truth."},
        {4976, "The gauge came back with the number it started with, so it was already telling the truth."},
        {5025, "The gauge had been reading under by 25 mAh."},
        {4900, "The gauge had been reading over by 100 mAh."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withRuns(json::array({run(0, 5000, c.after)})).verdict(), c.text) << c.after;
    // A run without beforeRaw, or no runs at all, gives no verdict.
    EXPECT_FALSE(withRuns(json::array({run(0, std::nullopt, 5000)})).verdict());
    EXPECT_FALSE(withRuns(json::array()).verdict());
}

TEST(CalibrationStatus, CapacityTrendAcrossRuns) {
    struct Case {
        double months;
        int lastAfter;
        std::optional<const char*> text;
    };
    // The time from the first run to the last is counted in 30-day months, rounded away from zero.
    // Under half a month, or a span that goes backward, gives no trend. From twelve months on the
    // span is counted in years, so 11.5 shows as 12 months while 18 shows as 2 years. Percentages
    // are afterRaw over design, which is why 4975 shows as 100% down to 100%.
    const Case cases[] = {
        {0.4, 4500, std::nullopt},
        {-1, 4500, std::nullopt},
        {0.5, 4500, "Measured over 1 month, you've lost 500 mAh: 100% down to 90%."},
        {11.5, 4500, "Measured over 12 months, you've lost 500 mAh: 100% down to 90%."},
        {12, 5000, "Measured over 1 year, your capacity hasn't dropped. It's holding at 100%."},
        {18, 5100, "Measured over 2 years, your capacity hasn't dropped. It's holding at 102%."},
        {3, 4975, "Measured over 3 months, you've lost 25 mAh: 100% down to 100%."},
    };
    for (const auto& c : cases) {
        const auto status = withRuns(json::array({run(0, 5000, 5000), run(c.months * month, 5000, c.lastAfter)}));
        EXPECT_EQ(status.trend(), c.text ? std::optional<QString>(*c.text) : std::nullopt) << c.months;
    }
    // A single run, or a first run without afterRaw, gives no trend.
    EXPECT_FALSE(withRuns(json::array({run(0, 5000, 5000)})).trend());
    EXPECT_FALSE(withRuns(json::array({run(0, 5000, std::nullopt), run(6 * month, 5000, 4000)})).trend());
}

TEST(CalibrationStatus, ARunWithoutDesignCapacityHasNoPercentages) {
    // A design of 0 on the last run removes the percentage sentences but not the verdict, which
    // needs only the raw figures.
    const auto status = withRuns(json::array({run(0, 5000, 5000), run(6 * month, 5000, 4900, 0, 4950)}));
    EXPECT_FALSE(status.trend());
    EXPECT_FALSE(status.macOSGap());
    EXPECT_EQ(status.verdict(), "The gauge had been reading over by 100 mAh.");
}

TEST(CalibrationStatus, GapToTheSystemFigure) {
    // The gap sentence appears only when afterNominal and afterRaw round to different percentages
    // of design: 4750 and 4500 of 5000 give 95 and 90.
    EXPECT_EQ(withRuns(json::array({run(0, 5000, 4500, 5000, 4750)})).macOSGap(),
              "System Settings says 95%, which is Apple's smoothed figure. 90% is what the cells reported "
              "after the sweep.");
    // 4525 / 5000 = 90.5 % rounds away from zero to 91.
    EXPECT_FALSE(withRuns(json::array({run(0, 5000, 4525, 5000, 4550)})).macOSGap());
    EXPECT_FALSE(withRuns(json::array({run(0, 5000, 4500, 5000)})).macOSGap());
}

TEST(CalibrationStatus, StepTitlesAndReasons) {
    EXPECT_EQ(app::label(Phase::idle, 15), "Idle");
    EXPECT_EQ(app::label(Phase::fill, 15), "Charge to 100%");
    EXPECT_EQ(app::label(Phase::drain, 15), "Run down to 15%");
    EXPECT_EQ(app::label(Phase::soak, 15), "Hold full, then finish");
    EXPECT_EQ(app::reason(Phase::idle), "");
    EXPECT_EQ(app::reason(Phase::restore), "Leaving a battery at 100% is what you bought Tovrin to avoid.");
    // Every step's name parses back to the same phase.
    for (auto phase : CalibrationStatus::steps)
        EXPECT_EQ(app::calibrationPhase(app::name(phase)), phase);
}
