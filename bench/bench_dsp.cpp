// Speed of the response mathematics: one section's 1024-point curve and the steepest
// crossover design.
#include "Channel.h"
#include "Feq.h"
#include "Mroutine.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FeqResponsePeak(benchmark::State& state) {
    FEQ section;
    double gain = 6.0;
    for (auto _ : state) {
        section.SetFilter(FEQ_PEAK, gain, 1000.0, 1.0, 0, 0);
        benchmark::DoNotOptimize(section.curve().data());
        gain = -gain;
    }
}
BENCHMARK(BM_FeqResponsePeak);

void BM_FeqResponseHighShelf(benchmark::State& state) {
    FEQ section;
    for (auto _ : state) {
        section.SetFilter(FEQ_HIGH_SHELF, -8.0, 4000.0, 1.0, 0, 0);
        benchmark::DoNotOptimize(section.curve().data());
    }
}
BENCHMARK(BM_FeqResponseHighShelf);

// Slope code 19 (Bessel, 8th order, four Bessel second-order sections) and code 20
// (Linkwitz-Riley, 8th order, four sections).
void BM_DesignCrossoverSteepest(benchmark::State& state) {
    Channel channel(7, 255);
    const int code = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DesignCrossover(true, code, 80.0, 0, channel);
        benchmark::DoNotOptimize(channel.Section(0).curve().data());
    }
}
BENCHMARK(BM_DesignCrossoverSteepest)->Arg(19)->Arg(20);

void BM_ChannelSum60(benchmark::State& state) {
    Channel channel(60, 255);
    for (auto _ : state)
        benchmark::DoNotOptimize(channel.Sum().data());
}
BENCHMARK(BM_ChannelSum60);

} // namespace

BENCHMARK_MAIN();
