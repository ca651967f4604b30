#include "BandSearch.h"

#include "Feq.h"
#include "PeqSteps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int kFlatGain = 24;
constexpr int kMaxFreqStep = 300, kMaxQ = 100;
// A move must lower the error by more than this to count: rounding noise never moves a band.
constexpr double kGain = 1e-9;
constexpr int kMaxSweeps = 40;
// The values between the steps are refined until an iteration gains less than this share of
// the error, or for at most so many iterations: they are put on the steps afterwards anyway.
constexpr int kSmoothIterations = 30;
constexpr double kSmoothEnough = 1e-4;
// The first step size of the refinement on the unit's grid: 16 steps from a guess, 2 from
// values just put on their nearest steps.
constexpr int kFirstStep = 16, kSnapStep = 2;
constexpr std::size_t kLobesTried = 3;
// The least a further band must lower the RMS error by to be used.
constexpr double kWorthDb = 0.02;

// The sum of a[i] b[i], in four running sums so that the additions need not wait on each other.
double dot(const double* a, const double* b, std::size_t n) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

int clampInt(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

} // namespace

BandSearch::BandSearch(std::vector<double> hzIn, std::vector<double> deviationIn, Limits l)
    : hz(std::move(hzIn)), deviation(std::move(deviationIn)), limits(l) {
    limits.gainLow = clampInt(limits.gainLow, 0, kFlatGain);
    limits.gainHigh = clampInt(limits.gainHigh, kFlatGain, 48);
    const std::size_t n = hz.size();
    c1.resize(n);
    s1.resize(n);
    c2.resize(n);
    s2.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = Pi * hz[i] / FEQ::Nyquist;
        c1[i] = std::cos(w);
        s1[i] = std::sin(w);
        c2[i] = std::cos(2 * w);
        s2[i] = std::sin(2 * w);
    }
}

void BandSearch::Level(const Band& b, std::vector<double>& out) const {
    if (b.flat()) {
        out.assign(hz.size(), 0.0);
        return;
    }
    levelAt(b.type, StepFrequency(b.freq), StepGainDb(b.gain), StepQ(b.q), out);
}

void BandSearch::levelAt(int type, double freqHz, double gainDb, double q, Curve& out) const {
    const std::size_t n = hz.size();
    out.assign(n, 0.0);
    FEQParams p;
    p.type = FEQ_PEAK + clampInt(type, 0, 2);
    p.freq = freqHz;
    p.gain = gainDb;
    p.q = q;
    Biquad c;
    if (!FEQ::Coefficients(p, c)) return;
    constexpr double dBPerNeper = 4.3429448190325182765; // 10 / ln(10)
    for (std::size_t i = 0; i < n; ++i) {
        const double nr = c.b0 + c.b1 * c1[i] + c.b2 * c2[i];
        const double ni = c.b1 * s1[i] + c.b2 * s2[i];
        const double dr = 1.0 + c.a1 * c1[i] + c.a2 * c2[i];
        const double di = c.a1 * s1[i] + c.a2 * s2[i];
        // Single precision is ample for the search (1e-6 dB) and its logarithm much faster;
        // the figures reported are computed in double precision from the model.
        out[i] = dBPerNeper * double(std::log(float((nr * nr + ni * ni) / (dr * dr + di * di))));
    }
}

double BandSearch::cost(const Curve& rest, const Curve& band) const {
    double s = 0, ss = 0;
    const std::size_t n = rest.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double x = rest[i] + band[i];
        s += x;
        ss += x * x;
    }
    return n == 0 ? 0.0 : std::max(0.0, ss - s * s / double(n));
}

double BandSearch::cost(const Curve& rest) const {
    return cost(rest, Curve(rest.size(), 0.0));
}

double BandSearch::Rms(const std::vector<Band>& bands) const {
    Curve sum = deviation, level;
    for (const Band& b : bands) {
        Level(b, level);
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += level[i];
    }
    return sum.empty() ? 0.0 : std::sqrt(cost(sum) / double(sum.size()));
}

bool BandSearch::allowed(int type) const {
    return type == 0 || (type == 1 && limits.lowShelf) || (type == 2 && limits.highShelf);
}

BandSearch::Band BandSearch::clamped(Band b) const {
    if (!allowed(b.type)) b.type = 0;
    b.freq = clampInt(b.freq, 0, kMaxFreqStep);
    b.q = clampInt(b.q, 0, kMaxQ);
    b.gain = clampInt(b.gain, limits.gainLow, limits.gainHigh);
    return b;
}

