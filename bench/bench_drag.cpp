// How long the editor's window stops answering while an output's gain slider is dragged at
// 60 moves a second, against the unit emulator in its own process over loopback, with the
// program's real clock: every pause the unit needs runs as it does for the installer. A
// 1 ms timer on the window's thread notes when it runs; the longest gap between two of its
// runs is the longest time the window did not answer (the iteration's time). Also reported:
// the share of the drag spent in gaps longer than 16 ms (stalled_pct) and the gain frames
// that went out per drag (gain_frames). A round ends when the last move's change is on the wire.
// Run with QT_QPA_PLATFORM=offscreen.
#include "ColorTrackBar.h"
#include "FXoverM418.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "SimProcess.h"
#include "UnitOwner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kMoves = 60;        // one second of dragging
constexpr int kMoveEveryMs = 16;  // 60 Hz
constexpr double kStallMs = 16.0; // a gap longer than one frame of the screen

bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void BM_GainDragWindowStall(benchmark::State& state) {
    qputenv("ZENDRIO_SIM", ZENDRIO_SIM_PATH);
    SimProcess sim;
    if (!sim.start()) {
        state.SkipWithError(qPrintable(sim.errorString()));
        return;
    }
    QTemporaryDir dir;
    UnitOwner unit;
    TFrmain w(unit, nullptr, dir.path());
    w.show();
    w.Fremote->show();
    w.Fremote->findChild<TIPInput*>()->SetAddress(sim.host());
    w.Fremote->findChild<QLineEdit*>(QStringLiteral("edport"))->setText(QString::number(sim.port()));
    w.Fremote->btnconClick();
    if (!runUntil([&w] { return w.session.isOnline; })) {
        state.SkipWithError("the program did not come on line with the emulator");
        return;
    }
    TfmXover418Form* editor = w.fmXover418Form;
    editor->show();
    editor->selectPage(TfmXover418Form::GainsPage);
    auto* bar = editor->findChild<TColorTrackBar*>(QStringLiteral("Ltrb3"));
    if (bar == nullptr) {
        state.SkipWithError("no gain slider Ltrb3");
        return;
    }
    QCoreApplication::processEvents();

    double worstMs = 0, stalledPct = 0, sentFrames = 0;
    // Gain frames (code 0x0B) handed to the socket: the drag did reach the wire.
    QObject::connect(&w.session.msock, &QTcpSocket::bytesWritten, [&](qint64) {
        if (w.session.txLength > 5 && w.session.txBuffer[5] == 0x0B) sentFrames += 1;
    });
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 lastBeatNs = 0, longestNs = 0, stalledNs = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 gap = now - lastBeatNs;
            longestNs = std::max(longestNs, gap);
            if (gap > qint64(kStallMs * 1e6)) stalledNs += gap;
            lastBeatNs = now;
        });
        int moves = 0;
        QTimer drag;
        drag.setTimerType(Qt::PreciseTimer);
        drag.setInterval(kMoveEveryMs);
        const int base = (round++ % 2) * 20 + 30; // each round moves to other values
        QObject::connect(&drag, &QTimer::timeout, [&] {
            if (moves == 0) bar->setSliderDown(true);
            bar->setValue(base + moves % 40);
            if (++moves == kMoves) {
                bar->setSliderDown(false);
                drag.stop();
            }
        });
        beat.start();
        drag.start();
        runUntil([&] { return moves == kMoves && !w.session.sending(); });
        const double dragMs = double(clock.nsecsElapsed()) / 1e6;
        beat.stop();
        state.SetIterationTime(double(longestNs) / 1e9);
        worstMs = std::max(worstMs, double(longestNs) / 1e6);
        stalledPct += 100.0 * double(stalledNs) / 1e6 / dragMs;
    }
    state.counters["worst_stall_ms"] = worstMs;
    state.counters["gain_frames"] = benchmark::Counter(sentFrames, benchmark::Counter::kAvgIterations);
    state.counters["stalled_pct"] = benchmark::Counter(stalledPct, benchmark::Counter::kAvgIterations);
    w.session.GoOffline();
}
BENCHMARK(BM_GainDragWindowStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
