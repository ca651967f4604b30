// Fitting a channel's equaliser to a target: the free bands of an output (or of an input) are
// chosen, on the unit's own steps, so that the channel's predicted response follows the
// target over a range of the response plot's 1024-point grid.
//
// - An output: the error at a grid point is P - X - T - c, where P is the output's predicted
//   level (its measurement through the whole path, as ResponseSet predicts it), X the level of
//   its high-pass and low-pass alone, T the target and c the mean of P - X - T over the range:
//   the driver is corrected towards its crossover's textbook response. Default range: the
//   points where X is above -6 dB, within the measurement.
// - An input: the error is S - T - c, where S is the level of the complex sum of the measured,
//   unmuted outputs it feeds (the Global page's sum). Default range: 20 Hz to 20 kHz, within
//   the points all those measurements cover.
//
// The figure of merit is the RMS of the error over the range, unsmoothed, with the share of
// points within +-1 dB and +-2 dB, before and after. The fit never ends worse than it started:
// when nothing better is found the bands stay as they were.
#pragma once

#include "Lxover.h"
#include "MeasuredResponse.h"
#include "OutputProtection.h"
#include "TargetCurveFile.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// What the channel should follow: flat, a tilt in dB per octave through 0 dB at 1 kHz, or a
// house curve.
struct FitTarget {
    enum class Kind { Flat, Tilt, Curve };
    Kind kind = Kind::Flat;
    double tiltDbPerOctave = 0.0;
    TargetCurve curve;

    double LevelAt(double hz) const;
    // "flat", "tilt -1.0 dB/oct through 1 kHz", "house curve /path/file.txt".
    QString Describe() const;
};

struct FitOptions {
    static constexpr double kDefaultMaxBoostDb = 6.0;
    static constexpr double kUnitMaxBoostDb = 12.0;

    FitTarget target;
    // Narrows the default range to these frequencies (Hz, both ends included).
    std::optional<std::pair<double, double>> range;
    // The bands the fit may change, 0-based; empty: every band of the channel. The others keep
    // their values.
    std::vector<int> freeBands;
    // The largest boost of a band: 0..12 dB; a value between gain steps counts as the step
    // below it.
    double maxBoostDb = kDefaultMaxBoostDb;
    bool cutsOnly = false;
    // Low and high shelves may stand at the ends of the range where they fit better than a
    // peak; false: peaking bands only.
    bool shelves = true;
    // An output's loudspeaker protection: the largest band boost its driver is allowed
    // (boost_max_db, EqFit::ProtectionBoost). The fit's boosts stay at or below it, as they stay
    // below maxBoostDb; a limit below 0 dB leaves the fit cuts only.
    std::optional<double> protectionBoostDb;
    // For an output: the input whose signal its prediction follows; -1: its source (Input A
    // for a Sum bus), as the response plot takes it.
    int input = -1;
};

struct FitFigures {
    double rmsDb = 0.0;
    double within1 = 0.0; // share of the range's points with |error| <= 1 dB, 0..1
    double within2 = 0.0; // the same within 2 dB
};

struct FitResult {
    bool ok = false;
    QString message; // why no fit was made
    int channel = -1;
    int input = 0;            // the signal an output's prediction follows; the input itself
    int first = 0, last = -1; // the range's first and last grid point
    int points = 0;           // grid points in the range
    double loHz = 0.0, hiHz = 0.0;
    FitFigures before, after;
    std::vector<PeqBand> bands; // every band of the channel once fitted
    std::vector<bool> free;     // per band: whether the fit was allowed to change it
    bool changed = false;       // false: the bands stay as they were (nothing better found)
    // The predicted level (P for an output, S for an input) before and after, for plotting.
    GridResponse predictionBefore, predictionAfter;
    // What the predicted level is fitted to follow, less the level c: X + T for an output (its
    // crossovers alone and the target), T for an input; at every grid point.
    FEQ::Curve goal{};
};

class EqFit {
  public:
    // Fits channel 0..7 (0 Input A, 1 Input B, 2..7 Output 1..6). grids holds each output's
    // measurement on the grid (MeasuredResponse::OnGrid), nullptr where there is none.
    static FitResult Fit(const LXover& model, int channel,
                         const std::array<const MeasuredOnGrid*, LXover::kOutputs>& grids,
                         const FitOptions& options);

    // Writes a fit's bands into the channel's bands of a model.
    static void Apply(const FitResult& fit, LXover& model);

    // The largest band boost an output's protection allows (its boost_max_db); none for an
    // input or an output without that limit.
    static std::optional<double> ProtectionBoost(const OutputProtection& protection, int channel);
    // The largest boost a fit with these options may give a band, in dB: the largest boost
    // asked for, the unit's +12 dB and the protection's limit, whichever is lowest, put on the
    // gain step at or below it; 0 with cuts only.
    static double LargestBoost(const FitOptions& options);
    // Whether the protection's limit is what bounds the boost (it lies below the boost asked
    // for, and cuts only was not asked).
    static bool BoostBoundByProtection(const FitOptions& options);

    // One band as the editor writes it: "Peak 198.4Hz -4dB Q 2", "High Shelf 8.00KHz 2dB",
    // ", bypassed" after a by-passed band.
    static QString BandText(const PeqBand& band);
};