double BandSearch::refineOne(Band& b, Curve& level, const Curve& rest, int firstStep) const {
    double best = cost(rest, level);
    Curve trial;
    const auto attempt = [&](Band c) {
        c = clamped(c);
        if (c == b) return false;
        Level(c, trial);
        const double v = cost(rest, trial);
        if (v >= best - kGain) return false;
        b = c;
        best = v;
        level.swap(trial);
        return true;
    };
    // One parameter at a time, each step size while it helps, then the next smaller.
    const auto axes = [&](int step) {
        bool movedAny = false;
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == 1 && b.type != 0) continue; // a shelf has no Q
            const int s = axis == 0 ? step : std::min(step, axis == 1 ? 8 : 4);
            for (int dir : {1, -1}) {
                for (;;) {
                    Band c = b;
                    (axis == 0 ? c.freq : axis == 1 ? c.q : c.gain) += dir * s;
                    if (!attempt(c)) break;
                    movedAny = true;
                }
            }
        }
        return movedAny;
    };
    for (int step = firstStep; step >= 1; step /= 2)
        while (axes(step)) {
        }
    // Two parameters at once by one step: the ridges one parameter alone cannot climb.
    static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& pr : pairs)
            for (int da : {1, -1})
                for (int db : {1, -1}) {
                    Band c = b;
                    int* fields[3] = {&c.freq, &c.q, &c.gain};
                    *fields[pr[0]] += da;
                    *fields[pr[1]] += db;
                    moved = attempt(c) || moved;
                }
        if (moved)
            while (axes(1)) {
            }
    }
    return best;
}

BandSearch::Curve BandSearch::sumOf(const std::vector<Curve>& levels, int except) const {
    Curve rest = deviation;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (int(k) == except) continue;
        for (std::size_t i = 0; i < rest.size(); ++i)
            rest[i] += levels[k][i];
    }
    return rest;
}

double BandSearch::refineAll(std::vector<Band>& bands, std::vector<Curve>& levels,
                             int firstStep) const {
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool moved = false;
        for (std::size_t k = 0; k < bands.size(); ++k) {
            if (bands[k].flat()) continue;
            const Band before = bands[k];
            refineOne(bands[k], levels[k], sumOf(levels, int(k)), firstStep);
            moved = moved || !(bands[k] == before);
        }
        if (!moved) break;
    }
    return cost(sumOf(levels, -1));
}

// The lobes of the error: runs of one sign about its mean (r is the error less its mean). A
// lobe above the mean needs a cut, one below a boost; its worth is its area as far as a band
// within the limits can reach.
std::vector<BandSearch::Lobe> BandSearch::lobes(const Curve& r) const {
    std::vector<Lobe> out;
    const std::size_t n = r.size();
    const double cutReach = (kFlatGain - limits.gainLow) / 2.0;
    const double boostReach = (limits.gainHigh - kFlatGain) / 2.0;
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a;
        const bool above = r[a] > 0;
        const double reach = above ? cutReach : boostReach;
        double worth = 0;
        while (b < n && (r[b] > 0) == above) {
            worth += std::min(std::fabs(r[b]), reach);
            ++b;
        }
        out.push_back({a, b - 1, worth});
        a = b;
    }
    return out;
}

BandSearch::Curve BandSearch::meanFree(const Curve& rest) {
    double mean = 0;
    for (double v : rest)
        mean += v;
    mean /= double(std::max<std::size_t>(rest.size(), 1));
    Curve r(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i)
        r[i] = rest[i] - mean;
    return r;
}

int BandSearch::gainGuess(double needDb) const {
    int g = int(std::lround(2 * needDb)) + kFlatGain;
    if (g == kFlatGain) g += needDb > 0 ? 1 : -1;
    return clampInt(g, limits.gainLow, limits.gainHigh);
}

// A peak at the lobe's largest error, as wide as the lobe is at half of it.
BandSearch::Band BandSearch::peakGuess(const Curve& r, const Lobe& l) const {
    std::size_t p = l.a;
    for (std::size_t i = l.a; i <= l.b; ++i)
        if (std::fabs(r[i]) > std::fabs(r[p])) p = i;
    const double half = std::fabs(r[p]) / 2;
    std::size_t lo = p, hi = p;
    while (lo > l.a && std::fabs(r[lo - 1]) >= half)
        --lo;
    while (hi < l.b && std::fabs(r[hi + 1]) >= half)
        ++hi;
    const double octaves = std::max(std::log2(hz[hi] / hz[lo]), 0.02);
    const double span = std::pow(2.0, octaves);
    const double q = std::sqrt(span) / (span - 1);
    return {0, frequencyStep(hz[p]), gainGuess(-r[p]), NearestQIndex(q)};
}

