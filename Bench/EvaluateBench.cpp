// One policy tick against the simulated Mac: the settings read, the power
// sources, the controller reads, the decision, the upkeep's read-backs and
// the status file's check, as the heartbeat runs it.
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "MacSimFixture.hpp"
#include "Shared/SMC/SMC.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>

namespace {

void writeConfig(const tovrin::test::Json& settings) {
    const auto dir = tovrin::test::systemRoot() / "Library" / "Application Support" / "Tovrin";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "config.json", std::ios::trunc) << settings.dump();
}

void evaluateOn(benchmark::State& state, const char* profile, int percent) {
    ::setenv("TOVRIN_MACSIM", TOVRIN_MACSIM_PROGRAM, 1);
    // Real time, so that the battery stays where it is while the tick repeats.
    tovrin::test::MacSim mac(profile, 1, {"--percent", std::to_string(percent)});
    if (!mac.running()) {
        state.SkipWithError(mac.error().c_str());
        return;
    }
    writeConfig({{"limit", 80}, {"hysteresis", 5}});
    gConfigPath = "/Library/Application Support/Tovrin/config.json";
    if (smc::SMCOpen(gConn) != platform::kIOReturnSuccess) {
        state.SkipWithError("no controller");
        return;
    }
    auto detected = ChargeGate::detect(false);
    if (!std::holds_alternative<ChargeGate>(detected)) {
        state.SkipWithError("no gate");
        return;
    }
    gGate = std::get<ChargeGate>(detected);
    dischargeSupported = gGate->adapterCut != ChargeGate::AdapterCut::none;
    gState = ChargeState::allow;
    gAtLimit.reset();
    gLastLimit = -1;

    evaluate(); // the first pass enforces; the ones measured keep what is in force
    for (auto _ : state)
        evaluate();
    state.counters["state"] = static_cast<double>(gState);
    smc::SMCClose(gConn);
    gConn = 0;
}

void holdingOnSingleKey(benchmark::State& state) {
    evaluateOn(state, "single-key", 80);
}
void chargingOnSingleKey(benchmark::State& state) {
    evaluateOn(state, "single-key", 60);
}
void holdingOnFirmwareBand(benchmark::State& state) {
    evaluateOn(state, "firmware-band", 80);
}

} // namespace

BENCHMARK(holdingOnSingleKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(chargingOnSingleKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(holdingOnFirmwareBand)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
