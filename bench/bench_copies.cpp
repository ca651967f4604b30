// Speed of the overview's copy of a full model into the real editor (every page built, the
// eight 1 ms pauses before the input bands included), as at the end of a connect or recall.
// Run with QT_QPA_PLATFORM=offscreen.
#include "FQZm418.h"
#include "FXoverM418.h"
#include "Lcmd.h"
#include "Lxover.h"
#include "UnitLink.h"
#include "WidgetBench.h"

#include <benchmark/benchmark.h>

namespace {

// A model in which every field differs from the factory template it alternates with, so
// every step of the copy moves its controls.
LXover fullModel(int seed) {
    LXover m;
    m.LoadFactoryPreset(seed % 10);
    m.presetNumber = 10 + seed;
    m.SetPresetName(QStringLiteral("Bench %1").arg(seed));
    for (int ch = 0; ch < 8; ++ch)
        m.SetGain(ch, 20 + 9 * ch + seed);
    for (int s = 0; s < 2; ++s)
        m.SetDelayUnit(s, (s + seed) % 3);
    for (int i = 0; i < 2; ++i) {
        m.SetDelay(0, i, 480 * (i + 1) + seed);
        for (int b = 0; b < 8; ++b)
            m.SetPeq(0, i, b,
                     PeqBand{20 + 30 * b + seed, 10 + 4 * b, 20 + 5 * b, uint8_t(b % 3), 0});
    }
    for (int o = 0; o < 6; ++o) {
        m.SetMixSource(o, (o + seed) % 4);
        m.SetMute(o, (o + seed) % 2);
        m.SetPolarity(o, (o + seed + 1) % 2);
        m.SetDelay(1, o, 96 * (o + 1) + seed);
        m.SetLimiter(
            o, LimiterParams{uint8_t(10 + o + seed), uint8_t(20 + o), 300 + o, uint8_t(150 + o)});
        m.SetXover(o, XoverParams{40 + 5 * o + seed, 260 - 5 * o, uint8_t(3 + o), uint8_t(10 + o)});
        for (int b = 0; b < 5; ++b)
            m.SetPeq(1, o, b,
                     PeqBand{60 + 40 * b + seed, 30 - 2 * b, 30 + 3 * b, uint8_t(b % 3), 0});
    }
    m.presetFlags[seed] = 1;
    return m;
}

void BM_ApplyToEditor(benchmark::State& state) {
    SilentLink link;
    LXover model;
    TQZM418Device overview;
    overview.setModel(&model);
    TfmXover418Form editor;
    editor.setLink(&link);
    editor.setModel(&model);
    editor.setManualTicks(true);
    overview.setEditor(&editor);
    editor.show();
    const LXover models[2] = {fullModel(1), fullModel(2)};
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        overview.model() = models[turn];
        turn ^= 1;
        state.ResumeTiming();
        overview.ApplyToEditor();
    }
}
BENCHMARK(BM_ApplyToEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
