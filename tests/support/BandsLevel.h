// The level of equaliser bands at every point of the response plot's grid, each band's section
// computed by FEQ from its table values as the plot draws it: what the fit tests compare a
// fitted set of bands with. By-passed bands are flat.
#pragma once

#include "Feq.h"
#include "Lxover.h"
#include "PeqSteps.h"

#include <vector>

inline FEQ::Curve BandsLevel(const std::vector<PeqBand>& bands) {
    FEQ::Curve sum{};
    for (const PeqBand& b : bands) {
        if (b.bypass) continue;
        FEQ section;
        section.SetFilter(b.type + 1, PeqGainTable[size_t(b.gainIndex)],
                          PeqFreqTable[size_t(b.freqIndex)], PeqQTable[size_t(b.qIndex)], 0, 0);
        for (int i = 0; i < FEQ::Points; ++i)
            sum[size_t(i)] += section.curve()[size_t(i)];
    }
    return sum;
}