// A shelf for a lobe that runs to an end of the range (type 1 the low end, 2 the high end):
// the lobe's level at that end, turning over where the lobe falls to half of it.
BandSearch::Band BandSearch::shelfGuess(const Curve& r, const Lobe& l, int type) const {
    const std::size_t end = type == 1 ? l.a : l.b;
    std::size_t j = end;
    if (type == 1)
        while (j < l.b && std::fabs(r[j]) >= std::fabs(r[end]) / 2)
            ++j;
    else
        while (j > l.a && std::fabs(r[j]) >= std::fabs(r[end]) / 2)
            --j;
    return {type, frequencyStep(hz[j]), gainGuess(-r[end]), PeqInitialQIndex};
}

// The first guesses for a new band: a peak on each of the lobes worth most, and a shelf where
// such a lobe runs to an end of the range.
std::vector<BandSearch::Band> BandSearch::guesses(const Curve& rest) const {
    std::vector<Band> out;
    if (rest.size() < 2) return out;
    const Curve r = meanFree(rest);
    std::vector<Lobe> ls = lobes(r);
    ls.erase(std::remove_if(ls.begin(), ls.end(), [](const Lobe& l) { return l.worth <= 0; }),
             ls.end());
    std::sort(ls.begin(), ls.end(), [](const Lobe& x, const Lobe& y) { return x.worth > y.worth; });
    if (ls.size() > kLobesTried) ls.resize(kLobesTried);
    for (const Lobe& l : ls) {
        out.push_back(peakGuess(r, l));
        if (l.a == 0 && limits.lowShelf) out.push_back(shelfGuess(r, l, 1));
        if (l.b == r.size() - 1 && limits.highShelf) out.push_back(shelfGuess(r, l, 2));
    }
    return out;
}

namespace {

// Solves A x = b (n x n, row-major) by elimination with partial pivoting; false when A is
// singular.
bool solve(std::vector<double> A, std::vector<double> b, std::vector<double>& x) {
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(A[r * n + c]) > std::fabs(A[piv * n + c])) piv = r;
        if (!(std::fabs(A[piv * n + c]) > 1e-300)) return false;
        if (piv != c) {
            for (std::size_t k = 0; k < n; ++k)
                std::swap(A[c * n + k], A[piv * n + k]);
            std::swap(b[c], b[piv]);
        }
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = A[r * n + c] / A[c * n + c];
            if (f == 0.0) continue;
            for (std::size_t k = c; k < n; ++k)
                A[r * n + k] -= f * A[c * n + k];
            b[r] -= f * b[c];
        }
    }
    x.assign(n, 0.0);
    for (std::size_t c = n; c-- > 0;) {
        double s = b[c];
        for (std::size_t k = c + 1; k < n; ++k)
            s -= A[c * n + k] * x[k];
        x[c] = s / A[c * n + c];
    }
    return true;
}

double meanOf(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0.0 : s / double(v.size());
}

} // namespace

