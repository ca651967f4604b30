// The measured-response figures: recomputing six predictions and both inputs' sums after one
// change of the processing (the editor does this on every band step, drag and delay change),
// and reading a full-resolution Room EQ Wizard export.
#include "Lxover.h"
#include "MeasurementFile.h"
#include "ResponseSet.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A REW text export of 65,000 points 0.366 Hz apart with level and phase, about 1.5 MB.
QByteArray rewExport() {
    QByteArray file(
        "* Measurement data measured by REW V5.20.13\n* Freq(Hz), SPL(dB), Phase(degrees)\n");
    const double step = 48000.0 / 131072.0;
    for (int k = 1; k <= 65000; ++k) {
        const double f = k * step;
        file += QByteArray::number(f, 'f', 6) + ", " +
                QByteArray::number(80.0 + 5.0 * std::sin(f / 300.0), 'f', 3) + ", " +
                QByteArray::number(std::fmod(-0.02 * f, 360.0) + 180.0, 'f', 4) + '\n';
    }
    return file;
}

// A six-way preset with shaped bands on every channel.
LXover sixWays() {
    LXover m;
    m.LoadFactoryPreset(9);
    for (auto& in : m.inPeq)
        for (auto& b : in)
            b.gainIndex = 30;
    for (auto& out : m.outPeq)
        for (auto& b : out)
            b.gainIndex = 18;
    return m;
}

} // namespace

static void BM_SixPredictionsAndSumsAfterOneChange(benchmark::State& state) {
    const MeasurementFile::Read r = MeasurementFile::Parse(rewExport());
    LXover m = sixWays();
    ResponseSet set;
    for (int o = 0; o < 6; ++o)
        set.SetMeasurement(o, r.measurement);
    int step = 0;
    for (auto _ : state) {
        m.outPeq[2][1].gainIndex = 10 + (step++ % 20); // one band step
        set.Recompute(m);
        benchmark::DoNotOptimize(set.Sum(0).db.data());
    }
}
BENCHMARK(BM_SixPredictionsAndSumsAfterOneChange)->Unit(benchmark::kMillisecond);

static void BM_ReadRewExport(benchmark::State& state) {
    const QByteArray file = rewExport();
    for (auto _ : state) {
        const MeasurementFile::Read r = MeasurementFile::Parse(file);
        benchmark::DoNotOptimize(r.measurement.freq.data());
    }
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_ReadRewExport)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
