// The equaliser fit's figures: one output fitted against a full-resolution measurement (65,000
// lines read, put on the grid and fitted), and every channel of a six-way unit fitted in turn,
// six outputs and both inputs.
#include "EqFit.h"
#include "Lxover.h"
#include "MeasurementFile.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

double bump(double f, double f0, double height, double width) {
    const double x = std::log2(f / f0) / width;
    return height / (1.0 + x * x);
}

// A REW text export of 65,000 points 0.366 Hz apart with level and phase, about 1.5 MB: a
// driver with a resonance, a dip, room modes and a slow ripple, shifted per way.
QByteArray rewExport(int way) {
    QByteArray file(
        "* Measurement data measured by REW V5.20.13\n* Freq(Hz), SPL(dB), Phase(degrees)\n");
    const double step = 48000.0 / 131072.0;
    const double shift = std::pow(2.0, way * 0.37);
    for (int k = 1; k <= 65000; ++k) {
        const double f = k * step;
        const double db = 85.0 + bump(f, 55.0 * shift, 8.0, 0.1) +
                          bump(f, 140.0 * shift, 5.0, 0.2) - bump(f, 700.0 * shift, 4.0, 0.3) +
                          bump(f, 3000.0 * shift, 3.0, 0.4) - bump(f, 9000.0, 5.0, 0.6) +
                          0.8 * std::sin(3.0 * std::log2(f));
        file += QByteArray::number(f, 'f', 6) + ", " + QByteArray::number(db, 'f', 3) + ", " +
                QByteArray::number(std::fmod(-0.02 * f, 360.0) + 180.0, 'f', 4) + '\n';
    }
    return file;
}

// Factory preset "6Way" on Link/Riley crossovers: six ways from 20 Hz up, each fed by both
// inputs (Sum1), every band flat.
LXover sixWays() {
    LXover m;
    m.LoadFactoryPreset(9);
    m.mixSource.fill(2);      // Sum1: both inputs reach every way
    for (auto& x : m.xover) { // Link/Riley -24 dB/oct, so the ways sum flat
        x.hpSlope = x.hpSlope ? 10 : 0;
        x.lpSlope = x.lpSlope ? 10 : 0;
    }
    return m;
}

using Grids = std::array<const MeasuredOnGrid*, LXover::kOutputs>;

} // namespace

static void BM_FitOneOutput(benchmark::State& state) {
    const QByteArray file = rewExport(2);
    const LXover m = sixWays();
    for (auto _ : state) {
        const MeasurementFile::Read r = MeasurementFile::Parse(file);
        const MeasuredOnGrid grid = MeasuredResponse::OnGrid(r.measurement);
        Grids grids{};
        grids[3] = &grid;
        const FitResult fit = EqFit::Fit(m, 5, grids, FitOptions{});
        benchmark::DoNotOptimize(fit.after.rmsDb);
        state.counters["rms_before_db"] = fit.before.rmsDb;
        state.counters["rms_after_db"] = fit.after.rmsDb;
    }
}
BENCHMARK(BM_FitOneOutput)->Unit(benchmark::kMillisecond);

static void BM_FitSixOutputsAndTwoInputs(benchmark::State& state) {
    std::array<MeasuredOnGrid, LXover::kOutputs> grids{};
    Grids pointers{};
    for (int o = 0; o < LXover::kOutputs; ++o) {
        grids[std::size_t(o)] =
            MeasuredResponse::OnGrid(MeasurementFile::Parse(rewExport(o)).measurement);
        pointers[std::size_t(o)] = &grids[std::size_t(o)];
    }
    for (auto _ : state) {
        LXover m = sixWays();
        double worst = 0;
        for (int channel = LXover::kChannels - 1; channel >= 0; --channel) {
            const FitResult fit = EqFit::Fit(m, channel, pointers, FitOptions{});
            EqFit::Apply(fit, m);
            worst = std::max(worst, fit.after.rmsDb);
        }
        state.counters["worst_rms_after_db"] = worst;
    }
}
BENCHMARK(BM_FitSixOutputsAndTwoInputs)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
