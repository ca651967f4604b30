// Speed of connecting: from the Connect button to the online look, against the unit
// emulator in its own process over loopback. The clock is the recording fake, so the pauses
// the protocol prescribes take no time and are summed apart (pauses_ms): the time measured
// is what the program spends beyond them. The editor's fill from the model, which follows
// the online look inside the same reply, is reported beside it (editor_fill_ms).
// Run with QT_QPA_PLATFORM=offscreen.
#include "FakeClock.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "SimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <numeric>

namespace {

void runUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The status bar's progress bar is hidden at once before the online look is applied (and
// by nothing else on a working connection): the moment it hides is the moment of that look.
class HideWatch : public QObject {
  public:
    explicit HideWatch(const QElapsedTimer& timer) : timer(timer) {}
    qint64 hiddenAtNs = -1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && hiddenAtNs < 0) hiddenAtNs = timer.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

  private:
    const QElapsedTimer& timer;
};

void BM_ConnectToOnlineLook(benchmark::State& state) {
    qputenv("ZENDRIO_SIM", ZENDRIO_SIM_PATH);
    SimProcess sim;
    if (!sim.start()) {
        state.SkipWithError(qPrintable(sim.errorString()));
        return;
    }
    FakeClock clock;
    QTemporaryDir dir;
    UnitOwner unit;
    TFrmain w(unit, nullptr, dir.path());
    w.session.setManualTicks(true);
    w.show();
    w.Fremote->show();
    w.Fremote->findChild<TIPInput*>()->SetAddress(sim.host());
    auto* edport = w.Fremote->findChild<QLineEdit*>(QStringLiteral("edport"));
    QElapsedTimer timer;
    HideWatch watch(timer);
    w.progressBar()->installEventFilter(&watch);

    double pausesMs = 0;
    double fillMs = 0;
    for (auto _ : state) {
        edport->setText(QString::number(sim.port()));
        clock.clear();
        watch.hiddenAtNs = -1;
        timer.start();
        w.Fremote->btnconClick();
        runUntil([&w] { return w.session.isOnline; });
        const qint64 doneNs = timer.nsecsElapsed();
        if (watch.hiddenAtNs < 0) {
            state.SkipWithError("the online look was not seen");
            break;
        }
        state.SetIterationTime(double(watch.hiddenAtNs) / 1e9);
        fillMs += double(doneNs - watch.hiddenAtNs) / 1e6;
        pausesMs += std::accumulate(clock.pauses.begin(), clock.pauses.end(), 0.0,
                                    [](double sum, const FakeClock::Pause& p) { return sum + p.ms; });
        // Off line again for the next round (not measured).
        w.session.GoOffline();
        runUntil([&w] { return !w.session.isConnected(); });
        w.Fremote->show();
    }
    state.counters["pauses_ms"] = benchmark::Counter(pausesMs, benchmark::Counter::kAvgIterations);
    state.counters["editor_fill_ms"] = benchmark::Counter(fillMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConnectToOnlineLook)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
