/*
 * Turns one equaliser or crossover section's parameters into biquad coefficients at 48 kHz by
 * prewarped bilinear-transform formulas. It then evaluates the magnitude in dB, or the complex
 * response and phase, on a fixed 1024-point logarithmic grid. SetFilter stores the parameters and
 * calls CalcResponse, which goes through Coefficients and Response into the section's curve. The
 * grid's sines and cosines are computed once and shared by every evaluation. Parameters a formula
 * cannot use give a flat 0 dB curve instead of non-finite values.
 */
#include "Feq.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// The sines and cosines of w and 2w at every grid point; the grid never changes, so they are
// computed once.
struct GridTrig {
    // The arrays are indexed like the grid: c1[i] and s1[i] are the cosine and sine of w, and c2
    // and s2 those of 2w, where w is pi times the point's frequency over Nyquist.
    std::array<double, FEQ::Points> c1{}, s1{}, c2{}, s2{};
    GridTrig() {
        for (int i = 0; i < FEQ::Points; ++i) {
            const double w = Pi * FEQ::GridFrequency(i) / FEQ::Nyquist;
            c1[i] = std::cos(w);
            s1[i] = std::sin(w);
            c2[i] = std::cos(2.0 * w);
            s2[i] = std::sin(2.0 * w);
        }
    }
};

const GridTrig& gridTrig() {
    static const GridTrig trig;
    return trig;
}

bool usable(double x) {
    // Rejects an alpha or beta that a formula divides by when it is zero, infinite or NaN.
    return std::isfinite(x) && x != 0.0;
}

Biquad normalised(double b0, double b1, double b2, double a1, double a2, double p) {
    return {b0 / p, b1 / p, b2 / p, a1 / p, a2 / p};
}

bool peaking(const FEQParams& f, double K, double V, Biquad& c) {
    // The negated comparison rejects a NaN Q as well as zero and negative ones; an infinite Q is
    // rejected next.
    if (!(f.q > 0.0) || !std::isfinite(f.q)) return false;
    const double Kq = K / f.q, K2 = K * K;
    // Cut mirrors boost: with the same V, the cut branch swaps the V-weighted term between
    // numerator and denominator, so at gain 0 (V = 1) both branches are flat.
    if (f.gain >= 0) {
        const double P = 1 + Kq + K2;
        c = normalised(1 + V * Kq + K2, 2 * (K2 - 1), 1 - V * Kq + K2, 2 * (K2 - 1), 1 - Kq + K2,
                       P);
    } else {
        const double P = 1 + V * Kq + K2;
        c = normalised(1 + Kq + K2, 2 * (K2 - 1), 1 - Kq + K2, 2 * (K2 - 1), 1 - V * Kq + K2, P);
    }
    return true;
}

bool lowShelf(const FEQParams& f, double K, double V, Biquad& c) {
    const double K2 = K * K, r2 = std::sqrt(2.0), r2V = std::sqrt(2.0 * V);
    if (f.gain >= 0) {
        const double P = 1 + r2 * K + K2;
        c = normalised(1 + r2V * K + V * K2, 2 * (V * K2 - 1), 1 - r2V * K + V * K2, 2 * (K2 - 1),
                       1 - r2 * K + K2, P);
    } else {
        const double P = 1 + r2V * K + V * K2;
        c = normalised(1 + r2 * K + K2, 2 * (K2 - 1), 1 - r2 * K + K2, 2 * (V * K2 - 1),
                       1 - r2V * K + V * K2, P);
    }
    return true;
}

bool highShelf(const FEQParams& f, double K, double V, Biquad& c) {
    const double K2 = K * K, r2 = std::sqrt(2.0), r2V = std::sqrt(2.0 * V);
    if (f.gain >= 0) {
        const double P = 1 + r2 * K + K2;
        c = normalised(V + r2V * K + K2, 2 * (K2 - V), V - r2V * K + K2, 2 * (K2 - 1),
                       1 - r2 * K + K2, P);
    } else {
        const double P = V + r2V * K + K2;
        const double r2oV = std::sqrt(2.0 / V);
        // R equals P / V, so these V-divided feedback terms are normalised by the same a0 as the
        // numerator's division by P.
        const double R = 1 + r2oV * K + K2 / V;
        c = {(1 + r2 * K + K2) / P, 2 * (K2 - 1) / P, (1 - r2 * K + K2) / P, 2 * (K2 / V - 1) / R,
             (1 - r2oV * K + K2 / V) / R};
    }
    return true;
}

