#include "FilterTextResponse.h"

#include "Feq.h"
#include "PeqSteps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The response of one band with the given values, as the plots compute it.
FEQ::Curve response(int bandType, double gainDb, double freq, double q) {
    FEQ section;
    section.SetFilter(bandType + FEQ_PEAK, gainDb, freq, q, 0.0, 0.0);
    return section.curve();
}

double largestDifference(const FEQ::Curve& a, const FEQ::Curve& b) {
    double most = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}

void addInto(FEQ::Curve& sum, const FEQ::Curve& c) {
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] += c[i];
}

// The text's own response of a filter the unit has a type for; the frequency is kept below
// the grid's upper end, where the section's formula holds.
FEQ::Curve textResponse(int bandType, const TextFilter& f) {
    const double freq = std::min(*f.freq, FEQ::Nyquist * 0.999);
    return response(bandType, f.gain.value_or(0.0), freq, f.q.value_or(FilterText::ShelfQ));
}

FEQ::Curve bandResponse(const PeqBand& b) {
    return response(b.type, PeqGainTable[std::size_t(b.gainIndex)],
                    PeqFreqTable[std::size_t(b.freqIndex)], PeqQTable[std::size_t(b.qIndex)]);
}

} // namespace

void FilterTextResponse::Measure(FilterPlan& plan) {
    FEQ::Curve textSum{};
    for (FilterFate& fate : plan.fates) {
        if (fate.responseType < 0) continue;
        const FEQ::Curve own = textResponse(fate.responseType, fate.filter);
        addInto(textSum, own);
        if (fate.band >= 0) fate.differenceDb = largestDifference(own, bandResponse(fate.value));
    }
    FEQ::Curve unitSum{};
    for (const PeqBand& band : plan.bands)
        if (!band.bypass) addInto(unitSum, bandResponse(band));
    plan.largestDifferenceDb = largestDifference(textSum, unitSum);
    plan.measured = true;
}