// Levenberg-Marquardt over the bands in use with their values free between the steps
// (log frequency, gain, log Q), within the unit's ranges and the limits; then each value is
// put on its nearest step and the steps refined. Kept only when it ends lower.
double BandSearch::smooth(std::vector<Band>& bands, std::vector<Curve>& levels, double now) const {
    struct Param {
        std::size_t band;
        int kind; // 0 log2 frequency, 1 gain dB, 2 log2 Q
    };
    std::vector<Param> params;
    std::vector<double> value;
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const Band& b = bands[k];
        if (b.flat()) continue;
        params.push_back({k, 0});
        value.push_back(std::log2(StepFrequency(b.freq)));
        params.push_back({k, 1});
        value.push_back(StepGainDb(b.gain));
        if (b.type == 0) {
            params.push_back({k, 2});
            value.push_back(std::log2(StepQ(b.q)));
        }
    }
    const std::size_t m = params.size(), n = hz.size();
    if (m == 0 || n < 2) return now;
    const double lowDb = (limits.gainLow - kFlatGain) / 2.0;
    const double highDb = (limits.gainHigh - kFlatGain) / 2.0;
    const auto bounded = [&](std::size_t j, double v) {
        switch (params[j].kind) {
        case 0:
            return std::clamp(v, std::log2(PeqFreqTable.front()), std::log2(PeqFreqTable.back()));
        case 1:
            return std::clamp(v, lowDb, highDb);
        default:
            return std::clamp(v, std::log2(PeqQTable.front()), std::log2(PeqQTable.back()));
        }
    };
    // The level of band k with the values of v.
    const auto bandLevel = [&](std::size_t k, const std::vector<double>& v, Curve& out) {
        double x = 0, g = 0, y = std::log2(StepQ(bands[k].q));
        for (std::size_t j = 0; j < m; ++j)
            if (params[j].band == k) (params[j].kind == 0 ? x : params[j].kind == 1 ? g : y) = v[j];
        levelAt(bands[k].type, std::exp2(x), g, std::exp2(y), out);
    };
    std::vector<Curve> lv(bands.size());
    const auto evaluate = [&](const std::vector<double>& v, std::vector<Curve>& out) {
        for (std::size_t k = 0; k < bands.size(); ++k)
            if (bands[k].flat())
                out[k].assign(n, 0.0);
            else
                bandLevel(k, v, out[k]);
        return cost(sumOf(out, -1));
    };
    double current = evaluate(value, lv);
    double lambda = 1e-3;
    Curve shifted;
    std::vector<double> J(m * n), A(m * m), g(m), step;
    for (int iter = 0; iter < kSmoothIterations; ++iter) {
        Curve e = sumOf(lv, -1);
        const double em = meanOf(e);
        for (double& v : e)
            v -= em;
        for (std::size_t j = 0; j < m; ++j) {
            const double h = params[j].kind == 1 ? 1e-3 : 1e-4;
            std::vector<double> v = value;
            v[j] += h;
            bandLevel(params[j].band, v, shifted);
            const Curve& base = lv[params[j].band];
            double mean = 0;
            for (std::size_t i = 0; i < n; ++i) {
                J[j * n + i] = (shifted[i] - base[i]) / h;
                mean += J[j * n + i];
            }
            mean /= double(n);
            for (std::size_t i = 0; i < n; ++i)
                J[j * n + i] -= mean;
        }
        for (std::size_t a = 0; a < m; ++a) {
            g[a] = dot(&J[a * n], e.data(), n);
            for (std::size_t b = a; b < m; ++b)
                A[a * m + b] = A[b * m + a] = dot(&J[a * n], &J[b * n], n);
        }
        bool accepted = false;
        while (!accepted && lambda < 1e8) {
            std::vector<double> damped = A, rhs(m);
            for (std::size_t j = 0; j < m; ++j) {
                damped[j * m + j] += lambda * (A[j * m + j] + 1e-9);
                rhs[j] = -g[j];
            }
            if (solve(damped, rhs, step)) {
                std::vector<double> v = value;
                for (std::size_t j = 0; j < m; ++j)
                    v[j] = bounded(j, v[j] + step[j]);
                std::vector<Curve> trial(bands.size());
                const double c = evaluate(v, trial);
                if (c < current) {
                    accepted = true;
                    const bool small = current - c < kSmoothEnough * current;
                    value = v;
                    lv = std::move(trial);
                    current = c;
                    lambda = std::max(lambda * 0.3, 1e-9);
                    if (small) iter = kSmoothIterations;
                    continue;
                }
            }
            lambda *= 5;
        }
        if (!accepted) break;
    }
    // On the unit's steps, then refined there.
    std::vector<Band> snapped = bands;
    for (std::size_t j = 0; j < m; ++j) {
        Band& b = snapped[params[j].band];
        if (params[j].kind == 0) b.freq = frequencyStep(std::exp2(value[j]));
        if (params[j].kind == 1)
            b.gain = clampInt(int(std::lround(2 * value[j])) + kFlatGain, limits.gainLow,
                              limits.gainHigh);
        if (params[j].kind == 2) b.q = NearestQIndex(std::exp2(value[j]));
    }
    std::vector<Curve> snappedLevels(bands.size());
    for (std::size_t k = 0; k < bands.size(); ++k)
        Level(snapped[k], snappedLevels[k]);
    const double after = refineAll(snapped, snappedLevels, kSnapStep);
    if (after >= now) return now;
    bands = std::move(snapped);
    levels = std::move(snappedLevels);
    return after;
}

