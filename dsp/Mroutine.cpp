/*
 * Maps the editor's slope codes to a table of Butterworth, Bessel and Linkwitz-Riley prototype
 * designs and builds a crossover's curve from them. CrossoverSectionParams turns a code into up to
 * five FEQ parameter sets at the corner frequency. DesignCrossover then either sets the target
 * section directly or sums the sections' dB curves into the target's curve, using a scratch
 * channel's sections when it has enough.
 */
#include "Mroutine.h"

#include "Channel.h"

#include <cstddef>

namespace {

// Slope code -> design, in the order of the editor's slope lists.
constexpr std::array<int, SlopeCodeCount> slopeDesign = {0, 1,  9, 2,  10, 17, 3,  11, 4,  12, 18,
                                                         5, 13, 6, 14, 19, 7,  15, 8,  16, 20};

using F = CrossoverFamily;
using S = CrossoverSection;

// Designs 1..8 Butterworth of order 1..8, 9..16 Bessel of order 1..8, 17..20 Linkwitz-Riley
// of order 2, 4, 6, 8 (each the square of the Butterworth design of half the order).
const std::array<CrossoverDesign, CrossoverDesignCount> designs = {{
    {F::None, 0, {}},
    {F::Butterworth, 1, {S{1, 1.0, 0}}},
    {F::Butterworth, 2, {S{2, 1.4142, 0}}},
    {F::Butterworth, 3, {S{1, 1.0, 0}, S{2, 1.0, 0}}},
    {F::Butterworth, 4, {S{2, 0.7654, 0}, S{2, 1.8478, 0}}},
    {F::Butterworth, 5, {S{1, 1.0, 0}, S{2, 0.618, 0}, S{2, 1.618, 0}}},
    {F::Butterworth, 6, {S{2, 0.5176, 0}, S{2, 1.4142, 0}, S{2, 1.9319, 0}}},
    {F::Butterworth, 7, {S{1, 1.0, 0}, S{2, 0.445, 0}, S{2, 1.247, 0}, S{2, 1.8019, 0}}},
    {F::Butterworth, 8, {S{2, 0.3902, 0}, S{2, 1.1111, 0}, S{2, 1.6629, 0}, S{2, 1.9616, 0}}},
    {F::Bessel, 1, {S{1, 1.0, 0}}},
    {F::Bessel, 2, {S{2, 1.3617, 0.618}}},
    {F::Bessel, 3, {S{1, 0.756, 0}, S{2, 0.9996, 0.4772}}},
    {F::Bessel, 4, {S{2, 1.3397, 0.4889}, S{2, 0.7743, 0.389}}},
    {F::Bessel, 5, {S{1, 0.6656, 0}, S{2, 1.1402, 0.4128}, S{2, 0.6216, 0.3245}}},
    {F::Bessel, 6, {S{2, 1.2217, 0.3887}, S{2, 0.9686, 0.3505}, S{2, 0.5131, 0.2756}}},
    {F::Bessel,
     7,
     {S{1, 0.5937, 0}, S{2, 1.0944, 0.3395}, S{2, 0.8304, 0.3011}, S{2, 0.4332, 0.2381}}},
    {F::Bessel,
     8,
     {S{2, 1.1112, 0.3162}, S{2, 0.9754, 0.2979}, S{2, 0.7202, 0.2621}, S{2, 0.3728, 0.2087}}},
    {F::LinkwitzRiley, 2, {S{1, 1.0, 0}, S{1, 1.0, 0}}},
    {F::LinkwitzRiley, 4, {S{2, 1.4142, 0}, S{2, 1.4142, 0}}},
    {F::LinkwitzRiley, 6, {S{1, 1.0, 0}, S{1, 1.0, 0}, S{2, 1.0, 0}, S{2, 1.0, 0}}},
    {F::LinkwitzRiley, 8, {S{2, 1.8478, 0}, S{2, 1.8478, 0}, S{2, 0.7654, 0}, S{2, 0.7654, 0}}},
}};

// This is stored as every crossover section's Q, but the prototype formulas read only alpha and
// beta, so it does not shape the curve.
constexpr double crossoverQ = 0.05;

} // namespace