// The bilinear transform, prewarped to freq, of the crossover prototype sections.
bool prototype(const FEQParams& f, double K, Biquad& c) {
    // Only type, alpha and beta are read here; q has no effect on these sections.
    const double a = f.alpha, b = f.beta, K2 = K * K;
    switch (f.type) {
    case FEQ_LOWPASS1: {
        if (!usable(a)) return false;
        const double Ka = K / a, P = 1 + Ka;
        c = normalised(Ka, Ka, 0, Ka - 1, 0, P);
        return true;
    }
    case FEQ_LOWPASS2: {
        const double P = 1 + a * K + K2;
        c = normalised(K2, 2 * K2, K2, 2 * (K2 - 1), 1 - a * K + K2, P);
        return true;
    }
    case FEQ_LOWPASS2B: {
        if (!usable(b)) return false;
        const double ab = a / b, Kb = K2 / b, P = 1 + ab * K + Kb;
        c = normalised(Kb, 2 * Kb, Kb, 2 * (Kb - 1), 1 - ab * K + Kb, P);
        return true;
    }
    case FEQ_HIGHPASS1: {
        const double P = 1 + a * K;
        c = normalised(1, -1, 0, a * K - 1, 0, P);
        return true;
    }
    case FEQ_HIGHPASS2: {
        const double P = 1 + a * K + K2;
        c = normalised(1, -2, 1, 2 * (K2 - 1), 1 - a * K + K2, P);
        return true;
    }
    case FEQ_HIGHPASS2B: {
        const double P = 1 + a * K + b * K2;
        c = normalised(1, -2, 1, 2 * (b * K2 - 1), 1 - a * K + b * K2, P);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

FEQ::FEQ() = default;

double FEQ::GridFrequency(int i) {
    // Grid point 0 is 1 Hz and point 512 about 155 Hz; point 1024 would be Nyquist, just past the
    // grid's end.
    return std::pow(10.0, std::log10(Nyquist) * i / static_cast<double>(Points));
}

double FEQ::PlotX(double freq) {
    // PlotX inverts GridFrequency, so PlotX(GridFrequency(i)) is i, and 1 kHz lands near 701.
    return Points * std::log10(freq) / std::log10(Nyquist);
}

bool FEQ::Coefficients(const FEQParams& f, Biquad& out) {
    out = Biquad{};
    if (f.type == FEQ_FLAT) return true;
    // K is the prewarped corner: 12 kHz gives tan(pi/4) = 1. V uses the gain's size only, so +6
    // and -6 dB both give about 1.995, and the sign picks the formula's branch.
    const double K = std::tan(Pi * f.freq / SampleRate);
    const double V = std::pow(10.0, std::fabs(f.gain) / 20.0);
    if (!std::isfinite(K) || !std::isfinite(V)) return false;
    Biquad c;
    bool ok = false;
    switch (f.type) {
    case FEQ_PEAK:
        ok = peaking(f, K, V, c);
        break;
    case FEQ_LOW_SHELF:
        ok = lowShelf(f, K, V, c);
        break;
    case FEQ_HIGH_SHELF:
        ok = highShelf(f, K, V, c);
        break;
    default:
        ok = prototype(f, K, c);
        break;
    }
    // A denominator that vanishes (a section at a corner it cannot reach) has no curve either.
    if (!ok || !std::isfinite(c.b0) || !std::isfinite(c.b1) || !std::isfinite(c.b2) ||
        !std::isfinite(c.a1) || !std::isfinite(c.a2))
        return false;
    out = c;
    return true;
}

void FEQ::Response(const Biquad& c, Curve& out) {
    const GridTrig& t = gridTrig();
    // 20 log10(|N|/|D|) = 10/ln(10) * ln(|N|^2/|D|^2). The ratio is floored so that a zero of
    // the numerator gives a very low but finite level instead of minus infinity.
    constexpr double dBPerNeper = 4.3429448190325182765; // 10 / ln(10)
    constexpr double floorRatio = 1e-30;                 // -300 dB
    for (int i = 0; i < Points; ++i) {
        const double nr = c.b0 + c.b1 * t.c1[i] + c.b2 * t.c2[i];
        const double ni = c.b1 * t.s1[i] + c.b2 * t.s2[i];
        const double dr = 1.0 + c.a1 * t.c1[i] + c.a2 * t.c2[i];
        const double di = c.a1 * t.s1[i] + c.a2 * t.s2[i];
        // Response uses positive sines because conjugating N and D leaves the squared magnitudes
        // unchanged. A ratio of 100 gives 4.343 * ln(100) = 20 dB.
        const double ratio = (nr * nr + ni * ni) / (dr * dr + di * di);
        out[i] = dBPerNeper * std::log(std::max(ratio, floorRatio));
    }
}

void FEQ::MultiplyResponse(const Biquad& c, ComplexCurve& inOut) {
    const GridTrig& t = gridTrig();
    // N(w) = b0 + b1 e^-jw + b2 e^-2jw and D(w) = 1 + a1 e^-jw + a2 e^-2jw.
    for (int i = 0; i < Points; ++i) {
        const std::complex<double> n(c.b0 + c.b1 * t.c1[i] + c.b2 * t.c2[i],
                                     -(c.b1 * t.s1[i] + c.b2 * t.s2[i]));
        const std::complex<double> d(1.0 + c.a1 * t.c1[i] + c.a2 * t.c2[i],
                                     -(c.a1 * t.s1[i] + c.a2 * t.s2[i]));
        // Multiplying into inOut lets a caller cascade sections by calling this once per section
        // on the same array.
        inOut[i] *= n / d;
    }
}

void FEQ::PhaseResponse(const Biquad& c, Curve& out) {
    ComplexCurve h;
    h.fill(1.0);
    MultiplyResponse(c, h);
    for (int i = 0; i < Points; ++i) {
        const double deg = std::arg(h[i]) * 180.0 / Pi;
        // std::arg gives -180 for a negative real part with a negative-zero imaginary part; that
        // value is mapped to +180 so the range stays (-180, 180].
        out[i] = deg <= -180.0 ? deg + 360.0 : deg;
    }
}

void FEQ::SetFilter(int type, double gain, double freq, double q, double alpha, double beta) {
    p.type = type;
    p.gain = gain;
    p.freq = freq;
    p.q = q;
    p.alpha = alpha;
    p.beta = beta;
    CalcResponse();
}

void FEQ::CalcResponse() {
    Biquad c;
    if (!Coefficients(p, c)) {
        // On failure the parameters stay stored and the curve becomes a flat 0 dB.
        values.fill(0.0);
        return;
    }
    Response(c, values);
}
