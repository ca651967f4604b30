/*
 * Fits the free equaliser bands of one channel so that its predicted level follows a target. Fit
 * checks the options and builds a FitCase holding the range's grid points, the output's crossover
 * level X and the target T, then measures the error with the bands as they are. In a copy of the
 * model it by-passes the free bands, hands the remaining error to BandSearch with limits taken
 * from the options, and writes the bands found into another copy. The new bands are kept only if
 * the RMS error falls and the bands really differ. Every level is computed by levelOf, so the
 * before, flattened and after errors are all measured the same way.
 */
#include "EqFit.h"

#include "BandSearch.h"
#include "ElectricalPath.h"
#include "FilterText.h"
#include "PeqSteps.h"
#include "ResponseSet.h"
#include "UnitWords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double kEdgeDb = -6.0; // an output's default range: its crossovers above -6 dB
constexpr double kInputLowHz = 20.0, kInputHighHz = 20000.0;
// The gain index a band is set to when made flat. Boost limits count half-dB steps above it: a 6
// dB boost gives 12 steps, so the largest gain index is 36.
constexpr int kFlatGain = 24;

// Channels below kInputs are inputs, and the outputs follow them, so channel - kInputs is an
// output's index.
bool isInput(int channel) {
    return channel < LXover::kInputs;
}

// The level of an output's high-pass and low-pass alone at every grid point.
FEQ::Curve crossoverLevel(const LXover& model, int output) {
    // Copying only this output's crossover into a factory-preset model leaves every other stage of
    // the path neutral, so the curve is X alone.
    LXover alone;
    alone.LoadFactoryPreset(0); // flat bands, 0 dB, no delay
    alone.xover[std::size_t(output)] = model.xover[std::size_t(output)];
    // Alone covers the whole grid, so X is defined at every point, not only at measured ones.
    return MeasuredResponse::Alone(ElectricalPath::Output(alone, output)).db;
}

// The level the fit shapes: an output's prediction P, or an input's sum S of the measured,
// unmuted outputs it feeds. Empty when there is nothing to predict.
GridResponse levelOf(const LXover& model, int channel, int input,
                     const std::array<const MeasuredOnGrid*, LXover::kOutputs>& grids) {
    // For an output, grids[o] must be non-null; Fit checks this before any call.
    if (!isInput(channel)) {
        const int o = channel - LXover::kInputs;
        return MeasuredResponse::Predict(*grids[std::size_t(o)],
                                         ElectricalPath::Path(model, o, input));
    }
    std::vector<GridResponse> parts;
    parts.reserve(LXover::kOutputs);
    // An output is skipped when it is unmeasured, not fed by this input, or muted, as
    // ResponseSet::Recompute skips it in its sum.
    for (int o = 0; o < LXover::kOutputs; ++o)
        if (grids[std::size_t(o)] && !grids[std::size_t(o)]->empty() &&
            ElectricalPath::Feeds(model, o, channel) && model.mute[std::size_t(o)] == 0)
            parts.push_back(MeasuredResponse::Predict(*grids[std::size_t(o)],
                                                      ElectricalPath::Path(model, o, channel)));
    // The pointers are taken only after parts is complete, so no push_back can move the responses
    // they point to.
    std::vector<const GridResponse*> list;
    for (const GridResponse& p : parts)
        list.push_back(&p);
    return MeasuredResponse::Sum(list);
}

// The band index is not checked here; callers keep it within the channel's band count, as
// checkOptions does for freeBands.
PeqBand& bandOf(LXover& model, int channel, int band) {
    return isInput(channel)
               ? model.inPeq[std::size_t(channel)][std::size_t(band)]
               : model.outPeq[std::size_t(channel - LXover::kInputs)][std::size_t(band)];
}

// What stays fixed while the fit runs, and the error of a set of parameters over the range.
struct FitCase {
    int channel = 0;
    int input = 0;
    std::array<const MeasuredOnGrid*, LXover::kOutputs> grids{};
    std::vector<int> points; // grid points of the range
    // Left zero for an input, so the error reduces to S - T.
    FEQ::Curve crossover{};  // X of an output; 0 for an input
    FEQ::Curve target{};

    // P - X - T (or S - T) at each point of the range, before the mean is taken off.
    std::vector<double> error(const GridResponse& level) const {
        std::vector<double> e;
        e.reserve(points.size());
        for (int i : points) {
            const auto k = std::size_t(i);
            e.push_back(level.db[k] - crossover[k] - target[k]);
        }
        return e;
    }
};

