// The complex response of the unit's processing between an input and an output, from the
// parameters as the unit runs them, on the plot's 1024-point frequency grid.
#pragma once

#include "Feq.h"

class LXover;

class ElectricalPath {
  public:
    static constexpr int kMaxDelay = 65280; // samples of 1/48 ms

    // Input 0/1 (A/B): its eight bands, its gain and its delay.
    static FEQ::ComplexCurve Input(const LXover& model, int input);
    // Output 0..5: its five bands, high-pass, low-pass, gain, polarity and delay.
    static FEQ::ComplexCurve Output(const LXover& model, int output);
    // A signal on input 0/1 through output 0..5: Input times Output. The output's source does
    // not enter: a Sum bus passes each input at unity gain.
    static FEQ::ComplexCurve Path(const LXover& model, int output, int input);
    // Whether output 0..5 carries input 0/1: a source of that input or a Sum bus.
    static bool Feeds(const LXover& model, int output, int input);

    // Multiplies a response by a gain in dB, an inversion and a delay in samples
    // (-360 f d / 48000 degrees at frequency f).
    static void ApplyGainPolarityDelay(FEQ::ComplexCurve& h, double gainDb, bool inverted,
                                       double delaySamples);
    // Multiplies a response by the sections of one equaliser band as the plot computes it.
    static void ApplyBand(FEQ::ComplexCurve& h, int freqIndex, int gainIndex, int qIndex, int type,
                          bool bypassed);
};
