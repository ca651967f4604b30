/*
 * Builds the complex response, on the FEQ grid, of one path through the unit described by an
 * LXover model. Input starts from unity and applies that input's PEQ bands, its channel gain and
 * its input delay. Output applies the output's PEQ bands, then its high-pass and low-pass
 * crossover sections, then gain, polarity and output delay. Path multiplies the two chains point
 * by point, and Feeds tells whether an output's mix source takes a given input.
 */
#include "ElectricalPath.h"

#include "Lxover.h"
#include "Mroutine.h"
#include "PeqSteps.h"
#include "UnitWords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A stored step taken at the nearest end of its range.
template <typename T> std::size_t at(T value, int high) {
    // Converts to long before clamping, so negative values and values past high both land on a
    // valid index: value 25 with high 20 gives 20, value -3 gives 0.
    return std::size_t(std::clamp<long>(long(value), 0L, long(high)));
}

double channelGainDb(int step) {
    return UnitWords::ChannelGainDb(step);
}

void applyParams(FEQ::ComplexCurve& h, const FEQParams& p) {
    Biquad c;
    // A section without a formula is drawn flat; it is flat here too.
    if (FEQ::Coefficients(p, c)) FEQ::MultiplyResponse(c, h);
}

void applyCrossover(FEQ::ComplexCurve& h, bool highPass, int slope, int freqIndex) {
    std::array<FEQParams, 5> parts;
    const int n =
        CrossoverSectionParams(highPass, int(at(slope, 20)), StepFrequency(freqIndex), parts);
    for (int k = 0; k < n; ++k)
        applyParams(h, parts[std::size_t(k)]);
}

FEQ::ComplexCurve unity() {
    FEQ::ComplexCurve h;
    h.fill(1.0);
    return h;
}

} // namespace

void ElectricalPath::ApplyGainPolarityDelay(FEQ::ComplexCurve& h, double gainDb, bool inverted,
                                            double delaySamples) {
    // Turns dB into a linear factor (-6 dB gives about 0.501); inversion only flips its sign.
    const double g = std::pow(10.0, gainDb / 20.0) * (inverted ? -1.0 : 1.0);
    if (delaySamples == 0.0) {
        for (auto& v : h)
            v *= g;
        return;
    }
    for (int i = 0; i < FEQ::Points; ++i) {
        // The phase lag of a pure delay, growing linearly with frequency: one sample of delay at
        // half the sample rate gives w = pi.
        const double w = 2.0 * Pi * FEQ::GridFrequency(i) * delaySamples / FEQ::SampleRate;
        // Scales every point by g and rotates it by -w, so the magnitude changes by g and the
        // phase lags by w.
        h[std::size_t(i)] *= std::polar(g, -w);
    }
}

void ElectricalPath::ApplyBand(FEQ::ComplexCurve& h, int freqIndex, int gainIndex, int qIndex,
                               int type, bool bypassed) {
    if (bypassed) return;
    FEQParams p;
    p.type = FEQ_PEAK + int(at(type, 2));
    p.freq = StepFrequency(freqIndex);
    p.gain = StepGainDb(gainIndex);
    p.q = StepQ(qIndex);
    applyParams(h, p);
}

FEQ::ComplexCurve ElectricalPath::Input(const LXover& m, int input) {
    FEQ::ComplexCurve h = unity();
    // An input index out of range yields the flat, zero-phase unity curve rather than failing.
    if (input < 0 || input >= LXover::kInputs) return h;
    const auto in = std::size_t(input);
    for (const PeqBand& b : m.inPeq[in])
        ApplyBand(h, b.freqIndex, b.gainIndex, b.qIndex, b.type, b.bypass != 0);
    // Input gains sit at the front of the gain array. The delay is clamped to 0..kMaxDelay samples
    // before it is applied.
    ApplyGainPolarityDelay(h, channelGainDb(m.gain[in]), false,
                           double(std::clamp(m.inDelay[in], 0, kMaxDelay)));
    return h;
}

FEQ::ComplexCurve ElectricalPath::Output(const LXover& m, int output) {
    FEQ::ComplexCurve h = unity();
    if (output < 0 || output >= LXover::kOutputs) return h;
    const auto o = std::size_t(output);
    for (const PeqBand& b : m.outPeq[o])
        ApplyBand(h, b.freqIndex, b.gainIndex, b.qIndex, b.type, b.bypass != 0);
    const XoverParams& x = m.xover[o];
    applyCrossover(h, true, x.hpSlope, x.hpFreqIndex);
    applyCrossover(h, false, x.lpSlope, x.lpFreqIndex);
    // Output gains follow the kInputs input gains, so output o's gain is at kInputs + o.
    ApplyGainPolarityDelay(h, channelGainDb(m.gain[std::size_t(LXover::kInputs) + o]),
                           m.polarity[o] != 0, double(std::clamp(m.outDelay[o], 0, kMaxDelay)));
    return h;
}

FEQ::ComplexCurve ElectricalPath::Path(const LXover& m, int output, int input) {
    FEQ::ComplexCurve h = Input(m, input);
    const FEQ::ComplexCurve out = Output(m, output);
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] *= out[i];
    return h;
}

bool ElectricalPath::Feeds(const LXover& m, int output, int input) {
    if (output < 0 || output >= LXover::kOutputs || input < 0 || input >= LXover::kInputs)
        return false;
    const int source = m.mixSource[std::size_t(output)];
    // A source below 2 names one input. A source of 2 or more is a sum, so it counts as feeding
    // every valid input.
    return source == input || source >= 2; // Sum1, Sum2 (and beyond, taken as Sum2)
}