// Subtracts the mean c so that a constant level offset does not count. For example, e = {1, 3} has
// mean 2 and deviations of ±1, giving rms 1 with both shares 1.0. An empty error gives all zeros.
FitFigures figuresOf(const std::vector<double>& e) {
    FitFigures f;
    if (e.empty()) return f;
    double mean = 0;
    for (double v : e)
        mean += v;
    mean /= double(e.size());
    double ss = 0;
    int in1 = 0, in2 = 0;
    for (double v : e) {
        const double d = v - mean;
        ss += d * d;
        in1 += std::fabs(d) <= 1.0 ? 1 : 0;
        in2 += std::fabs(d) <= 2.0 ? 1 : 0;
    }
    f.rmsDb = std::sqrt(ss / double(e.size()));
    f.within1 = double(in1) / double(e.size());
    f.within2 = double(in2) / double(e.size());
    return f;
}

// Returns the first problem as text, or an empty string when the options can be used.
QString checkOptions(const LXover& model, int channel, const FitOptions& o) {
    const int count = int(FilterText::ChannelBands(model, channel).size());
    for (int b : o.freeBands)
        if (b < 0 || b >= count)
            return QStringLiteral("band %1: %2 has bands 1 to %3")
                .arg(b + 1)
                .arg(UnitWords::ChannelWords(channel))
                .arg(count);
    // Written as a negated range test so that a NaN boost is rejected as well.
    if (!(o.maxBoostDb >= 0.0 && o.maxBoostDb <= FitOptions::kUnitMaxBoostDb))
        return QStringLiteral("the largest boost must lie within 0 to 12 dB, not %1 dB")
            .arg(o.maxBoostDb);
    if (o.range && !(o.range->first > 0 && o.range->first < o.range->second))
        return QStringLiteral("the range must run from a lower to a higher frequency above 0 Hz");
    // Any value below 0, like -1, falls back to the output's source in Fit.
    if (!isInput(channel) && o.input > 1)
        return QStringLiteral("an output follows Input A or Input B");
    return QString();
}

// The grid points of the range: within what is predicted, the crossovers above -6 dB for an
// output or 20 Hz..20 kHz for an input, and within the range asked for.
std::vector<int> rangePoints(const FitCase& c, const GridResponse& level,
                             const FitOptions& options) {
    std::vector<int> points;
    for (int i = level.first; i <= level.last; ++i) {
        const double f = FEQ::GridFrequency(i);
        // The negated comparison also drops points where X is NaN. For example, an output whose X
        // is above -6 dB from 80 Hz to 3 kHz, asked for 100 Hz to 10 kHz, keeps roughly 100 Hz to
        // 3 kHz.
        if (isInput(c.channel) ? (f < kInputLowHz || f > kInputHighHz)
                               : !(c.crossover[std::size_t(i)] > kEdgeDb))
            continue;
        if (options.range && (f < options.range->first || f > options.range->second)) continue;
        points.push_back(i);
    }
    return points;
}

BandSearch::Band searchBand(const PeqBand& b) {
    // A by-passed band starts the search at flat gain, so at the start it adds nothing.
    BandSearch::Band s{b.type, b.freqIndex, b.bypass ? kFlatGain : b.gainIndex, b.qIndex};
    return s;
}

// The largest boost in gain steps above 0 dB: a value between steps counts as the step below.
int boostSteps(const FitOptions& o) {
    double boost = o.cutsOnly ? 0.0 : std::min(o.maxBoostDb, FitOptions::kUnitMaxBoostDb);
    if (o.protectionBoostDb) boost = std::min(boost, *o.protectionBoostDb);
    // The 1e-9 keeps a value that rounding puts just under a whole step on that step. For example,
    // a 6 dB maximum with a 4.3 dB protection limit gives floor(8.6) = 8 steps, or 4 dB. A
    // negative limit gives 0 steps: cuts only.
    return std::max(0, int(std::floor(2.0 * boost + 1e-9)));
}

BandSearch::Limits limitsOf(const FitOptions& o) {
    BandSearch::Limits l;
    l.gainHigh = kFlatGain + boostSteps(o);
    // Shelves are allowed at both ends or at neither.
    l.lowShelf = l.highShelf = o.shelves;
    return l;
}

