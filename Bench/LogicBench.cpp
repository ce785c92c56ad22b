// The history pipeline of the Today tab's long-memory range: read the day
// files, analyse them, bucket them for the chart. Targets on one core: a
// month of dense history under 3 ms, a year under 40 ms (the cost grows with
// the lines, no faster), and a switch of the Long memory range over days
// already read under 5 ms.
//
//   build/Bench/bench_logic --benchmark_counters_tabular=true

#include "Fixture/HistoryFixture.hpp"
#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Chart/ChartSeries.hpp"
#include "Logic/Chart/HistoryRange.hpp"
#include "Logic/Format/Fmt.hpp"
#include "Logic/History/DayFileCache.hpp"
#include "Logic/History/HistoryLoads.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Logic/Time/LocalCalendar.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

using namespace app;

namespace {

const Instant now = instantFromSeconds(1773497100); // 2026-03-14, mid-afternoon

// One generated history per length and cadence, kept for the whole run.
const std::filesystem::path& history(int days, test::Cadence cadence) {
    static std::map<std::pair<int, test::Cadence>, std::unique_ptr<test::TemporaryDirectory>> made;
    auto& dir = made[{days, cadence}];
    if (!dir) {
        dir = std::make_unique<test::TemporaryDirectory>();
        test::writeHistory(dir->path(), now, days, cadence);
    }
    return dir->path();
}

RangeSpan spanOf(int days) {
    auto start = calendar::startOfDay(*calendar::addDays(now, -(days - 1)));
    return {*start, now, 240};
}

void pipeline(benchmark::State& state, int days, test::Cadence cadence) {
    const auto& dir = history(days, cadence);
    const auto span = spanOf(days);
    std::size_t samples = 0;
    for (auto _ : state) {
        auto read = HistoryStore::samples(span.from, span.to, dir);
        samples = read.size();
        const auto series = ChartSeries::build(read, span.from, span.to, span.buckets);
        const auto report = HistoryAnalysis::report(std::move(read), now, 40);
        benchmark::DoNotOptimize(series.buckets.data());
        benchmark::DoNotOptimize(report.stress.score);
    }
    state.counters["samples"] = double(samples);
    state.counters["sampleMiB"] = double(samples * sizeof(HistorySample)) / (1 << 20);
}

// The parts, on a month of dense history, to see what dominates.
void readOnly(benchmark::State& state) {
    const auto& dir = history(30, test::Cadence::densest);
    const auto span = spanOf(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryStore::samples(span.from, span.to, dir).data());
}

void parseOnly(benchmark::State& state) {
    const auto& dir = history(30, test::Cadence::densest);
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        text += std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::vector<HistorySample> out;
    for (auto _ : state) {
        out.clear();
        HistoryStore::appendSamples(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

void analyseOnly(benchmark::State& state) {
    const auto span = spanOf(30);
    const auto samples = HistoryStore::samples(span.from, span.to, history(30, test::Cadence::densest));
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryAnalysis::report(samples, now, 40).stress.score);
}

void chartOnly(benchmark::State& state) {
    const auto span = spanOf(30);
    const auto samples = HistoryStore::samples(span.from, span.to, history(30, test::Cadence::densest));
    for (auto _ : state)
        benchmark::DoNotOptimize(ChartSeries::build(samples, span.from, span.to, 240).buckets.data());
}

// The Long memory page switching between the week and the month: every day
// was read before, so only the files' identities are looked at again.
void rangeSwitch(benchmark::State& state) {
    const auto& dir = history(30, test::Cadence::densest);
    DayFileCache cache;
    HistoryLoads::range(HistoryRange::month, now, 40, dir, cache);
    bool month = false;
    for (auto _ : state) {
        month = !month;
        benchmark::DoNotOptimize(
            HistoryLoads::range(month ? HistoryRange::month : HistoryRange::week, now, 40, dir, cache)
                .report.stress);
    }
}

const bool english = Fmt::useLanguage(QStringLiteral("en"));

} // namespace

BENCHMARK_CAPTURE(pipeline, month_dense, 30, test::Cadence::densest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pipeline, month_sparse, 30, test::Cadence::sparsest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pipeline, year_dense, 365, test::Cadence::densest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pipeline, year_sparse, 365, test::Cadence::sparsest)->Unit(benchmark::kMillisecond);
BENCHMARK(readOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(parseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(analyseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(chartOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(rangeSwitch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
