// The search behind the equaliser fit: equaliser bands on the unit's own steps (frequency step
// 0..300, gain step 0..48, Q index 0..100, type peak / low shelf / high shelf) whose summed
// level in dB, added to a deviation curve, leaves it as flat as possible over a set of grid
// points. Flat means the smallest RMS once the mean is taken off (the fit is about shape, not
// level).
//
// The search starts greedily, one band at a time, on the lobe of the deviation with the
// largest area, and then refines all bands together on the unit's grid, one step size after
// the other, until no step of any band lowers the error. It also refines the bands it is
// given to start from and keeps whichever ends lower.
#pragma once

#include <cstddef>
#include <vector>

class BandSearch {
  public:
    // One band in the unit's steps; gain step 24 is 0 dB (a flat band).
    struct Band {
        int type = 0; // 0 peak, 1 low shelf, 2 high shelf
        int freq = 170;
        int gain = 24;
        int q = 35;
        bool operator==(const Band& o) const {
            return type == o.type && freq == o.freq && gain == o.gain && q == o.q;
        }
        bool flat() const { return gain == 24; }
    };

    struct Limits {
        int gainLow = 0;   // lowest gain step allowed (0 = -12 dB)
        int gainHigh = 36; // highest gain step allowed (36 = +6 dB)
        bool lowShelf = true;
        bool highShelf = true;
    };

    // hz: the grid frequencies of the points; deviation: the curve to flatten there (same size).
    BandSearch(std::vector<double> hz, std::vector<double> deviation, Limits limits);

    // The RMS in dB of deviation + the bands' levels, its mean taken off.
    double Rms(const std::vector<Band>& bands) const;

    // At most count bands that flatten the deviation; start holds the bands to refine as a
    // second beginning (clamped to the limits; it may be empty). Bands the fit does not need
    // come back flat. The answer's RMS is never above that of start once clamped.
    std::vector<Band> Fit(int count, const std::vector<Band>& start) const;

    // The level in dB of one band at the points.
    void Level(const Band& b, std::vector<double>& out) const;

  private:
    using Curve = std::vector<double>;
    // Mean-free sum of squares of rest + band (the error's variance times the point count).
    double cost(const Curve& rest, const Curve& band) const;
    double cost(const Curve& rest) const;
    Band clamped(Band b) const;
    bool allowed(int type) const;
    // Moves one band step by step, the others' sum (rest) fixed, while the error falls.
    double refineOne(Band& b, Curve& level, const Curve& rest, int firstStep) const;
    // Refines every non-flat band in turn until none moves; returns the final cost.
    double refineAll(std::vector<Band>& bands, std::vector<Curve>& levels, int firstStep) const;
    // The first guesses for a new band on the largest lobe of the error (rest): a peak and,
    // at an end of the points, a shelf. Empty when no lobe can be corrected within the limits.
    std::vector<Band> guesses(const Curve& rest) const;
    struct Lobe {
        std::size_t a, b; // first and last point
        double worth;
    };
    std::vector<Lobe> lobes(const Curve& r) const;
    static Curve meanFree(const Curve& rest);
    int gainGuess(double needDb) const;
    Band peakGuess(const Curve& r, const Lobe& l) const;
    Band shelfGuess(const Curve& r, const Lobe& l, int type) const;
    // Lowers the error further with the bands' values free between the steps (see the .cpp);
    // returns the cost, now when nothing better was found.
    double smooth(std::vector<Band>& bands, std::vector<Curve>& levels, double now) const;
    void levelAt(int type, double freqHz, double gainDb, double q, Curve& out) const;
    double bestGuess(const Curve& rest, double now, Band& chosen, Curve& level) const;
    double grow(std::vector<Band>& bands, std::vector<Curve>& levels, double now) const;
    double shelvesFirst(std::vector<Band>& bands, std::vector<Curve>& levels, double now) const;
    double rmsOf(double cost) const;
    Curve sumOf(const std::vector<Curve>& levels, int except) const;

    std::vector<double> hz;
    Curve deviation;
    Limits limits;
    // cos w, sin w, cos 2w, sin 2w at each point (w = 2 pi f / 48000).
    std::vector<double> c1, s1, c2, s2;
};
