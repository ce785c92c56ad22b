// What one controller call through the simulated Mac's socket costs; the
// charge service makes about a dozen per tick.
#include "MacSimFixture.hpp"
#include "Platform/SMCDriver.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

namespace smc = platform::smc;

smc::Record readRecord(const char* key, uint8_t command) {
    // The key goes into the first four bytes reversed: "CHTE" becomes E, T, H, C; unset bytes stay
    // zero.
    smc::Record in{};
    for (std::size_t i = 0; i < 4; ++i)
        in[3 - i] = static_cast<uint8_t>(key[i]);
    in[28] = 4;
    in[42] = command;
    return in;
}

void StructCallRoundTrip(benchmark::State& state) {
    // One connection, opened once and reused by every iteration.
    smc::Connection conn = 0;
    if (smc::open(conn) != platform::kIOReturnSuccess) {
        state.SkipWithError("no controller");
        return;
    }
    smc::Record in = readRecord("CHTE", 5), out{};
    for (auto _ : state)
        benchmark::DoNotOptimize(smc::callStructMethod(conn, smc::structMethodSelector, in, out));
    smc::close(conn);
}
BENCHMARK(StructCallRoundTrip);

void StatusRequest(benchmark::State& state, tovrin::test::MacSim* mac) {
    // Registered from main with the simulator's address, because the macro takes no runtime
    // argument.
    for (auto _ : state)
        benchmark::DoNotOptimize(mac->status());
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("TOVRIN_MACSIM", TOVRIN_MACSIM_PROGRAM, 0);
    // Lives in main so it outlives every benchmark run.
    tovrin::test::MacSim mac("single-key", 60);
    if (!mac.running()) {
        std::fprintf(stderr, "%s\n", mac.error().c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("StatusRequest", StatusRequest, &mac);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
