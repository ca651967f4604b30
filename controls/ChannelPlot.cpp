/*
 * Gives every channel plot the same fixed look and draws a channel's response into it. DrawMarker
 * places a section's marker, and SumAndDraw draws the channel's summed curve.
 * DesignCrossoverAndDraw chains the two after DesignCrossover: first the section in the slot is
 * designed, then its marker is placed from the new parameters, then the sum is redrawn, so the
 * curve already includes the new section.
 */
#include "ChannelPlot.h"

#include "Channel.h"
#include "FFTDraw.h"
#include "Feq.h"
#include "Mroutine.h"

namespace {

// A colour given as a 0x00BBGGRR value (255 = red), as the editor passes channel colours.
QColor ColorFromBgr(int bgr) {
    // Example: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

void ConfigureChannelPlot(LFFt& plot) {
    plot.SetGridColor(QColor(0x00, 0x80, 0x00));
    plot.SetAxisColor(QColor(0x00, 0xFF, 0x00));
    plot.SetBackgroundColor(Qt::black);
    plot.SetAxisStyle(TAxisStyle::CenteredBox);
    plot.SetFFTNuimber(TFFTNumber::n2048);
    plot.SetSampleRate(TSampleRate::n48000);
    plot.SetMouseControl(true);
    plot.SetYLabelPrecision(0);
    // Before this call the setters above only mark the pages stale. This call redraws everything,
    // and each setter after it redraws the plot at once.
    plot.SetAutoRedraw(true);
    plot.SetYLabelDigits(0);
    plot.SetXMax(1024);
    plot.SetXMin(278);
    plot.SetYMax(18);
    plot.SetYMin(-18);
    plot.SetXAutoScale(false);
    plot.SetYAutoScale(false);
    plot.SetXAxisFormat(TAxisFormat::Linear);
    plot.SetYAxisFormat(TAxisFormat::Linear);
    plot.SetFwaveType(0);
    plot.SetLabelColor(QColor(0xFF, 0xFF, 0x00));
    plot.SetShowYTitle(false);
    plot.SetShowXTitle(true);
    plot.SetPlotTitle(QStringLiteral("   "));
    plot.SetXTitle(QStringLiteral("     "));
}

void DrawMarker(const FEQ& section, LFFt& plot, const QColor& fill, const QColor& outline,
                const QColor& text, int slot, int shape) {
    plot.DrawBlock(section.params().gain, FEQ::PlotX(section.params().freq), fill, outline, text,
                   slot, shape);
}

void SumAndDraw(Channel& channel, LFFt& plot) {
    const FEQ::Curve& sum = channel.Sum();
    // The sum always goes in as plot id 0, so each call replaces the previous curve instead of
    // adding one. Its x values are the indices 0..Points-1.
    plot.FFTDraw(sum.data(), FEQ::Points, 0, ColorFromBgr(channel.Colour()), Line);
}

bool DesignCrossoverAndDraw(bool highPass, int slopeCode, double fc, int slot, Channel& channel,
                            LFFt& plot, const QColor& fill, const QColor& outline,
                            const QColor& text, int shape) {
    // On failure nothing is drawn, and the previous marker and sum stay on the plot.
    if (!DesignCrossover(highPass, slopeCode, fc, slot, channel)) return false;
    DrawMarker(channel.Section(slot), plot, fill, outline, text, slot, shape);
    SumAndDraw(channel, plot);
    return true;
}