int DesignOfSlope(int slopeCode) {
    // Reading the table, code 2 gives design 9 and code 5 gives design 17.
    if (slopeCode < 0 || slopeCode >= SlopeCodeCount) return -1;
    return slopeDesign[static_cast<std::size_t>(slopeCode)];
}

const CrossoverDesign& CrossoverDesignOf(int design) {
    if (design < 0 || design >= CrossoverDesignCount) return designs[0];
    return designs[static_cast<std::size_t>(design)];
}

int CrossoverSectionType(CrossoverFamily family, const CrossoverSection& s, bool highPass) {
    // Order 1 gives a first-order section in any family; order 2 takes the beta variant only for
    // Bessel; any other order gives a flat section.
    if (s.order == 1) return highPass ? FEQ_HIGHPASS1 : FEQ_LOWPASS1;
    if (s.order != 2) return FEQ_FLAT;
    if (family == CrossoverFamily::Bessel) return highPass ? FEQ_HIGHPASS2B : FEQ_LOWPASS2B;
    return highPass ? FEQ_HIGHPASS2 : FEQ_LOWPASS2;
}

int CrossoverSectionParams(bool highPass, int slopeCode, double fc, std::array<FEQParams, 5>& out) {
    const int d = DesignOfSlope(slopeCode);
    if (d < 0) return -1;
    const CrossoverDesign& design = designs[static_cast<std::size_t>(d)];
    int used = 0;
    for (const CrossoverSection& s : design.sections) {
        // Order-0 entries are skipped and the used ones are packed to the front; entries of out
        // past the returned count are left untouched.
        if (s.order == 0) continue;
        FEQParams& p = out[static_cast<std::size_t>(used++)];
        p = FEQParams{};
        p.type = CrossoverSectionType(design.family, s, highPass);
        p.freq = fc;
        p.q = crossoverQ;
        p.alpha = s.alpha;
        p.beta = s.beta;
    }
    return used;
}

bool DesignCrossover(bool highPass, int slopeCode, double fc, int slot, Channel& channel,
                     Channel* scratch) {
    std::array<FEQParams, 5> parts;
    const int n = CrossoverSectionParams(highPass, slopeCode, fc, parts);
    // Both failures return before anything is written, so the slot keeps its curve and parameters.
    if (n < 0 || !channel.HasSection(slot)) return false;
    FEQ& target = channel.Section(slot);
    // Design 0 has no sections, so BYPASS makes the slot a flat section at fc.
    if (n == 0) {
        target.SetFilter(FEQ_FLAT, 0.0, fc, crossoverQ, 0.0, 0.0);
        return true;
    }
    // Here the slot takes the section's own parameters, so a later recomputation from them
    // reproduces the same curve.
    if (DesignOfSlope(slopeCode) == 1) { // the first-order design is the section itself
        const FEQParams& p = parts[0];
        target.SetFilter(p.type, p.gain, p.freq, p.q, p.alpha, p.beta);
        return true;
    }
    // Sum the design's sections, each computed in a scratch section, into the slot's curve.
    const bool shared = scratch != nullptr && scratch->SectionCount() >= n;
    FEQ own;
    FEQ::Curve& sum = target.curve();
    sum.fill(0.0);
    for (int k = 0; k < n; ++k) {
        const FEQParams& p = parts[static_cast<std::size_t>(k)];
        FEQ& section = shared ? scratch->Section(k) : own;
        section.SetFilter(p.type, p.gain, p.freq, p.q, p.alpha, p.beta);
        const FEQ::Curve& c = section.curve();
        for (int i = 0; i < FEQ::Points; ++i)
            sum[i] += c[i];
    }
    if (shared)
        for (int k = 0; k < n; ++k)
            scratch->Section(k).curve().fill(0.0);
    // Only freq and gain are set; the slot keeps its earlier type, Q, alpha and beta while its
    // curve holds the summed design.
    target.params().freq = fc;
    target.params().gain = 0.0;
    return true;
}
