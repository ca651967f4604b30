/*
 * Holds a plot's sections, clamped to 0..60, and rebuilds their summed dB curve each time Sum is
 * called.
 */
#include "Channel.h"

#include <algorithm>

Channel::Channel(int n, int colour_)
    : sections(static_cast<size_t>(std::clamp(n, 0, MaxSections))), colour(colour_) {}

const FEQ::Curve& Channel::Sum() {
    summed.fill(0.0);
    for (const FEQ& s : sections) {
        const FEQ::Curve& c = s.curve();
        for (int i = 0; i < FEQ::Points; ++i)
            summed[i] += c[i];
    }
    return summed;
}
