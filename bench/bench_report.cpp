// Parsing a full status report, and applying it to the window with every
// change raising its handler; checking a whole preset file.
#include "bench_common.h"
#include "bench_panel.h"
#include "link/report_apply.h"
#include "presets/preset_reader.h"
#include "protocol/status_report.h"
#include "sim/device_state.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

std::string fullReport() {
    veskar::sim::DeviceState state;
    state.crosspoints.fill(true);
    for (int g = 0; g < veskar::GainCount; ++g)
        state.gains[static_cast<std::size_t>(g)] = g % veskar::GainEntryCount;
    return state.statusReport();
}

void BM_ParseFullReport(benchmark::State& state) {
    const std::string report = fullReport();
    for (auto _ : state)
        benchmark::DoNotOptimize(veskar::ParseStatusReport(report));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * report.size()));
}
BENCHMARK(BM_ParseFullReport)->Unit(benchmark::kMicrosecond);

// The check the load runs on a whole preset file before it sends anything.
void BM_CheckPresetFile(benchmark::State& state) {
    veskar::PresetSetting setting;
    setting.crosspoints.fill(1);
    setting.gains.fill(veskar::NeutralGainEntry);
    const QByteArray bytes = veskar::encodePreset(setting);
    for (auto _ : state)
        benchmark::DoNotOptimize(veskar::readPreset(bytes));
}
BENCHMARK(BM_CheckPresetFile)->Unit(benchmark::kMicrosecond);

veskar::bench::BenchPanel* fixture = nullptr;

void BM_ParseAndApplyFullReport(benchmark::State& state) {
    const std::string report = fullReport();
    for (auto _ : state) {
        // Alternate with an empty grid so every apply really changes every box.
        veskar::applyStatusReport(fixture->window->page(), veskar::ParseStatusReport(report));
        state.PauseTiming();
        veskar::applyStatusReport(fixture->window->page(), {});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseAndApplyFullReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[]) {
    const auto app = veskar::bench::offscreenApplication(argc, argv);
    veskar::bench::BenchPanel panel;
    // Connected and past the first report: the handlers see a live link.
    if (!panel.connectAndLoad())
        return 1;
    fixture = &panel;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
