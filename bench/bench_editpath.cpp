// The drag move's own cost in the edit path: one band change of a marker drag (check, store,
// the band's command built, handed to the link, the views told), without the widgets and the
// plots around it, over a link that takes every frame at once.
#include "Lxover.h"
#include "UnitEdits.h"
#include "UnitLink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// A unit on line that takes every frame and pause at once.
class TakingLink final : public UnitLink {
  public:
    int unit() const override { return 1; }
    bool transferActive() const override { return false; }
    bool SendCommand(const LCmd&) override { return ++frames > 0; }
    bool SendCommandLocked(const LCmd&, int) override { return ++frames > 0; }
    bool SendCommandPaced(const LCmd&, bool, int) override { return ++frames > 0; }
    void SuspendPolling() override {}
    void ResumePolling() override {}
    void DisableReception() override {}
    void EnableReception() override {}
    void WaitMs(int) override {}
    long frames = 0;
};

void BM_DragMoveEditPath(benchmark::State& state) {
    LXover model;
    model.LoadFactoryPreset(3);
    TakingLink link;
    UnitEdits edits(&model, &link);
    PeqBand band = model.GetPeq(1, 2, 1);
    int step = 0;
    for (auto _ : state) {
        // The marker moves across and up, one step each time, as a drag does.
        band.freqIndex = 100 + step % 100;
        band.gainIndex = 10 + step % 28;
        ++step;
        benchmark::DoNotOptimize(
            edits.setBand(4, 1, band, UnitEdits::PageRoute(SettingKind::BandGain), true));
    }
    state.counters["frames"] = double(link.frames);
}

} // namespace

BENCHMARK(BM_DragMoveEditPath)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
