#pragma once

#include "Feq.h"

#include <array>

class Channel;

// Crossover filter families.
enum class CrossoverFamily { None, Butterworth, Bessel, LinkwitzRiley };

// One prototype section of a crossover design: first order (alpha) or second order (alpha,
// and beta for the Bessel sections).
struct CrossoverSection {
    int order = 0; // 0 = no section, 1 or 2
    double alpha = 0.0;
    double beta = 0.0; // used by Bessel second-order sections only
};

// A crossover design: its family, its order and up to five prototype sections.
struct CrossoverDesign {
    CrossoverFamily family = CrossoverFamily::None;
    int order = 0;
    std::array<CrossoverSection, 5> sections{};
};

constexpr int SlopeCodeCount = 21;
constexpr int CrossoverDesignCount = 21;

// Design number (0..20) of a slope code (0..20); -1 for a code outside 0..20.
int DesignOfSlope(int slopeCode);
// The design of a design number (0..20); design 0 (no filter) for any other number.
const CrossoverDesign& CrossoverDesignOf(int design);
// FEQ type of one section of a design, low- or high-pass.
int CrossoverSectionType(CrossoverFamily family, const CrossoverSection& s, bool highPass);

// The sections of a crossover as DesignCrossover computes them: the design of the slope code
// at corner frequency fc, as high-pass or low-pass. Returns how many of out are used: 0 for
// "BYPASS" (a flat filter), -1 for a slope code outside 0..20.
int CrossoverSectionParams(bool highPass, int slopeCode, double fc, std::array<FEQParams, 5>& out);

// Builds the crossover's curve into the channel's section in the given slot: the design of the
// slope code at corner frequency fc, as high-pass or low-pass. The section's freq becomes fc and
// its gain 0, so its marker sits at (fc, 0 dB). Returns false, changing nothing, for a slot the
// channel does not have or a slope code outside 0..20. The caller then draws the marker and
// the channel's sum.
//
// The design's prototype sections are computed one each in the sections of scratch (the
// editor's hidden crossover channel) and their curves cleared again afterwards; without a
// scratch channel, or with one of fewer sections than the design has, a section of its own
// is used.
bool DesignCrossover(bool highPass, int slopeCode, double fc, int slot, Channel& channel,
                     Channel* scratch = nullptr);
