// Speed of the editor's marker drag: one mouse move over a grabbed band marker through the
// real handler of a channel page (the band's section, the channel's sum and plot, the
// equaliser control, the model and the command, and the channel's curve on the Global page),
// then both plots composed for the screen. The unit link does nothing, so the send's pause
// is not part of the figure. The second figure is the same drag with every limit of the
// loudspeakers' protection set on Output 2 (wide enough that no move is refused), so each
// step also asks the protection's check. Run with QT_QPA_PLATFORM=offscreen.
#include "ChannelEditor.h"
#include "FFTDraw.h"
#include "FXoverM418.h"
#include "Feq.h"
#include "Lcmd.h"
#include "Lxover.h"
#include "OutputProtection.h"
#include "PEQControl.h"
#include "UnitLink.h"
#include "WidgetBench.h"

#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QPoint pixelOf(const LFFt& plot, double u, double dB) {
    const QRect r = plot.PlotRect();
    return {r.left() + int((u - plot.XMin()) / (plot.XMax() - plot.XMin()) * plot.GetPlotWidth()),
            r.top() + int((plot.YMax() - dB) / (plot.YMax() - plot.YMin()) * plot.GetPlotHeight()) +
                1};
}

// Output 2's page, its five bands set, band 3's marker grabbed; every step moves the pointer
// to the next of a row of positions.
void markerDrag(benchmark::State& state, const OutputProtection* protection) {
    SilentLink link;
    LXover model;
    TfmXover418Form editor;
    editor.setLink(&link);
    editor.setModel(&model);
    editor.edits().setProtection(protection);
    editor.setManualTicks(true);
    editor.show();
    editor.selectPage(TfmXover418Form::channelPage(3));
    QCoreApplication::processEvents();
    LMyPeq* peq = editor.control<LMyPeq>(QStringLiteral("LMyPeq"), 4);
    for (int k = 0; k < 5; ++k) {
        peq->SetGainFreq(k, 100.0 * (k + 1) * (k + 1), k % 2 ? -4.0 : 5.0);
        peq->SetQValue(k, 2.0);
    }
    LFFt* plot = editor.control<LFFt>(QStringLiteral("LFFt"), 4);
    LFFt* global = editor.control<LFFt>(QStringLiteral("LFFt"), 9);
    plot->repaint();
    ChannelEditor& page = *editor.channels[3];
    const double gain = page.curves().Section(3).params().gain;
    sendMouse(plot, QEvent::MouseButtonPress, pixelOf(*plot, plot->GetBlockPos(3).x(), gain),
              Qt::LeftButton, Qt::LeftButton);
    if (editor.grabbedBand != 3) {
        state.SkipWithError("the marker was not grabbed");
        return;
    }
    QImage screen(plot->size().expandedTo(global->size()), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 40;
        const QPoint to = pixelOf(*plot, 450.0 + 10.0 * step, -10.0 + step * 0.5);
        sendMouse(plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        plot->render(&screen);
        global->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    sendMouse(plot, QEvent::MouseButtonRelease, QPoint(), Qt::LeftButton, Qt::NoButton);
}

void BM_EditorMarkerDragStep(benchmark::State& state) {
    markerDrag(state, nullptr);
}
BENCHMARK(BM_EditorMarkerDragStep)->Unit(benchmark::kMillisecond);

void BM_EditorMarkerDragStepProtected(benchmark::State& state) {
    OutputProtection protection;
    OutputLimits& out2 = protection.outputs[1];
    out2.highpassMinHz = 20;
    out2.lowpassMaxHz = 20000;
    out2.gainMaxDb = 12;
    out2.boostMaxDb = 12;
    out2.thresholdMaxDb = 0;
    markerDrag(state, &protection);
}
BENCHMARK(BM_EditorMarkerDragStepProtected)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
