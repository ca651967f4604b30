// What the meters cost while the editor shows its "Limiters" page, through the real program
// objects (the main window with its device session, the unit's owner with its reply handling,
// the editor window), on line with the unit emulator in its own process. Except for the last
// benchmark the clock is the recording fake, so the pauses the protocol prescribes take no
// time, and the poll and meter timers are held: only what a benchmark drives runs. Waiting
// for the emulator sleeps in the event dispatcher, so no CPU time is spent spinning.
//
// BM_MeterReply: one meter reply (code 0x17) from its received bytes, as the socket's read
// handler hands them to the frame assembly, to the LED bars updated and painted. The replies
// run through the emulator's rising and falling levels, so each one changes some bars.
// BM_PollReply: the same for the unit's answer to a poll (code 0x01).
// Both report per reply the CPU time of the whole process, every thread of it (process_cpu_us),
// the widgets painted (paints) and the pixels they covered (painted_px); the CPU column is the
// window thread's alone.
//
// BM_MetersTenMinutes: ten minutes of meters at ten requests a second (6000 requests, each
// answered by the emulator over loopback, with a poll each second), as fast as the emulator
// answers. It reports the resident size on line with the editor open (rss_open_mb), after the
// first minute (rss_1min_mb) and at the end (rss_end_mb), and the process's CPU time per
// request and reply (process_cpu_us, the emulator not included).
//
// BM_LimitersPageOneMinute: the page left open for a minute with the program's own clock and
// timers, as an installer leaves it; the share of one core the program used.
//
// Run with QT_QPA_PLATFORM=offscreen (the default here):
//   build-rel/bench/bench_meters --benchmark_filter='MeterReply|PollReply'
//   build-rel/bench/bench_meters --benchmark_filter='TenMinutes|OneMinute'
#include "FakeClock.h"
#include "FXoverM418.h"
#include "FconRemote.h"
#include "Frmain.h"
#include "Ipinput.h"
#include "LimitersEditor.h"
#include "Lcmd.h"
#include "SimProcess.h"
#include "UnitOwner.h"
#include "WidgetBench.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the window's events until done or timeoutMs: the thread sleeps while no event is due
// (a loop of processEvents would spin and count its own CPU time into the figures).
bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(timeoutMs);
    QAbstractEventDispatcher* events = QCoreApplication::eventDispatcher();
    while (!done()) {
        if (!guard.isActive()) return false;
        events->processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// CPU time of the whole process (every thread of it) in seconds.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The resident size of this process in MB.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// Counts the paint events the widgets get and the pixels they cover.
class PaintCount : public QObject {
  public:
    double paints = 0;
    double pixels = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            paints += 1;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += double(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
};

// The unit's reply frame with this code and payload (from unit 1 to the PC, address 0).
Bytes replyFrame(uint8_t code, Bytes payload) {
    LCmd reply;
    reply.deviceId = 0;
    reply.code = code;
    reply.payload = std::move(payload);
    Bytes frame = reply.ToFrame();
    frame[2] = 1;
    frame.back() ^= 1; // the check byte follows the source address
    return frame;
}

// The program on line with the emulator, the editor on show at its "Limiters" page. With the
// recording clock the poll and meter timers are held; with the program's own clock they run.
struct OnLineEditor {
    explicit OnLineEditor(bool recordingClock = true)
        : clock(recordingClock ? std::make_unique<FakeClock>() : nullptr) {}

    std::unique_ptr<FakeClock> clock;
    SimProcess sim;
    QTemporaryDir dir;
    UnitOwner unit;
    std::unique_ptr<TFrmain> w;
    TfmXover418Form* editor = nullptr;
    QString error;

    bool start() {
        qputenv("ZENDRIO_SIM", ZENDRIO_SIM_PATH);
        if (!sim.start()) {
            error = sim.errorString();
            return false;
        }
        w = std::make_unique<TFrmain>(unit, nullptr, dir.path());
        w->session.setManualTicks(clock != nullptr);
        w->show();
        w->Fremote->show();
        w->Fremote->findChild<TIPInput*>()->SetAddress(sim.host());
        w->Fremote->findChild<QLineEdit*>(QStringLiteral("edport"))->setText(QString::number(sim.port()));
        w->Fremote->btnconClick();
        if (!runUntil([this] { return w->session.isOnline; })) {
            error = QStringLiteral("the program did not come on line with the emulator");
            return false;
        }
        editor = w->fmXover418Form;
        editor->setManualTicks(clock != nullptr);
        editor->show();
        editor->selectPage(TfmXover418Form::LimitersPage);
        QCoreApplication::processEvents();
        return true;
    }

    // Hands received bytes on as the socket's read handler does.
    void receive(const Bytes& bytes) {
        if (w->session.rxEnabled) w->session.assembler.AssembleBytes(bytes.data(), bytes.size());
    }
};

// Lets the window paint what the reply marked for painting.
void paintPending() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void replyBenchmark(benchmark::State& state, const std::vector<Bytes>& frames) {
    OnLineEditor p;
    if (!p.start()) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    PaintCount count;
    qApp->installEventFilter(&count);
    size_t next = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        p.receive(frames[next]);
        next = (next + 1) % frames.size();
        paintPending();
    }
    const double processCpu = processCpuSeconds() - cpuBefore;
    qApp->removeEventFilter(&count);
    state.counters["process_cpu_us"] =
        benchmark::Counter(processCpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(count.paints, benchmark::Counter::kAvgIterations);
    state.counters["painted_px"] = benchmark::Counter(count.pixels, benchmark::Counter::kAvgIterations);
    p.w->session.GoOffline();
}

// A run of meter replies as the emulator sends them: input levels that rise and fall over
// 0..15, output levels over 0..7 with the limit lamp from level 5.
std::vector<Bytes> meterFrames() {
    auto triangle = [](int phase, int top) {
        const int p = phase % (2 * top);
        return p <= top ? p : 2 * top - p;
    };
    std::vector<Bytes> frames;
    for (int phase = 0; phase < 60; ++phase) {
        Bytes m(7);
        m[0] = uint8_t(triangle(phase, 15) << 4 | triangle(phase + 7, 15));
        for (int k = 1; k <= 6; ++k) {
            const int level = triangle(phase / 2 + 2 * k, 7);
            m[size_t(k)] = uint8_t(level | (level >= 5 ? 0x80 : 0));
        }
        frames.push_back(replyFrame(McsCode::Meters, m));
    }
    return frames;
}

void BM_MeterReply(benchmark::State& state) {
    replyBenchmark(state, meterFrames());
}
BENCHMARK(BM_MeterReply)->Unit(benchmark::kMicrosecond);

void BM_PollReply(benchmark::State& state) {
    replyBenchmark(state, {replyFrame(McsCode::SignOfLife, {})});
}
BENCHMARK(BM_PollReply)->Unit(benchmark::kMicrosecond);

void BM_MetersTenMinutes(benchmark::State& state) {
    constexpr int kRequests = 6000;   // ten minutes at ten a second
    constexpr int kPollEvery = 10;    // one poll a second
    constexpr int kFirstMinute = 600;
    OnLineEditor p;
    if (!p.start()) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    int replies = 0;
    QObject::connect(&p.unit, &UnitOwner::metersReceived, [&replies] { ++replies; });
    double openMb = 0, minuteMb = 0, endMb = 0, processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openMb = residentMb();
        state.ResumeTiming();
        const double cpuBefore = processCpuSeconds();
        for (int i = 0; i < kRequests; ++i) {
            const int before = replies;
            p.editor->soundTimerTimer();
            if (i % kPollEvery == 0) p.w->session.TimerPollingTimer();
            if (!runUntil([&] { return replies > before; }, 5000)) {
                state.SkipWithError("the emulator stopped answering the meter requests");
                return;
            }
            p.clock->clear(); // the recording clock's own list is not the program's memory
            if (i + 1 == kFirstMinute) minuteMb = residentMb();
        }
        processCpu += processCpuSeconds() - cpuBefore;
        endMb = residentMb();
    }
    state.counters["rss_open_mb"] = openMb;
    state.counters["rss_1min_mb"] = minuteMb;
    state.counters["rss_end_mb"] = endMb;
    state.counters["process_cpu_us"] = benchmark::Counter(
        processCpu * 1e6 / kRequests, benchmark::Counter::kAvgIterations);
    p.w->session.GoOffline();
}
BENCHMARK(BM_MetersTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The installer's own measure: the editor left on the "Limiters" page for a minute with the
// program's own clock and timers (ten meter requests a second, the poll each second), every
// request answered by the emulator. Reports the share of one core the program used (cpu_pct,
// every thread of it; the emulator not included), the meter replies shown per second and the
// resident size at the end.
void BM_LimitersPageOneMinute(benchmark::State& state) {
    constexpr int kRunMs = 60000;
    OnLineEditor p(false);
    if (!p.start()) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    int replies = 0;
    QObject::connect(&p.unit, &UnitOwner::metersReceived, [&replies] { ++replies; });
    double cpuPct = 0, perSecond = 0;
    for (auto _ : state) {
        replies = 0;
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runUntil([] { return false; }, kRunMs);
        const double seconds = double(wall.elapsed()) / 1000.0;
        cpuPct = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
        perSecond = replies / seconds;
    }
    state.counters["cpu_pct"] = cpuPct;
    state.counters["replies_per_s"] = perSecond;
    state.counters["rss_mb"] = residentMb();
    p.w->session.GoOffline();
}
BENCHMARK(BM_LimitersPageOneMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
