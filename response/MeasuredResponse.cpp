/*
 * Brings measurements onto the plot grid and combines them with the unit's processing paths.
 * OnGrid interpolates a measurement's dB and unwrapped phase at the grid points it spans. Predict
 * adds a path's dB and phase to that and rebuilds each point's complex value. Sum adds the complex
 * values of several responses over the points they share, and Describe turns values back into dB
 * and wrapped phase.
 */
#include "MeasuredResponse.h"

#include "MeasurementFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double DegPerRad = 180.0 / Pi;
constexpr double FloorMagnitude = 1e-15; // -300 dB, as the plotted curves floor a zero

// The grid's frequencies, computed once.
const FEQ::Curve& gridHz() {
    static const FEQ::Curve hz = [] {
        FEQ::Curve f{};
        for (int i = 0; i < FEQ::Points; ++i)
            f[std::size_t(i)] = FEQ::GridFrequency(i);
        return f;
    }();
    return hz;
}

} // namespace

double MeasuredResponse::WrapDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    // fmod keeps the sign. For example, 540 gives 180, which stays; -190 becomes 170; -180 becomes
    // 180.
    double d = std::fmod(degrees, 360.0); // (-360, 360)
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

std::vector<double> MeasuredResponse::Unwrapped(const std::vector<double>& phase) {
    std::vector<double> out(phase.size());
    if (phase.empty()) return out;
    out[0] = phase[0];
    for (std::size_t i = 1; i < phase.size(); ++i)
        out[i] = out[i - 1] + WrapDegrees(phase[i] - phase[i - 1]);
    return out;
}

MeasuredOnGrid MeasuredResponse::OnGrid(const Measurement& m) {
    MeasuredOnGrid g;
    g.hasPhase = m.hasPhase;
    // Fewer than two points give an empty grid, with hasPhase still copied.
    if (m.size() < 2) return g;
    const FEQ::Curve& hz = gridHz();
    const double lo = m.freq.front(), hi = m.freq.back();
    // A grid point computed a rounding error beside an end still counts as on it.
    const double slack = 1e-9;
    int i = 0;
    while (i < FEQ::Points && hz[std::size_t(i)] < lo * (1 - slack))
        ++i;
    g.first = i;
    const std::vector<double> phase = Unwrapped(m.phase);
    std::size_t j = 0; // the measurement segment freq[j]..freq[j + 1] holding the point
    for (; i < FEQ::Points && hz[std::size_t(i)] <= hi * (1 + slack); ++i) {
        // Grid points within the slack outside the ends are clamped onto the ends.
        const double f = std::clamp(hz[std::size_t(i)], lo, hi);
        // The walk only moves forward because grid frequencies rise, which assumes freq rises too;
        // j + 2 < size keeps freq[j + 1] valid.
        while (j + 2 < m.freq.size() && m.freq[j + 1] < f)
            ++j;
        const double l0 = std::log(m.freq[j]), l1 = std::log(m.freq[j + 1]);
        // Interpolation is linear in log frequency. For example, between 100 Hz at 0 dB and 200 Hz
        // at -6 dB, 141.4 Hz gives t = 0.5, or -3 dB.
        const double t = std::clamp((std::log(f) - l0) / (l1 - l0), 0.0, 1.0);
        g.db[std::size_t(i)] = m.db[j] + t * (m.db[j + 1] - m.db[j]);
        g.phase[std::size_t(i)] = phase[j] + t * (phase[j + 1] - phase[j]);
        g.last = i;
    }
    // This resets an empty result to the default first 0, last -1.
    if (g.last < g.first) g.first = 0; // the measurement lies between two grid points
    return g;
}

QString MeasuredResponse::OffGrid(const Measurement& m) {
    if (m.size() < 2 || !OnGrid(m).empty()) return QString();
    if (m.freq.front() > FEQ::GridFrequency(FEQ::Points - 1))
        return QStringLiteral("the measurement lies above the grid's 24 kHz end");
    if (m.freq.back() < FEQ::GridFrequency(0))
        return QStringLiteral("the measurement lies below the grid's 1 Hz start");
    return QStringLiteral("the measurement lies between two points of the grid");
}

void MeasuredResponse::Describe(GridResponse& r) {
    for (int i = r.first; i <= r.last; ++i) {
        const auto k = std::size_t(i);
        // The floor keeps log10 away from zero.
        r.db[k] = 20.0 * std::log10(std::max(std::abs(r.value[k]), FloorMagnitude));
        r.phase[k] = WrapDegrees(std::arg(r.value[k]) * DegPerRad);
    }
}

GridResponse MeasuredResponse::Predict(const MeasuredOnGrid& m, const FEQ::ComplexCurve& path) {
    GridResponse r;
    r.first = m.first;
    r.last = m.last;
    for (int i = r.first; i <= r.last; ++i) {
        const auto k = std::size_t(i);
        const double mag = std::abs(path[k]);
        // Levels add in dB; the phase is the measured unwrapped phase plus the path's angle, and
        // both rebuild value for later complex sums.
        r.db[k] = m.db[k] + 20.0 * std::log10(std::max(mag, FloorMagnitude));
        const double deg = m.phase[k] + std::arg(path[k]) * DegPerRad;
        r.phase[k] = WrapDegrees(deg);
        r.value[k] = std::polar(std::pow(10.0, r.db[k] / 20.0), deg / DegPerRad);
    }
    return r;
}

GridResponse MeasuredResponse::Alone(const FEQ::ComplexCurve& path) {
    GridResponse r;
    r.first = 0;
    r.last = FEQ::Points - 1;
    r.value = path;
    Describe(r);
    return r;
}

GridResponse MeasuredResponse::Sum(const std::vector<const GridResponse*>& parts) {
    GridResponse r;
    if (parts.empty()) return r;
    r.first = 0;
    r.last = FEQ::Points - 1;
    for (const GridResponse* p : parts) {
        r.first = std::max(r.first, p->first);
        r.last = std::min(r.last, p->last);
    }
    // When the ranges do not overlap, the default empty response is returned rather than one with
    // a stray range.
    if (r.last < r.first) return GridResponse{};
    for (const GridResponse* p : parts)
        for (int i = r.first; i <= r.last; ++i)
            r.value[std::size_t(i)] += p->value[std::size_t(i)];
    Describe(r);
    return r;
}