// The found bands written into the free freeSlots: the bands in use in rising frequency, then
// the freeSlots not needed, whose band is made flat (0 dB) unless it was by-passed already.
void placeBands(const std::vector<BandSearch::Band>& found, const std::vector<int>& freeSlots,
                LXover& model, int channel) {
    std::vector<BandSearch::Band> used;
    for (const BandSearch::Band& b : found)
        if (!b.flat()) used.push_back(b);
    // The slots are sorted ascending by Fit, so the lowest slot gets the lowest frequency;
    // stable_sort keeps bands of equal frequency in the order BandSearch returned them.
    std::stable_sort(used.begin(), used.end(),
                     [](const auto& a, const auto& b) { return a.freq < b.freq; });
    for (std::size_t k = 0; k < freeSlots.size(); ++k) {
        PeqBand& band = bandOf(model, channel, freeSlots[k]);
        if (k < used.size()) {
            band.type = uint8_t(used[k].type);
            band.freqIndex = used[k].freq;
            band.gainIndex = used[k].gain;
            band.qIndex = used[k].q;
            band.bypass = 0;
        } else if (band.bypass == 0) {
            band.gainIndex = kFlatGain;
        }
    }
}

} // namespace

double FitTarget::LevelAt(double hz) const {
    switch (kind) {
    case Kind::Tilt:
        // The tilt is 0 dB at 1 kHz. For example, -1 dB/oct at 4 kHz is -2 dB.
        return tiltDbPerOctave * std::log2(hz / 1000.0);
    case Kind::Curve:
        return curve.LevelAt(hz);
    case Kind::Flat:
        break;
    }
    return 0.0;
}

QString FitTarget::Describe() const {
    switch (kind) {
    case Kind::Tilt:
        return QStringLiteral("tilt %1 dB/oct through 1 kHz").arg(tiltDbPerOctave, 0, 'f', 1);
    case Kind::Curve:
        return QStringLiteral("house curve ") + curve.source;
    case Kind::Flat:
        break;
    }
    return QStringLiteral("flat");
}

std::optional<double> EqFit::ProtectionBoost(const OutputProtection& protection, int channel) {
    // Only channels kInputs..kChannels-1 are outputs; inputs and out-of-range channels get no
    // limit.
    if (channel < LXover::kInputs || channel >= LXover::kChannels) return std::nullopt;
    return protection.outputs[std::size_t(channel - LXover::kInputs)].boostMaxDb;
}

double EqFit::LargestBoost(const FitOptions& options) {
    return boostSteps(options) / 2.0;
}

bool EqFit::BoostBoundByProtection(const FitOptions& options) {
    // True only when cuts only is off and the limit lies strictly below the lower of the boost
    // asked for and the unit's 12 dB.
    return !options.cutsOnly && options.protectionBoostDb &&
           *options.protectionBoostDb < std::min(options.maxBoostDb, FitOptions::kUnitMaxBoostDb);
}

QString EqFit::BandText(const PeqBand& b) {
    QString s = UnitWords::BandTypeText(b.type) + QLatin1Char(' ') +
                Covert_freQ_to_EQFreqs(StepFrequency(b.freqIndex)) + QLatin1Char(' ') +
                GainValueText(StepGainDb(b.gainIndex));
    // Only type 0 bands show their Q.
    if (b.type == 0) s += QStringLiteral(" Q ") + QValueText(StepQ(b.qIndex));
    if (b.bypass) s += QStringLiteral(", bypassed");
    return s;
}

void EqFit::Apply(const FitResult& fit, LXover& model) {
    if (!fit.ok) return;
    // Writes every band of the channel by index, free or not; bands the fit could not change get
    // their own values back.
    for (std::size_t b = 0; b < fit.bands.size(); ++b)
        bandOf(model, fit.channel, int(b)) = fit.bands[b];
}

