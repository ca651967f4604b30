#pragma once

#include <array>
#include <complex>

// The section types a FEQ can compute. Equaliser bands use 1..3 (model types 0..2 plus one),
// crossovers use the flat section and the low-/high-pass prototype sections.
enum FEQType : int {
    FEQ_PEAK = 1,
    FEQ_LOW_SHELF = 2,
    FEQ_HIGH_SHELF = 3,
    FEQ_FLAT = 10,
    FEQ_LOWPASS1 = 11,  // 1 / (alpha s + 1)
    FEQ_LOWPASS2 = 12,  // 1 / (s^2 + alpha s + 1)
    FEQ_LOWPASS2B = 13, // 1 / (beta s^2 + alpha s + 1)
    FEQ_HIGHPASS1 = 14, // s / (s + alpha)
    FEQ_HIGHPASS2 = 15, // s^2 / (s^2 + alpha s + 1)
    FEQ_HIGHPASS2B = 16 // s^2 / (s^2 + alpha s + beta)
};

// The parameters of one section.
struct FEQParams {
    double gain = 0.0; // dB
    double q = 0.0;
    double freq = 0.0; // Hz
    double alpha = 0.0;
    double beta = 0.0;
    int type = 0;
};

// Digital biquad coefficients with a0 = 1.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// One filter section: its parameters, its biquad at 48 kHz and its magnitude in dB at the
// 1024 points of the logarithmic frequency grid 1 Hz .. 24 kHz.
class FEQ {
  public:
    static constexpr int Points = 1024;
    static constexpr double SampleRate = 48000.0;
    static constexpr double Nyquist = 24000.0;
    using Curve = std::array<double, Points>;
    using ComplexCurve = std::array<std::complex<double>, Points>;

    FEQ();

    // Stores the parameters, then CalcResponse.
    void SetFilter(int type, double gain, double freq, double q, double alpha, double beta);
    // Coefficients from the parameters, then the curve. A type without a formula, or
    // parameters its formula cannot use (a zero Q, alpha or beta it divides by), gives a
    // flat curve.
    void CalcResponse();

    const FEQParams& params() const { return p; }
    FEQParams& params() { return p; }
    const Curve& curve() const { return values; }
    Curve& curve() { return values; }

    // Coefficients of a parameter set; false (and a flat biquad) when there is no formula.
    static bool Coefficients(const FEQParams& params, Biquad& out);
    // The magnitude in dB of a biquad at every grid point.
    static void Response(const Biquad& c, Curve& out);

    // Multiplies each point of a complex response by the biquad's N(w)/D(w) at that grid point:
    // the magnitude Response gives in dB, with the section's phase.
    static void MultiplyResponse(const Biquad& c, ComplexCurve& inOut);
    // The phase in degrees, within (-180, 180], of a biquad at every grid point.
    static void PhaseResponse(const Biquad& c, Curve& out);

    // Frequency of grid point i: 24000^(i/1024) Hz.
    static double GridFrequency(int i);
    // Horizontal plot position of a frequency: 1024 log10(f) / log10(24000).
    static double PlotX(double freq);

  private:
    FEQParams p;
    Curve values{};
};
