/*
 * Finds the delay and polarity change for the second of two predicted responses that make their
 * complex sum flattest near the point where their levels cross. CrossingPoint picks the crossing
 * grid point. Find keeps the shared grid points within half an octave on each side of it. It then
 * tries every allowed shift with and without inversion, scores each trial sum with spread, and
 * returns the best one as an absolute delay and polarity.
 */
#include "TimeAlignment.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Zero power reads as -300 dB instead of minus infinity, so a full cancellation still gives a
// finite but very large score.
constexpr double FloorPower = 1e-30;
constexpr int MinOctavePoints = 8;

double dB(double power) {
    return 10.0 * std::log10(std::max(power, FloorPower));
}

// How far a sum strays from flat over the octave: the spread of its level about its mean,
// plus how far on average it falls below the power sum of its parts, so that two ways that
// cancel evenly do not count as flat.
double spread(const std::vector<std::complex<double>>& a,
              const std::vector<std::complex<double>>& b) {
    const std::size_t n = a.size();
    std::vector<double> level(n);
    double mean = 0, loss = 0;
    for (std::size_t i = 0; i < n; ++i) {
        level[i] = dB(std::norm(a[i] + b[i]));
        mean += level[i];
        // Example: two equal parts in phase sum to +6.02 dB against a power sum of +3.01 dB, which
        // is no loss. In opposite phase the sum drops to the floor and the loss term dominates.
        loss += std::max(0.0, dB(std::norm(a[i]) + std::norm(b[i])) - level[i]);
    }
    mean /= double(n);
    double var = 0;
    for (double l : level)
        var += (l - mean) * (l - mean);
    // n is never zero here, because Find only scores windows of at least MinOctavePoints points.
    return std::sqrt(var / double(n)) + loss / double(n);
}

} // namespace

int TimeAlignment::CrossingPoint(const GridResponse& a, const GridResponse& b) {
    const int lo = std::max(a.first, b.first), hi = std::min(a.last, b.last);
    int best = -1;
    double bestLevel = -std::numeric_limits<double>::infinity();
    // i stops one short of hi because each step also reads point i + 1.
    for (int i = lo; i < hi; ++i) {
        const auto k = std::size_t(i);
        const double d0 = a.db[k] - b.db[k], d1 = a.db[k + 1] - b.db[k + 1];
        // A crossing is a zero difference at i or a sign change from i to i + 1. When d1 is 0 and
        // d0 is above 0, the next step catches it as d0 == 0. Example: d0 = 2 and d1 = -1 gives i
        // + 1.
        if (!(d0 == 0 || (d0 < 0) != (d1 < 0))) continue;
        // The nearer of the two points to the crossing.
        const int at = std::fabs(d0) <= std::fabs(d1) ? i : i + 1;
        const double level = std::max(a.db[std::size_t(at)], b.db[std::size_t(at)]);
        if (level > bestLevel) {
            bestLevel = level;
            best = at;
        }
    }
    return best;
}

TimeAlignment::Result TimeAlignment::Find(const GridResponse& first, const GridResponse& second,
                                          int currentDelay, bool currentInverted, int maxDelay) {
    Result r;
    currentDelay = std::clamp(currentDelay, 0, maxDelay);
    const int cross = CrossingPoint(first, second);
    if (cross < 0) {
        r.message = QStringLiteral("The predicted levels of the two outputs do not cross within "
                                   "their measurements");
        return r;
    }
    r.crossoverHz = FEQ::GridFrequency(cross);
    // The window is one octave in total. A 1000 Hz crossing gives about 707 to 1414 Hz.
    const double lowHz = r.crossoverHz / std::sqrt(2.0), highHz = r.crossoverHz * std::sqrt(2.0);
    std::vector<std::complex<double>> a, b;
    std::vector<double> w; // radians per sample at each octave point
    const int lo = std::max(first.first, second.first), hi = std::min(first.last, second.last);
    for (int i = lo; i <= hi; ++i) {
        const double f = FEQ::GridFrequency(i);
        if (f < lowHz || f > highHz) continue;
        a.push_back(first.value[std::size_t(i)]);
        b.push_back(second.value[std::size_t(i)]);
        w.push_back(2.0 * Pi * f / FEQ::SampleRate);
    }
    if (int(a.size()) < MinOctavePoints) {
        r.message = QStringLiteral("The measurements do not cover the octave around %1 Hz where "
                                   "the two outputs cross")
                        .arg(std::lround(r.crossoverHz));
        return r;
    }
    // With currentDelay 100, the shift runs from -100 to 480, so the new delay stays within
    // 0..maxDelay.
    const int fromShift = std::max(-kMaxShift, -currentDelay);
    const int toShift = std::min(kMaxShift, maxDelay - currentDelay);
    double best = std::numeric_limits<double>::infinity();
    int bestShift = 0;
    bool bestFlip = false;
    std::vector<std::complex<double>> moved(b.size());
    // Flip 0 runs first, so an inverted trial that only ties the best never replaces it.
    for (int flip = 0; flip < 2; ++flip) {
        for (int shift = fromShift; shift <= toShift; ++shift) {
            const double sign = flip ? -1.0 : 1.0;
            for (std::size_t i = 0; i < b.size(); ++i)
                moved[i] = b[i] * std::polar(sign, -w[i] * shift);
            const double s = spread(a, moved);
            // Ties go to the smaller change: no inversion, then the shorter shift.
            const bool better = s < best - 1e-9 || (s < best + 1e-9 && flip == int(bestFlip) &&
                                                    std::abs(shift) < std::abs(bestShift));
            if (better) {
                best = s;
                bestShift = shift;
                bestFlip = flip != 0;
            }
        }
    }
    r.ok = true;
    r.delay = currentDelay + bestShift;
    // bestFlip is relative to the present polarity, so the new polarity is the exclusive or of the
    // two.
    r.inverted = currentInverted != bestFlip;
    r.spreadDb = best;
    return r;
}