// The guess on the error left (rest) that lowers it most once refined alone; a flat band when
// none lowers it below now.
double BandSearch::bestGuess(const Curve& rest, double now, Band& chosen, Curve& level) const {
    chosen = Band{};
    for (Band g : guesses(rest)) {
        Curve l;
        Level(g, l);
        const double c = refineOne(g, l, rest, kFirstStep);
        if (c < now - kGain) {
            chosen = g;
            level = std::move(l);
            now = c;
        }
    }
    return now;
}

// Fills the flat bands one at a time, each on the lobe left where it helps most, refining all
// bands together after each; stops when a new band no longer helps.
double BandSearch::grow(std::vector<Band>& bands, std::vector<Curve>& levels, double now) const {
    for (std::size_t k = 0; k < bands.size(); ++k) {
        if (!bands[k].flat()) continue;
        Band chosen;
        Curve level;
        const double c = bestGuess(sumOf(levels, -1), now, chosen, level);
        if (chosen.flat()) break;
        std::vector<Band> grown = bands;
        std::vector<Curve> grownLevels = levels;
        grown[k] = chosen;
        grownLevels[k] = std::move(level);
        const double after = smooth(grown, grownLevels, c);
        // A band that buys next to nothing is left flat: the installer would only wonder what
        // it is for.
        if (rmsOf(now) - rmsOf(after) < kWorthDb) break;
        bands = std::move(grown);
        levels = std::move(grownLevels);
        now = after;
    }
    return now;
}

double BandSearch::rmsOf(double cost) const {
    return hz.empty() ? 0.0 : std::sqrt(cost / double(hz.size()));
}

// Puts a shelf at each end of the range where the error left there asks for one and it helps:
// a greedy start takes a broad peak there as readily, and then finds no way back.
double BandSearch::shelvesFirst(std::vector<Band>& bands, std::vector<Curve>& levels,
                                double now) const {
    const std::size_t n = hz.size();
    for (int type : {1, 2}) {
        if (!allowed(type) || n < 2) continue;
        const auto slot =
            std::find_if(bands.begin(), bands.end(), [](const Band& b) { return b.flat(); });
        if (slot == bands.end()) break;
        const Curve rest = sumOf(levels, -1);
        const Curve r = meanFree(rest);
        const std::vector<Lobe> ls = lobes(r);
        const Lobe& end = type == 1 ? ls.front() : ls.back();
        if (end.worth <= 0) continue;
        Band g = shelfGuess(r, end, type);
        Curve level;
        Level(g, level);
        const double c = refineOne(g, level, rest, kFirstStep);
        if (rmsOf(now) - rmsOf(c) >= kWorthDb && !g.flat()) {
            *slot = g;
            levels[std::size_t(slot - bands.begin())] = std::move(level);
            now = c;
        }
    }
    return now;
}

std::vector<BandSearch::Band> BandSearch::Fit(int count, const std::vector<Band>& start) const {
    const std::size_t freeSlots = std::size_t(std::max(count, 0));
    const auto search = [&](std::vector<Band>& bands) {
        std::vector<Curve> levels(bands.size());
        for (std::size_t k = 0; k < bands.size(); ++k)
            Level(bands[k], levels[k]);
        double now = refineAll(bands, levels, kFirstStep);
        now = smooth(bands, levels, now);
        return grow(bands, levels, now);
    };
    std::vector<Band> fresh(freeSlots);
    double freshCost = search(fresh);
    std::vector<Band> ends(freeSlots);
    std::vector<Curve> endLevels(freeSlots, Curve(hz.size(), 0.0));
    if (shelvesFirst(ends, endLevels, cost(deviation)) < cost(deviation)) {
        const double endsCost = search(ends);
        if (rmsOf(freshCost) - rmsOf(endsCost) >= kWorthDb) {
            fresh = ends;
            freshCost = endsCost;
        }
    }

    std::vector<Band> kept(freeSlots);
    for (std::size_t k = 0; k < freeSlots && k < start.size(); ++k)
        kept[k] = clamped(start[k]);
    // Flat bands to start from would only repeat the fresh start.
    if (std::all_of(kept.begin(), kept.end(), [](const Band& b) { return b.flat(); })) return fresh;
    const double keptCost = search(kept);
    return keptCost <= freshCost ? kept : fresh;
}
