// Measurements on the plot's frequency grid, the predicted response of an output (its
// measurement through the unit's processing) and the complex sum of several outputs.
#pragma once

#include "Feq.h"

#include <QString>

#include <vector>

struct Measurement;

// A response over the grid points first..last (none when last < first): level in dB, phase
// in degrees within (-180, 180], and the complex value they stand for.
struct GridResponse {
    int first = 0;
    int last = -1;
    FEQ::Curve db{};
    FEQ::Curve phase{};
    FEQ::ComplexCurve value{};

    bool empty() const { return last < first; }
    bool covers(int i) const { return i >= first && i <= last; }
};

// A measurement interpolated onto the grid points within its first and last frequency (both
// ends included): dB and unwrapped phase, each linear in log frequency.
struct MeasuredOnGrid {
    int first = 0;
    int last = -1;
    FEQ::Curve db{};
    FEQ::Curve phase{}; // unwrapped degrees
    bool hasPhase = false;

    bool empty() const { return last < first; }
};

class MeasuredResponse {
  public:
    // Degrees wrapped into (-180, 180].
    static double WrapDegrees(double degrees);
    // The phase of a measurement made continuous: each step between neighbours is taken as the
    // one of the steps +-360 k that is within (-180, 180].
    static std::vector<double> Unwrapped(const std::vector<double>& phase);

    static MeasuredOnGrid OnGrid(const Measurement& m);
    // Why a measurement of two points or more has no point on the grid ("the measurement lies
    // above the grid's 24 kHz end", below its 1 Hz start, or between two of its points);
    // empty when it has one.
    static QString OffGrid(const Measurement& m);
    // The measurement through a path: dB and phase added, on the measurement's grid points.
    static GridResponse Predict(const MeasuredOnGrid& m, const FEQ::ComplexCurve& path);
    // A path alone, on the whole grid.
    static GridResponse Alone(const FEQ::ComplexCurve& path);
    // The complex sum of responses over the grid points all of them cover; empty when the list
    // is empty or they share no point.
    static GridResponse Sum(const std::vector<const GridResponse*>& parts);
    // Fills db and phase of the points first..last from value.
    static void Describe(GridResponse& r);
};
