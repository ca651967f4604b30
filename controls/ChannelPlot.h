#pragma once

#include <QColor>

class Channel;
class FEQ;
class LFFt;

// Drawing of the widget-free response objects into a response plot.

// The look of every channel plot: black background, green grid, lime axis, yellow labels,
// x from bin 278 (about 15.5 Hz) to 1024 (24 kHz), y from -18 to +18 dB.
void ConfigureChannelPlot(LFFt& plot);

// The section's marker at (freq, gain): DrawBlock with y = gain and x = the plot position of
// freq.
void DrawMarker(const FEQ& section, LFFt& plot, const QColor& fill, const QColor& outline,
                const QColor& text, int slot, int shape);

// Sums the channel's sections and draws the sum as plot 0 in the channel's colour.
void SumAndDraw(Channel& channel, LFFt& plot);

// DesignCrossover, then the section's marker and the channel's sum. False (nothing drawn)
// when the crossover could not be built.
bool DesignCrossoverAndDraw(bool highPass, int slopeCode, double fc, int slot, Channel& channel,
                            LFFt& plot, const QColor& fill, const QColor& outline,
                            const QColor& text, int shape);
