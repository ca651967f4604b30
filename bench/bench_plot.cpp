// Speed of the response plot: a full repaint of the global page's plot and one marker-drag
// step. Run with QT_QPA_PLATFORM=offscreen.
#include "Channel.h"
#include "ChannelPlot.h"
#include "FFTDraw.h"
#include "Feq.h"
#include "Mroutine.h"
#include "WidgetBench.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

const std::array<QColor, 8> globalColours = {QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xE1),
                                             QColor(0xFF, 0x00, 0xFF), QColor(0xA6, 0xCA, 0xF0),
                                             QColor(0x00, 0xFF, 0xFF), QColor(0xC0, 0xDC, 0xC0),
                                             QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0x00)};

// Eight channels with bands and crossovers, as the editor holds them.
std::vector<std::unique_ptr<Channel>> makeChannels() {
    std::vector<std::unique_ptr<Channel>> chans;
    for (int c = 0; c < 8; ++c) {
        auto ch = std::make_unique<Channel>(c < 2 ? 8 : 7, 255);
        const int first = c < 2 ? 0 : 1;
        for (int b = 0; b < 5; ++b)
            ch->Section(first + b).SetFilter(FEQ_PEAK, (b % 2 ? -4.0 : 5.0) + c * 0.3,
                                             60.0 * (b + 1) * (b + 1) * (c + 1), 2.0, 0, 0);
        if (c >= 2) {
            DesignCrossover(true, 10, 40.0 * c, 0, *ch);
            DesignCrossover(false, 20, 2000.0 * c, 6, *ch);
        }
        ch->Sum();
        chans.push_back(std::move(ch));
    }
    return chans;
}

void fillGlobal(LFFt& plot, std::vector<std::unique_ptr<Channel>>& chans) {
    for (int c = 0; c < 8; ++c)
        plot.FFTDraw(chans[static_cast<std::size_t>(c)]->Summed().data(), FEQ::Points, c,
                     globalColours[static_cast<std::size_t>(c)], Line);
    for (int m = 0; m < LFFt::MarkerSlots; ++m)
        plot.DrawBlock(-12.0 + 1.5 * m, 300 + 45.0 * m, Qt::red, Qt::black, Qt::white, m, m % 5);
}

// Redraw every page and compose the control (pages and markers) into an image.
void BM_FullRepaint759x388(benchmark::State& state) {
    LFFt plot;
    plot.resize(759, 388);
    ConfigureChannelPlot(plot);
    auto chans = makeChannels();
    fillGlobal(plot, chans);
    QImage screen(plot.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        plot.Redraw();
        plot.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_FullRepaint759x388)->Unit(benchmark::kMillisecond);

// One mouse move while dragging a band: the section is recomputed, its marker moved, its
// channel summed and redrawn, and the channel's curve on the global plot replaced and redrawn;
// both controls are then composed for the screen.
void BM_MarkerDragStep(benchmark::State& state) {
    LFFt channelPlot, globalPlot;
    channelPlot.resize(759, 388);
    globalPlot.resize(759, 388);
    ConfigureChannelPlot(channelPlot);
    ConfigureChannelPlot(globalPlot);
    auto chans = makeChannels();
    fillGlobal(globalPlot, chans);
    Channel& ch = *chans[3];
    for (int s = 1; s <= 5; ++s)
        DrawMarker(ch.Section(s), channelPlot, Qt::red, Qt::black, Qt::white, s, 0);
    SumAndDraw(ch, channelPlot);
    QImage screen(channelPlot.size(), QImage::Format_RGB32);
    double freq = 200.0;
    for (auto _ : state) {
        freq = freq > 10000.0 ? 200.0 : freq * 1.05;
        FEQ& band = ch.Section(2);
        band.SetFilter(FEQ_PEAK, 6.0, freq, 2.0, 0, 0);
        DrawMarker(band, channelPlot, Qt::yellow, Qt::black, Qt::white, 2, 0);
        SumAndDraw(ch, channelPlot);
        globalPlot.FFTDraw(ch.Summed().data(), FEQ::Points, 3, globalColours[3], Line);
        channelPlot.render(&screen);
        globalPlot.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_MarkerDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