FitResult EqFit::Fit(const LXover& model, int channel,
                     const std::array<const MeasuredOnGrid*, LXover::kOutputs>& grids,
                     const FitOptions& options) {
    FitResult r;
    r.channel = channel;
    if (channel < 0 || channel >= LXover::kChannels) {
        r.message = QStringLiteral("no channel %1").arg(channel);
        return r;
    }
    // The options are checked before anything is computed, so a bad band index never reaches
    // bandOf.
    r.message = checkOptions(model, channel, options);
    if (!r.message.isEmpty()) return r;
    FitCase c;
    c.channel = channel;
    c.grids = grids;
    if (isInput(channel)) {
        c.input = channel;
    } else {
        const int o = channel - LXover::kInputs;
        const MeasuredOnGrid* m = grids[std::size_t(o)];
        if (!m || m->empty()) {
            r.message =
                QStringLiteral("%1 has no measurement").arg(UnitWords::ChannelWords(channel));
            return r;
        }
        // options.input applies only to an output; for an input the channel itself is the signal.
        c.input = options.input >= 0 ? options.input : ResponseSet::InputFor(model, o);
        c.crossover = crossoverLevel(model, o);
    }
    r.input = c.input;
    // The goal is filled over the whole grid for plotting, not just over the range; for an input X
    // is zero, so the goal is T.
    for (int i = 0; i < FEQ::Points; ++i) {
        const auto k = std::size_t(i);
        c.target[k] = options.target.LevelAt(FEQ::GridFrequency(i));
        r.goal[k] = c.crossover[k] + c.target[k];
    }

    r.predictionBefore = levelOf(model, channel, c.input, grids);
    if (r.predictionBefore.empty()) {
        r.message = QStringLiteral("no measured, unmuted output carries %1, or their "
                                   "measurements share no point of the grid")
                        .arg(UnitWords::ChannelWords(channel));
        return r;
    }
    c.points = rangePoints(c, r.predictionBefore, options);
    // With fewer than two points, figuresOf and BandSearch would have nothing to shape; the
    // message lists every limit that narrowed the range.
    if (c.points.size() < 2) {
        r.message =
            (isInput(channel) ? QStringLiteral("20 Hz to 20 kHz")
                              : QStringLiteral("the band where %1's crossovers are above -6 dB")
                                    .arg(UnitWords::ChannelWords(channel))) +
            QStringLiteral(", within the measurements") +
            (options.range ? QStringLiteral(" and %1 to %2 Hz")
                                 .arg(options.range->first)
                                 .arg(options.range->second)
                           : QString()) +
            QStringLiteral(", holds fewer than two points of the grid: nothing to fit");
        return r;
    }
    r.first = c.points.front();
    r.last = c.points.back();
    r.points = int(c.points.size());
    r.loHz = FEQ::GridFrequency(r.first);
    r.hiHz = FEQ::GridFrequency(r.last);
    r.before = figuresOf(c.error(r.predictionBefore));

    // The free freeSlots, and the deviation with them flat: what their bands are to correct.
    std::vector<int> freeSlots = options.freeBands;
    // An empty freeBands list means every band of the channel may change.
    if (freeSlots.empty())
        for (int b = 0; b < int(FilterText::ChannelBands(model, channel).size()); ++b)
            freeSlots.push_back(b);
    std::sort(freeSlots.begin(), freeSlots.end());
    // Sorting and removing duplicates keeps a slot listed twice from being filled twice, and lines
    // up slot order with the rising frequencies in placeBands.
    freeSlots.erase(std::unique(freeSlots.begin(), freeSlots.end()), freeSlots.end());
    r.free.assign(FilterText::ChannelBands(model, channel).size(), false);
    // In base the free bands are by-passed, so the error handed to the search is what they must
    // correct; start keeps their current values as the search's starting points.
    LXover base = model;
    std::vector<BandSearch::Band> start;
    for (int b : freeSlots) {
        r.free[std::size_t(b)] = true;
        PeqBand& band = bandOf(base, channel, b);
        start.push_back(searchBand(band));
        band.bypass = 1;
    }
    std::vector<double> hz;
    for (int i : c.points)
        hz.push_back(FEQ::GridFrequency(i));
    // The search sees only the range's frequencies and the errors there.
    const BandSearch search(hz, c.error(levelOf(base, channel, c.input, grids)), limitsOf(options));
    const std::vector<BandSearch::Band> found = search.Fit(int(freeSlots.size()), start);

    LXover fitted = model;
    placeBands(found, freeSlots, fitted, channel);
    r.predictionAfter = levelOf(fitted, channel, c.input, grids);
    r.after = figuresOf(c.error(r.predictionAfter));
    // Both tests must pass: lower RMS and different bands. Otherwise the model and figures are
    // restored, so the fit never ends worse than it began.
    r.changed = r.after.rmsDb < r.before.rmsDb && FilterText::ChannelBands(fitted, channel) !=
                                                      FilterText::ChannelBands(model, channel);
    if (!r.changed) {
        fitted = model;
        r.after = r.before;
        r.predictionAfter = r.predictionBefore;
    }
    // Taken from whichever model was kept, so bands always match predictionAfter.
    r.bands = FilterText::ChannelBands(fitted, channel);
    r.ok = true;
    return r;
}
